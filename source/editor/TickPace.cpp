#include "TickPace.h"

TickPace::TickPace (juce::Timer& t, int fast, int slowInterval, int stillTicksToSlow) noexcept
    : timer (t), fastMs (fast), slowMs (slowInterval), stillTicksBeforeSlowing (stillTicksToSlow)
{
}

void TickPace::start()
{
    stillTicks = 0;
    slow = false;
    timer.startTimer (fastMs);
}

void TickPace::afterTick (bool foundSomethingNew)
{
    // A tick called directly, with the timer stopped, leaves it stopped.
    if (! timer.isTimerRunning())
        return;

    if (foundSomethingNew)
    {
        stillTicks = 0;

        if (slow)
            start();

        return;
    }

    if (! slow && ++stillTicks >= stillTicksBeforeSlowing)
    {
        slow = true;
        timer.startTimer (slowMs);
    }
}

void TickPace::wake()
{
    stillTicks = 0;

    if (slow && timer.isTimerRunning())
        start();
}
