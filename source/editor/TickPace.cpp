#include "TickPace.h"

TickPace::TickPace (juce::Component& p, juce::Timer& t, int fast, int slowInterval, int stillTicksToSlow)
    : panel (p), timer (t), fastMs (fast), slowMs (slowInterval), stillTicksBeforeSlowing (stillTicksToSlow),
      refreshes (&p, [this] { refreshed(); })
{
    panel.addComponentListener (this);
}

TickPace::~TickPace()
{
    panel.removeComponentListener (this);
}

void TickPace::start()
{
    stillTicks = 0;
    slow = false;
    runningOnDisplay = true;

    if (onDisplay)
        timer.stopTimer();
    else
        timer.startTimer (fastMs);

    follow();
}

void TickPace::stop()
{
    runningOnDisplay = false;
    timer.stopTimer();
}

void TickPace::follow()
{
    // A window of a JUCE peer refreshes while it exists (on Linux a timer of the peer's own).
    const auto shown = panel.getPeer() != nullptr && ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();

    if (shown == onDisplay)
        return;

    const auto running = isRunning();
    onDisplay = shown;
    runningOnDisplay = running;

    if (shown)
        timer.stopTimer();
    else if (running)
        timer.startTimer (intervalMs());
}

void TickPace::refreshed()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();

    // The refresh period, so that a tick due within half a period of a refresh comes with it.
    if (lastRefreshMs > 0.0)
        refreshPeriodMs = juce::jlimit (2.0, 50.0, 0.9 * refreshPeriodMs + 0.1 * (now - lastRefreshMs));

    lastRefreshMs = now;

    if (! onDisplay || ! runningOnDisplay || now - lastTickMs < intervalMs() - 0.5 * refreshPeriodMs)
        return;

    lastTickMs = now;
    timer.timerCallback();
}

void TickPace::afterTick (bool foundSomethingNew)
{
    // A tick called directly, with the ticks stopped, leaves them stopped.
    if (! isRunning())
        return;

    if (foundSomethingNew)
    {
        stillTicks = 0;

        if (slow)
        {
            slow = false;

            if (! onDisplay)
                timer.startTimer (fastMs);
        }

        return;
    }

    if (! slow && ++stillTicks >= stillTicksBeforeSlowing)
    {
        slow = true;

        if (! onDisplay)
            timer.startTimer (slowMs);
    }
}

void TickPace::wake()
{
    // A window taken away leaves no word (JUCE tells only of windows given): looked at here too.
    follow();
    stillTicks = 0;

    if (slow && isRunning())
    {
        slow = false;

        if (! onDisplay)
            timer.startTimer (fastMs);
    }
}
