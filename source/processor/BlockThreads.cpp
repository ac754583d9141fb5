#include "BlockThreads.h"

#include <array>
#include <atomic>

#if defined (__linux__)
 #include <sched.h>
#endif

namespace
{
    // The instances this thread has run blocks for, most recent first to be overwritten
    // last. A thread serving more instances than this forgets the oldest: it is then
    // taken for an audio thread again as soon as it runs one of its blocks, or at once if
    // it runs in real time.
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
