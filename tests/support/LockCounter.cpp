#include "LockCounter.h"

#include <atomic>
#include <dlfcn.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define BRELK_COUNT_LOCKS 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define BRELK_COUNT_LOCKS 0
 #endif
#endif
#ifndef BRELK_COUNT_LOCKS
 #define BRELK_COUNT_LOCKS 1
#endif

// A place for a debugger breakpoint: called for every counted lock.
extern "C" __attribute__ ((noinline)) void brelkCountedLock() noexcept { asm volatile (""); }

namespace
{
    thread_local int armedDepth = 0;
    thread_local int64_t locksOnThisThread = 0;

    inline void noteLock() noexcept
    {
        if (armedDepth == 0)
            return;

        ++locksOnThisThread;
        brelkCountedLock();
    }

    // The C library's own function, looked up once. The dynamic linker's lookup takes
    // its locks with internal calls, which do not come back here.
    template <typename Fn>
    Fn next (std::atomic<Fn>& cache, const char* name) noexcept
    {
        auto fn = cache.load (std::memory_order_acquire);
        if (fn == nullptr)
        {
            fn = reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
            cache.store (fn, std::memory_order_release);
        }
        return fn;
    }
}

#if BRELK_COUNT_LOCKS
 #define BRELK_FORWARD(ret, name, params, args)                          \
    ret name params                                                      \
    {                                                                    \
        using Fn = ret (*) params;                                       \
        static std::atomic<Fn> real { nullptr };                         \
        noteLock();                                                      \
        return next (real, #name) args;                                  \
    }

extern "C"
{
    // Declared with opaque pointers: only the names matter to the linker, and the
    // system headers' declarations differ in exception specifications.
    BRELK_FORWARD (int, pthread_mutex_lock, (void* m), (m))
    BRELK_FORWARD (int, pthread_mutex_timedlock, (void* m, const void* t), (m, t))
    BRELK_FORWARD (int, pthread_mutex_clocklock, (void* m, int c, const void* t), (m, c, t))
    BRELK_FORWARD (int, pthread_rwlock_rdlock, (void* l), (l))
    BRELK_FORWARD (int, pthread_rwlock_wrlock, (void* l), (l))
    BRELK_FORWARD (int, pthread_rwlock_timedrdlock, (void* l, const void* t), (l, t))
    BRELK_FORWARD (int, pthread_rwlock_timedwrlock, (void* l, const void* t), (l, t))
    BRELK_FORWARD (int, pthread_rwlock_clockrdlock, (void* l, int c, const void* t), (l, c, t))
    BRELK_FORWARD (int, pthread_rwlock_clockwrlock, (void* l, int c, const void* t), (l, c, t))
    BRELK_FORWARD (int, pthread_spin_lock, (void* l), (l))
    BRELK_FORWARD (int, pthread_cond_wait, (void* c, void* m), (c, m))
    BRELK_FORWARD (int, pthread_cond_timedwait, (void* c, void* m, const void* t), (c, m, t))
    BRELK_FORWARD (int, pthread_cond_clockwait, (void* c, void* m, int k, const void* t), (c, m, k, t))
    BRELK_FORWARD (int, sem_wait, (void* s), (s))
    BRELK_FORWARD (int, sem_timedwait, (void* s, const void* t), (s, t))
    BRELK_FORWARD (int, sem_clockwait, (void* s, int c, const void* t), (s, c, t))
}
#endif

ScopedLockCount::ScopedLockCount()
    : start (locksOnThisThread)
{
    ++armedDepth;
}

ScopedLockCount::~ScopedLockCount()
{
    --armedDepth;
}

int64_t ScopedLockCount::count() const
{
    return locksOnThisThread - start;
}

bool ScopedLockCount::isAvailable()
{
    return BRELK_COUNT_LOCKS != 0;
}
