#pragma once

#include "phase/WakeSignal.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

// A thread of the processor's own that does one kind of work whenever asked: telling the
// host a new latency, or building a configuration. Never a thread that runs blocks, and
// never inside the parameter tree's callbacks, whose locks an audio thread takes too. A
// request wakes it without a lock; requests that arrive while it works cost one more run.
// Stopping it waits for the work in hand: it is never killed.
class ReconfigurationWorker  : private juce::Thread
{
public:
    ReconfigurationWorker (const juce::String& threadName, std::function<void()> work);
    ~ReconfigurationWorker() override;

    // A control thread: starts the worker unless it runs.
    void start();
    // Waits for a run under way to finish.
    void stop();

    // Any thread; never blocks.
    void request() noexcept;

private:
    void run() override;

    std::function<void()> work;
    WakeSignal wakeUp;
    std::atomic<bool> requested { false };
    juce::CriticalSection startStopLock;

    JUCE_DECLARE_NON_COPYABLE (ReconfigurationWorker)
};
