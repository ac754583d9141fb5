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

    // Puts the newest published kernel in force at once; only while process() cannot run.
    virtual bool applyPendingKernelNow() = 0;

    // Offline rendering, set by the audio thread between blocks. While set, a request
    // only marks the kernel outdated, the worker builds nothing, and updateKernelNow()
    // builds on the audio thread: what a block is processed with then depends on the
    // settings alone, never on how fast the worker ran.
    void setBuildingOnCaller (bool shouldBuildOnCaller) noexcept;

    // The thread that owns the processing (an offline block, or a configuration's builder
    // before the configuration is heard): when a rebuild was asked for since the last
    // kernel built here (or since the worker was prepared), builds the kernel now and puts
    // it in force before returning. Waits for a build under way and allocates.
    virtual void updateKernelNow();

    // Starts the worker for the rebuilds asked for from now on (after a prepare that did
    // not start it).
    void startRebuilding()       { startWorker(); }

protected:
    // Audio thread: never blocks.
    void signalRebuild() noexcept;

    // Preparation: the kernel in force is a placeholder until the next build.
    void markRebuildPending() noexcept;

    // Message thread. A derived class stops the worker in its own destructor, before
    // anything buildKernel uses is destroyed. Stopping waits for a build under way, which
    // gives up between its stages (see buildShouldStop): the worker is never killed.
    void startWorker();
    void stopWorker();

    // A build in progress should give up: the worker is being stopped.
    bool buildShouldStop() const noexcept   { return stopping.load (std::memory_order_relaxed); }
    const std::atomic<bool>& stopFlag() const noexcept   { return stopping; }

    std::atomic<bool> rebuildPending { false };

    // One builder at a time; the audio thread takes it only while building on the caller.
    juce::CriticalSection buildLock;

private:
    void run() override;
    void buildOnWorker();

    std::atomic<bool> building { false };
    std::atomic<bool> buildingOnCaller { false };
    std::atomic<bool> kernelOutdated { false };
    std::atomic<bool> stopping { false };

    WakeSignal wakeUp;
};
