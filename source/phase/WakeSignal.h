#pragma once

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
 #include <semaphore.h>
#endif

// Wakes a sleeping worker without taking a lock on the waking side. On Linux a
// counting semaphore: posting is an atomic increment plus, when the worker sleeps,
// a futex wake. (juce::WaitableEvent::signal locks a mutex the woken thread also
// takes, so a low-priority worker could hold up the audio thread.)
class WakeSignal
{
public:
    WakeSignal();
    ~WakeSignal();

    // Any thread; never blocks.
    void post() noexcept;

    // The worker: sleeps until posted, consuming one post.
    void wait() noexcept;

    // Drops posts left over from a previous run; nobody may be waiting or posting.
    void reset() noexcept;

private:
   #if JUCE_LINUX || JUCE_BSD
    sem_t semaphore;
   #else
    juce::WaitableEvent event;
   #endif

    JUCE_DECLARE_NON_COPYABLE (WakeSignal)
};
