#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
 #define BRELK_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define BRELK_COUNT_ALLOCATIONS 0
 #endif
#endif
#ifndef BRELK_COUNT_ALLOCATIONS
 #define BRELK_COUNT_ALLOCATIONS 1
#endif

namespace
{
    thread_local int armedDepth = 0;
    thread_local int64_t allocationsOnThisThread = 0;

    inline void noteAllocation() noexcept
    {
        if (armedDepth > 0)
            ++allocationsOnThisThread;
    }
}

#if BRELK_COUNT_ALLOCATIONS
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

    // Defined in the executable, these take the place of the C library's functions for
    // the whole process, including shared libraries loaded later.
    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr || size == 0 ? 0 : 12; // ENOMEM
    }

    void free (void* pointer)
    {
        __libc_free (pointer);
    }
}
#endif

ScopedAllocationCount::ScopedAllocationCount()
    : start (allocationsOnThisThread)
{
    ++armedDepth;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    --armedDepth;
}

int64_t ScopedAllocationCount::count() const
{
    return allocationsOnThisThread - start;
}

bool ScopedAllocationCount::isAvailable()
{
    return BRELK_COUNT_ALLOCATIONS != 0;
}
