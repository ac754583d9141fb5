/*
 * Checks ScopedLockCount, which counts blocking locks, contended locks, waits, thread starts and
 * file writes made on the thread that built it, from its construction on. Both tests skip when
 * isAvailable reports that counting is not possible in the build. The first test counts against a
 * baseline taken after another thread has locked and been joined. The second starts a thread
 * holding a mutex before building the counter, so that only the later thread start and the lock it
 * contends show up.
 */
#include "LockCounter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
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
    // unique_lock takes the mutex once, and wait_for then waits on it, so at least two more counts
    // are expected.
    std::unique_lock<std::mutex> lock (mutex);
    condition.wait_for (lock, std::chrono::microseconds (1));
    EXPECT_GE (counter.count(), afterThread + 5) << "lock and wait";
}

TEST (LockCounter, TellsContendedLocksWaitsThreadStartsAndWritesApart)
{
    if (! ScopedLockCount::isAvailable())
        GTEST_SKIP() << "the sanitiser intercepts the lock calls in this build";

    std::mutex mutex;
    std::atomic<bool> held { false }, release { false };
    std::thread holder ([&]
    {
        const std::lock_guard<std::mutex> l (mutex);
        held = true;
        while (! release)
            std::this_thread::yield();
    });
    while (! held)
        std::this_thread::yield();

    // Built only after the holder thread is running and holds the mutex, so that thread's start is
    // not counted.
    ScopedLockCount counter;
    {
        std::mutex free;
        const std::lock_guard<std::mutex> l (free);
    }
    EXPECT_EQ (counter.contended(), 0) << "a free lock is taken at once";

    // Started after the counter, this is the one counted thread start; the 5 ms sleep keeps the
    // mutex held when the main thread tries to lock it.
    std::thread releaser ([&] { juce::Thread::sleep (5); release = true; });
    mutex.lock();
    mutex.unlock();
    EXPECT_EQ (counter.contended(), 1) << "the lock another thread held";
    EXPECT_EQ (counter.threadStarts(), 1);

    juce::WaitableEvent event;
    event.wait (1);
    EXPECT_GE (counter.waits(), 1);

    const auto file = juce::File::createTempFile ("lock-counter");
    file.appendText ("x");
    EXPECT_GE (counter.writes(), 1);
    file.deleteFile();

    releaser.join();
    holder.join();
}
