#include "KernelWorkerThread.h"

KernelWorkerThread::KernelWorkerThread (const juce::String& name)
    : juce::Thread (name)
{
}

void KernelWorkerThread::signalRebuild() noexcept
{
    if (! rebuildPending.exchange (true))
        wakeUp.post();
}

void KernelWorkerThread::startWorker()
{
    wakeUp.reset();
    startThread (juce::Thread::Priority::low);
    wakeUp.post();
}

void KernelWorkerThread::stopWorker()
{
    signalThreadShouldExit();
    wakeUp.post();
    stopThread (2000);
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
            buildKernel();
        building = false;
    }
}
