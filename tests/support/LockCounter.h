#pragma once

#include <cstdint>

// Counts blocking lock and wait calls made on one thread while a ScopedLockCount is
// alive on it: pthread_mutex_lock (std::mutex, juce::CriticalSection), the timed
// and clock variants, read-write and spin locks, condition and semaphore waits. The
// test programs replace those functions, so calls from any library are seen.
// Try-locks never block and are not counted.
//
// Apart from the total it tells which of the locks were held by another thread when
// asked for (the caller had to wait for them), the waits among the calls, and the
// threads started and the writes made meanwhile (on Linux a message posted to JUCE's
// message thread is a write to its socket).
class ScopedLockCount
{
public:
    ScopedLockCount();
    ~ScopedLockCount();

    int64_t count() const;
    int64_t contended() const;
    int64_t waits() const;
    int64_t threadStarts() const;
    int64_t writes() const;

    // False in sanitiser builds, whose runtimes intercept these calls themselves.
    static bool isAvailable();

private:
    int64_t start, contendedStart, waitsStart, threadStartsStart, writesStart;
};
