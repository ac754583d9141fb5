#include "KernelWorkerThread.h"

KernelWorkerThread::KernelWorkerThread (const juce::String& threadName)
    : juce::Thread (threadName)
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

        if (rebuildPending.exchange (false))
            buildKernel();
    }
}
