#include "BlockThreads.h"

#include <array>
#include <atomic>

#if defined (__linux__)
 #include <sched.h>
#endif

namespace
{
    // The instances this thread has run blocks for, in a ring. A thread serving more
    // instances than it holds forgets the oldest mark: that instance takes the thread for
    // an audio thread again at its next block, or at once if it runs in real time.
    struct Marks
    {
        std::array<uint64_t, 32> instances {};
        unsigned next = 0;
    };

    thread_local Marks marks;

    bool scheduledInRealTime() noexcept
    {
       #if defined (__linux__)
        const int policy = sched_getscheduler (0);
        return policy == SCHED_FIFO || policy == SCHED_RR;
       #else
        return false;
       #endif
    }
}

BlockThreads::BlockThreads() noexcept
{
    static std::atomic<uint64_t> lastInstance { 0 };
    instance = lastInstance.fetch_add (1) + 1;
}

void BlockThreads::noteCurrentThread() noexcept
{
    for (auto mark : marks.instances)
        if (mark == instance)
            return;

    marks.instances[marks.next++ % marks.instances.size()] = instance;
}

bool BlockThreads::includesCurrentThread() const noexcept
{
    for (auto mark : marks.instances)
        if (mark == instance)
            return true;

    return scheduledInRealTime();
}
