#include "KernelWorkerThread.h"

KernelWorkerThread::KernelWorkerThread (const juce::String& name)
    : juce::Thread (name)
{
}

void KernelWorkerThread::signalRebuild() noexcept
{
    kernelOutdated = true;

    if (buildingOnCaller.load())
        return;

    if (! rebuildPending.exchange (true))
        wakeUp.post();
}

void KernelWorkerThread::markRebuildPending() noexcept
{
    kernelOutdated = true;
    rebuildPending = true;
}

void KernelWorkerThread::setBuildingOnCaller (bool shouldBuildOnCaller) noexcept
{
    if (buildingOnCaller.exchange (shouldBuildOnCaller) == shouldBuildOnCaller || shouldBuildOnCaller)
        return;

    // Back in real time: a request the audio thread has not built yet goes to the worker.
    if (kernelOutdated.load() && ! rebuildPending.exchange (true))
        wakeUp.post();
}

void KernelWorkerThread::updateKernelNow()
{
    if (! kernelOutdated.load())
        return;

    // Waits for a build the worker has under way; the kernel built here supersedes it.
    const juce::ScopedLock sl (buildLock);
    rebuildPending = false;
    kernelOutdated = false;
    buildKernel();
    applyPendingKernelNow();
}

void KernelWorkerThread::startWorker()
{
    if (isThreadRunning())
        return;

    wakeUp.reset();
    startThread (juce::Thread::Priority::low);
    wakeUp.post();
}

void KernelWorkerThread::stopWorker()
{
    stopping = true;
    signalThreadShouldExit();
    wakeUp.post();
    // No timeout: a build gives up between its stages, and what it uses must outlive it.
    stopThread (-1);
    stopping = false;
}

void KernelWorkerThread::run()
{
    while (! threadShouldExit())
    {
        wakeUp.wait();

        if (threadShouldExit())
            return;

        // Raised before the request is taken, so that isWorkerIdle never sees a
        // request neither pending nor under way.
        building = true;
        if (rebuildPending.exchange (false))
            buildOnWorker();
        building = false;
    }
}

void KernelWorkerThread::buildOnWorker()
{
    const juce::ScopedLock sl (buildLock);

    // Offline the audio thread builds every kernel it needs itself.
    if (! buildingOnCaller.load())
        buildKernel();
}
