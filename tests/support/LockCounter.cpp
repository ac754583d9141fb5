/*
 * Counts blocking pthread lock and wait calls, thread starts and writes by defining those C
 * functions in the test program itself, so calls from any library reach these definitions first
 * and are forwarded to the next definition found by the dynamic linker. Each function notes the
 * call in thread-local counters only while a ScopedLockCount is armed on the calling thread. A
 * scope snapshots the counters when built and reports the differences. In sanitiser builds no
 * function is replaced, so every count stays zero and isAvailable reports false.
 */
#include "LockCounter.h"

#include <atomic>
#include <dlfcn.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 // GCC marks sanitiser builds with these macros.
 #define BRELK_COUNT_LOCKS 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  // Clang reports sanitisers through __has_feature instead.
  #define BRELK_COUNT_LOCKS 0
 #endif
#endif
#ifndef BRELK_COUNT_LOCKS
 // Any other build counts.
 #define BRELK_COUNT_LOCKS 1
#endif

// A place for a debugger breakpoint: called for every counted lock.
extern "C" __attribute__ ((noinline)) void brelkCountedLock() noexcept { asm volatile (""); }

namespace
{
    // Scopes nest, so this is a depth rather than a flag: counting goes on while any scope on the
    // thread is alive.
    thread_local int armedDepth = 0;
    // Running totals for the thread, never reset. Scopes read differences, so nested scopes each
    // see the calls made during their own lifetime.
    thread_local int64_t locksOnThisThread = 0, contendedOnThisThread = 0, waitsOnThisThread = 0,
                         threadStartsOnThisThread = 0, writesOnThisThread = 0;

    // Waits go through here too, so every counted wait is also in the lock total.
    inline bool noteLock() noexcept
    {
        if (armedDepth == 0)
            return false;

        ++locksOnThisThread;
        brelkCountedLock();
        return true;
    }

    inline void noteWait() noexcept
    {
        if (noteLock())
            ++waitsOnThisThread;
    }

    // Counts only the given counter: thread starts and writes are not locks and do not add to the
    // lock total.
    inline void noteCall (int64_t& counter) noexcept
    {
        if (armedDepth > 0)
            ++counter;
    }

