#include "ReconfigurationWorker.h"

ReconfigurationWorker::ReconfigurationWorker (const juce::String& threadName, std::function<void()> workToRun)
    : juce::Thread (threadName), work (std::move (workToRun))
{
}

ReconfigurationWorker::~ReconfigurationWorker()
{
    stop();
}

void ReconfigurationWorker::start()
{
    const juce::ScopedLock sl (startStopLock);

    if (! isThreadRunning())
        startThread();
}

void ReconfigurationWorker::stop()
{
    const juce::ScopedLock sl (startStopLock);
    signalThreadShouldExit();
    wakeUp.post();
    // No timeout: the work in hand must finish before what it uses is destroyed.
    stopThread (-1);
    wakeUp.reset();
    requested = false;
}

void ReconfigurationWorker::request() noexcept
{
    if (! requested.exchange (true))
        wakeUp.post();
}

void ReconfigurationWorker::run()
{
    while (! threadShouldExit())
    {
        wakeUp.wait();

        if (threadShouldExit())
            return;

        // Cleared first: a request made while the work runs brings another run.
        if (requested.exchange (false))
            work();
    }
}
