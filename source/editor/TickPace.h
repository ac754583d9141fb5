#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The rate of a panel's polling ticks: fast while what it shows moves, slow once it has
// been still for a while. The owner reports after each tick whether it found anything
// new; wake() brings the fast rate back at once (a parameter edited on the message
// thread, the pointer arriving).
//
// While the panel is on screen its ticks come with its display's refreshes (the
// window's vertical blank), which wake the message thread anyway and paint what the
// ticks repaint straight after them: no timer of its own then wakes the machine. Off
// screen (no window) its timer ticks instead.
class TickPace : private juce::ComponentListener
{
public:
    TickPace (juce::Component& panel, juce::Timer& timer, int fastMs, int slowMs, int stillTicksBeforeSlowing);
    ~TickPace() override;

    void start();
    void stop();
    void afterTick (bool foundSomethingNew);
    void wake();

    bool isSlow() const noexcept { return slow; }
    int getFastMs() const noexcept { return fastMs; }
    int getSlowMs() const noexcept { return slowMs; }

    // Whether the ticks come with the display's refreshes (else from the timer).
    bool followsDisplay() const noexcept { return onDisplay; }

private:
    void componentParentHierarchyChanged (juce::Component&) override { follow(); }
    void follow();
    void refreshed();
    bool isRunning() const noexcept { return onDisplay ? runningOnDisplay : timer.isTimerRunning(); }
    int intervalMs() const noexcept { return slow ? slowMs : fastMs; }

    juce::Component& panel;
    juce::Timer& timer;
    const int fastMs, slowMs, stillTicksBeforeSlowing;
    int stillTicks = 0;
    bool slow = false, onDisplay = false, runningOnDisplay = false;
    double lastTickMs = 0.0, lastRefreshMs = 0.0, refreshPeriodMs = 1000.0 / 60.0;
    juce::VBlankAttachment refreshes;
};
