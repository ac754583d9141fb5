#pragma once

#include <juce_events/juce_events.h>

// The rate of a panel's polling timer: fast while what it shows moves, slow once it has
// been still for a while, so that an idle editor wakes the machine only a few times a
// second. The owner reports after each tick whether it found anything new; wake() brings
// the fast rate back at once (a parameter edited on the message thread, the pointer
// arriving).
class TickPace
{
public:
    TickPace (juce::Timer& timer, int fastMs, int slowMs, int stillTicksBeforeSlowing) noexcept;

    void start();
    void afterTick (bool foundSomethingNew);
    void wake();

    bool isSlow() const noexcept { return slow; }
    int getFastMs() const noexcept { return fastMs; }
    int getSlowMs() const noexcept { return slowMs; }

private:
    juce::Timer& timer;
    const int fastMs, slowMs, stillTicksBeforeSlowing;
    int stillTicks = 0;
    bool slow = false;
};
