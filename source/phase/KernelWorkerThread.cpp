#include "KernelWorkerThread.h"

KernelWorkerThread::KernelWorkerThread (const juce::String& name)
    : juce::Thread (name)
{
}

void KernelWorkerThread::signalRebuild() noexcept
{
    rebuildPending = true;
    rebuildEvent.signal();
}

void KernelWorkerThread::startWorker()
{
    startThread (juce::Thread::Priority::low);
    rebuildEvent.signal();
}

void KernelWorkerThread::stopWorker()
{
    signalThreadShouldExit();
    rebuildEvent.signal();
    stopThread (2000);
}

void KernelWorkerThread::run()
{
    while (! threadShouldExit())
    {
        rebuildEvent.wait (-1);

        if (threadShouldExit())
            return;

        // Raised before the request is taken, so that isWorkerIdle never sees a
        // request neither pending nor under way.
        building = true;
        if (rebuildPending.exchange (false))
            buildKernel();
        building = false;
    }
}
