#include "LockCounter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

TEST (LockCounter, CatchesBlockingLocksOnItsThreadOnly)
{
    if (! ScopedLockCount::isAvailable())
        GTEST_SKIP() << "the sanitiser intercepts the lock calls in this build";

    std::mutex mutex;
    juce::CriticalSection section;
    juce::WaitableEvent event;

    ScopedLockCount counter;
    EXPECT_EQ (counter.count(), 0);

    std::thread other ([&] { const std::lock_guard<std::mutex> l (mutex); });
    other.join();
    const auto afterThread = counter.count();

    if (mutex.try_lock())
        mutex.unlock();
    if (section.tryEnter())
        section.exit();
    EXPECT_EQ (counter.count(), afterThread) << "try-locks never block";

    mutex.lock();
    mutex.unlock();
    EXPECT_EQ (counter.count(), afterThread + 1);

    section.enter();
    section.exit();
    event.signal();   // takes the event's mutex in JUCE 7
    EXPECT_EQ (counter.count(), afterThread + 3);

    std::condition_variable condition;
    std::unique_lock<std::mutex> lock (mutex);
    condition.wait_for (lock, std::chrono::microseconds (1));
    EXPECT_GE (counter.count(), afterThread + 5) << "lock and wait";
}
