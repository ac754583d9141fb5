#pragma once

#include "WakeSignal.h"

#include <juce_core/juce_core.h>

#include <atomic>

// A worker thread that rebuilds a convolution kernel whenever the audio thread asks.
// A request sets a flag and, only when the flag was clear, wakes the worker through
// a WakeSignal, so the audio thread never waits or locks; several requests that
// arrive while the worker sleeps or builds cost one rebuild.
class KernelWorkerThread  : public juce::Thread
{
public:
    explicit KernelWorkerThread (const juce::String& name);

    // One kernel rebuild; called by the worker for each request.
    virtual void buildKernel() = 0;

    // No rebuild is asked for or under way: the last kernel requested has been
    // published. For tests and offline rendering.
    bool isWorkerIdle() const noexcept { return ! rebuildPending.load() && ! building.load(); }

protected:
    // Audio thread: never blocks.
    void signalRebuild() noexcept;

    // Message thread. A derived class stops the worker in its own destructor, before
    // anything buildKernel uses is destroyed.
    void startWorker();
    void stopWorker();

    std::atomic<bool> rebuildPending { false };

private:
    void run() override;

    std::atomic<bool> building { false };

    WakeSignal wakeUp;
};
