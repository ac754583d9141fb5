/*
 * Implements WakeSignal with a POSIX semaphore on Linux and BSD, and with juce::WaitableEvent
 * elsewhere.
 */
#include "WakeSignal.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>

WakeSignal::WakeSignal()            { sem_init (&semaphore, 0, 0); }
WakeSignal::~WakeSignal()           { sem_destroy (&semaphore); }
void WakeSignal::post() noexcept    { sem_post (&semaphore); }

void WakeSignal::wait() noexcept
{
    // A signal interrupting the sleep (EINTR) restarts it, so wait() returns only after consuming
    // a post.
    while (sem_wait (&semaphore) != 0 && errno == EINTR) {}
}

void WakeSignal::reset() noexcept
{
    // Non-blocking decrements continue until the count is zero.
    while (sem_trywait (&semaphore) == 0) {}
}

#else

WakeSignal::WakeSignal() = default;
WakeSignal::~WakeSignal() = default;
void WakeSignal::post() noexcept    { event.signal(); }
void WakeSignal::wait() noexcept    { event.wait (-1); }
void WakeSignal::reset() noexcept   { event.reset(); }

#endif
