#pragma once

#include <cstdint>

// Counts blocking lock and wait calls made on one thread while a ScopedLockCount is
// alive on it: pthread_mutex_lock (std::mutex, juce::CriticalSection), the timed
// and clock variants, read-write and spin locks, condition and semaphore waits. The
// test programs replace those functions, so calls from any library are seen.
// Try-locks never block and are not counted.
class ScopedLockCount
{
public:
    ScopedLockCount();
    ~ScopedLockCount();

    int64_t count() const;

    // False in sanitiser builds, whose runtimes intercept these calls themselves.
    static bool isAvailable();

private:
    int64_t start;
};