    // The C library's own function, looked up once. The dynamic linker's lookup takes
    // its locks with internal calls, which do not come back here.
    template <typename Fn>
    Fn next (std::atomic<Fn>& cache, const char* name) noexcept
    {
        // Acquire pairs with the release store, so a thread that sees a non-null pointer sees a
        // usable one. Two threads racing on the first call both look it up and store what they
        // found.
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
 // Defines a function under the C library's name with its own cached pointer to the real one. The
 // note runs before forwarding, so a call is counted even if it then blocks or fails.
 #define BRELK_FORWARD(ret, name, params, args, note)                    \
    ret name params                                                      \
    {                                                                    \
        using Fn = ret (*) params;                                       \
        static std::atomic<Fn> real { nullptr };                         \
        note;                                                            \
        return next (real, #name) args;                                  \
    }

 // A lock: tried first, so that one another thread holds is told apart.
 #define BRELK_FORWARD_LOCK(name, tryName, params, tryParams, args, tryArgs)   \
    int name params                                                      \
    {                                                                    \
        using Fn = int (*) params;                                       \
        using TryFn = int (*) tryParams;                                 \
        static std::atomic<Fn> real { nullptr };                         \
        static std::atomic<TryFn> tryReal { nullptr };                   \
        if (! noteLock())                                                \
            return next (real, #name) args;                              \
        if (next (tryReal, #tryName) tryArgs == 0)                       \
            return 0;                                                    \
        ++contendedOnThisThread;                                         \
        return next (real, #name) args;                                  \
    }

// C linkage keeps the names unmangled, which is what lets them take the place of the C library's
// functions.
extern "C"
{
    // Declared with opaque pointers: only the names matter to the linker, and the
    // system headers' declarations differ in their noexcept clauses.
    BRELK_FORWARD_LOCK (pthread_mutex_lock, pthread_mutex_trylock, (void* m), (void* m), (m), (m))
    BRELK_FORWARD_LOCK (pthread_mutex_timedlock, pthread_mutex_trylock, (void* m, const void* t), (void* m), (m, t), (m))
    BRELK_FORWARD_LOCK (pthread_mutex_clocklock, pthread_mutex_trylock, (void* m, int c, const void* t), (void* m), (m, c, t), (m))
    BRELK_FORWARD_LOCK (pthread_rwlock_rdlock, pthread_rwlock_tryrdlock, (void* l), (void* l), (l), (l))
    BRELK_FORWARD_LOCK (pthread_rwlock_wrlock, pthread_rwlock_trywrlock, (void* l), (void* l), (l), (l))
    BRELK_FORWARD_LOCK (pthread_rwlock_timedrdlock, pthread_rwlock_tryrdlock, (void* l, const void* t), (void* l), (l, t), (l))
    BRELK_FORWARD_LOCK (pthread_rwlock_timedwrlock, pthread_rwlock_trywrlock, (void* l, const void* t), (void* l), (l, t), (l))
    BRELK_FORWARD_LOCK (pthread_rwlock_clockrdlock, pthread_rwlock_tryrdlock, (void* l, int c, const void* t), (void* l), (l, c, t), (l))
    BRELK_FORWARD_LOCK (pthread_rwlock_clockwrlock, pthread_rwlock_trywrlock, (void* l, int c, const void* t), (void* l), (l, c, t), (l))
    BRELK_FORWARD_LOCK (pthread_spin_lock, pthread_spin_trylock, (void* l), (void* l), (l), (l))
    BRELK_FORWARD (int, pthread_cond_wait, (void* c, void* m), (c, m), noteWait())
    BRELK_FORWARD (int, pthread_cond_timedwait, (void* c, void* m, const void* t), (c, m, t), noteWait())
    BRELK_FORWARD (int, pthread_cond_clockwait, (void* c, void* m, int k, const void* t), (c, m, k, t), noteWait())
    BRELK_FORWARD (int, sem_wait, (void* s), (s), noteWait())
    BRELK_FORWARD (int, sem_timedwait, (void* s, const void* t), (s, t), noteWait())
    BRELK_FORWARD (int, sem_clockwait, (void* s, int c, const void* t), (s, c, t), noteWait())
    BRELK_FORWARD (int, pthread_create, (void* t, const void* a, void* (*f) (void*), void* arg), (t, a, f, arg),
                   noteCall (threadStartsOnThisThread))
    BRELK_FORWARD (long, write, (int fd, const void* b, unsigned long n), (fd, b, n), noteCall (writesOnThisThread))
    BRELK_FORWARD (long, send, (int fd, const void* b, unsigned long n, int f), (fd, b, n, f), noteCall (writesOnThisThread))
    BRELK_FORWARD (long, sendmsg, (int fd, const void* m, int f), (fd, m, f), noteCall (writesOnThisThread))
}
#endif

// The snapshot is taken in the initialiser list, before arming, so the constructor's own work is
// never counted.
ScopedLockCount::ScopedLockCount()
    : start (locksOnThisThread), contendedStart (contendedOnThisThread), waitsStart (waitsOnThisThread),
      threadStartsStart (threadStartsOnThisThread), writesStart (writesOnThisThread)
{
    ++armedDepth;
}

ScopedLockCount::~ScopedLockCount()
{
    --armedDepth;
}

// The counters are per thread, so call these on the thread that built the scope. For example, if
// 10 locks had been counted when it was built and 13 now, count() is 3.
int64_t ScopedLockCount::count() const           { return locksOnThisThread - start; }
int64_t ScopedLockCount::contended() const       { return contendedOnThisThread - contendedStart; }
int64_t ScopedLockCount::waits() const           { return waitsOnThisThread - waitsStart; }
int64_t ScopedLockCount::threadStarts() const    { return threadStartsOnThisThread - threadStartsStart; }
int64_t ScopedLockCount::writes() const          { return writesOnThisThread - writesStart; }

bool ScopedLockCount::isAvailable()
{
    // With 0, none of the replacements above is compiled.
    return BRELK_COUNT_LOCKS != 0;
}
