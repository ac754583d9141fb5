/*
 * An allocator for std::vector whose blocks start on 64-byte boundaries, through the aligned forms
 * of operator new and delete; AlignedFloats is the float vector that uses it.
 */
#pragma once

#include <cstddef>
#include <new>
#include <vector>

// Storage that starts on a cache line: the convolution's 64-byte vector loads then
// never straddle two lines.
template <typename T>
struct CacheLineAllocator
{
    using value_type = T;
    static constexpr std::size_t alignment = 64;

    CacheLineAllocator() noexcept = default;
    template <typename U> CacheLineAllocator (const CacheLineAllocator<U>&) noexcept {}

    T* allocate (std::size_t n)
    {
        return static_cast<T*> (::operator new (n * sizeof (T), std::align_val_t (alignment)));
    }

    void deallocate (T* p, std::size_t) noexcept
    {
        ::operator delete (p, std::align_val_t (alignment));
    }

    // Stateless, so every instance compares equal and any one may free what another allocated.
    template <typename U> bool operator== (const CacheLineAllocator<U>&) const noexcept { return true; }
    template <typename U> bool operator!= (const CacheLineAllocator<U>&) const noexcept { return false; }
};

using AlignedFloats = std::vector<float, CacheLineAllocator<float>>;
