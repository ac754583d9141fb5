/*
 * Counts heap allocations on the calling thread while a ScopedAllocationCount is alive, by
 * defining the malloc family in the executable and forwarding each call to the C library's own
 * entry points. A scope can restrict counting to allocations whose call stack passes through one
 * code range, tallying separately those whose innermost frame in that range also lies in a
 * set-aside range. findLoadedLibrary and findFunction supply such ranges from a loaded library's
 * program headers or its symbol table. In sanitiser builds nothing is replaced and every count
 * stays zero.
 */
#include "AllocationCounter.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fstream>
#include <link.h>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 // GCC marks sanitiser builds with these macros, Clang through __has_feature; either way the
 // sanitiser's own allocator is left in place.
 #define BRELK_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define BRELK_COUNT_ALLOCATIONS 0
 #endif
#endif
#ifndef BRELK_COUNT_ALLOCATIONS
 #define BRELK_COUNT_ALLOCATIONS 1
#endif

// A place for a debugger breakpoint: called for every counted allocation.
extern "C" __attribute__ ((noinline)) void brelkCountedAllocation() noexcept { asm volatile (""); }

namespace
{
    // armedDepth counts the nested scopes on this thread; inside stops an allocation made while
    // classifying one, for example by backtrace, from being noted in turn.
    thread_local int armedDepth = 0;
    thread_local bool inside = false;
    thread_local int64_t allocationsOnThisThread = 0;
    thread_local int64_t setAsideOnThisThread = 0;
    // An empty counted range means every allocation counts; the set-aside range only matters where
    // it overlaps the counted one, since it is checked only on a frame already inside the counted
    // range.
    thread_local ScopedAllocationCount::CodeRange countedRange, setAsideRange;

    // The call stack of the latest counted allocation, for a failing test to print.
    thread_local void* lastCountedFrames[32];
    thread_local int lastCountedDepth = 0;

    bool contains (const ScopedAllocationCount::CodeRange& range, const void* address) noexcept
    {
        return address >= range.start && address < range.end;
    }

    enum class Origin { outside, counted, setAside };

    // Where the innermost frame of the counted range on the stack lies.
    Origin originOfThisAllocation() noexcept
    {
        // Frames are scanned from the innermost outward, and the first one inside the counted
        // range decides. For example, with libc, then a set-aside function, then the rest of the
        // library on the stack, the allocation is set aside.
        void* frames[128];
        const int depth = backtrace (frames, 128);
        for (int i = 0; i < depth; ++i)
            if (contains (countedRange, frames[i]))
                return contains (setAsideRange, frames[i]) ? Origin::setAside : Origin::counted;
        return Origin::outside;
    }

    inline void noteAllocation() noexcept
    {
        if (armedDepth == 0 || inside)
            return;

        inside = true;
        const auto origin = countedRange.isEmpty() ? Origin::counted : originOfThisAllocation();
        if (origin == Origin::counted)
        {
            // The stack is kept only for counted allocations, and each one overwrites the last.
            lastCountedDepth = backtrace (lastCountedFrames, 32);
            ++allocationsOnThisThread;
            brelkCountedAllocation();
        }
        else if (origin == Origin::setAside)
        {
            ++setAsideOnThisThread;
        }
        inside = false;
    }
}

#if BRELK_COUNT_ALLOCATIONS
extern "C"
{
    // The C library's internal entry points; calling them rather than malloc keeps these wrappers
    // from calling themselves.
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

    // Frees are forwarded without being counted.
    void free (void* pointer)
    {
        __libc_free (pointer);
    }
}
#endif

// With no range given, every allocation on this thread counts.
ScopedAllocationCount::ScopedAllocationCount()
    : ScopedAllocationCount (CodeRange {})
{
}

// The counters are snapshotted and the enclosing scope's ranges saved, so nested scopes restore
// them; an empty onlyFrom keeps the enclosing scope's ranges in force.
ScopedAllocationCount::ScopedAllocationCount (CodeRange onlyFrom, CodeRange setAside)
    : start (allocationsOnThisThread), setAsideStart (setAsideOnThisThread),
      previousRange (countedRange), previousSetAside (setAsideRange)
{
    if (! onlyFrom.isEmpty())
    {
        // The first backtrace loads the unwinder, which allocates: do that before arming.
        void* frames[4];
        backtrace (frames, 4);
        countedRange = onlyFrom;
        setAsideRange = setAside;
    }
    // Counting is armed only after the unwinder warm-up, so that load is never counted.
    ++armedDepth;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    --armedDepth;
    countedRange = previousRange;
    setAsideRange = previousSetAside;
}

// The difference against the thread's running total includes allocations counted by scopes nested
// inside this one.
int64_t ScopedAllocationCount::count() const
{
    return allocationsOnThisThread - start;
}

int64_t ScopedAllocationCount::setAsideCount() const
{
    return setAsideOnThisThread - setAsideStart;
}

// Frames that dladdr cannot attribute to a library are left out. Offsets are relative to the
// library's load base.
std::string ScopedAllocationCount::lastCountedStack()
{
    std::string text;

    // Each frame as library(+offset): addr2line -e <library> <offset> names the line.
    for (int i = 0; i < lastCountedDepth; ++i)
    {
        Dl_info info {};
        if (dladdr (lastCountedFrames[i], &info) != 0 && info.dli_fname != nullptr)
        {
            char offset[32];
            std::snprintf (offset, sizeof (offset), "+0x%zx",
                           (size_t) (static_cast<const char*> (lastCountedFrames[i]) - static_cast<const char*> (info.dli_fbase)));
            text += std::string ("  ") + info.dli_fname + "(" + (info.dli_sname != nullptr ? info.dli_sname : "") + offset + ")\n";
        }
    }

    return text;
}

bool ScopedAllocationCount::isAvailable()
{
    return BRELK_COUNT_ALLOCATIONS != 0;
}

// The range spans every executable loaded segment of the first library whose path contains the
// text, gaps included. For example, segments at base+0x1000..0x5000 and base+0x8000..0x9000 give
// base+0x1000..base+0x9000.
ScopedAllocationCount::CodeRange ScopedAllocationCount::findLoadedLibrary (const char* pathContains)
{
    struct Search { const char* text; CodeRange range; } search { pathContains, {} };

    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data) -> int
    {
        auto& s = *static_cast<Search*> (data);
        // Returning 0 moves on to the next loaded object; returning 1 stops the iteration at the
        // first match.
        if (info->dlpi_name == nullptr || std::strstr (info->dlpi_name, s.text) == nullptr)
            return 0;

        const char* lowest = nullptr;
        const char* highest = nullptr;
        for (int i = 0; i < info->dlpi_phnum; ++i)
        {
            const auto& header = info->dlpi_phdr[i];
            if (header.p_type != PT_LOAD || (header.p_flags & PF_X) == 0)
                continue;
            const auto* begin = reinterpret_cast<const char*> (info->dlpi_addr + header.p_vaddr);
            const auto* end = begin + header.p_memsz;
            lowest = lowest == nullptr || begin < lowest ? begin : lowest;
            highest = highest == nullptr || end > highest ? end : highest;
        }
        s.range = { lowest, highest };
        return 1;
    }, &search);

    return search.range;
}

// Reads the matching library's file from disk and returns the first sized function symbol whose
// mangled name contains the text; a library without a .symtab section, or no loaded match, gives
// an empty range.
ScopedAllocationCount::CodeRange ScopedAllocationCount::findFunction (const char* libraryPathContains, const char* mangledNamePart)
{
    struct Library { const char* text; std::string path; ElfW(Addr) base = 0; } library { libraryPathContains, {}, 0 };
    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data) -> int
    {
        auto& l = *static_cast<Library*> (data);
        if (info->dlpi_name == nullptr || std::strstr (info->dlpi_name, l.text) == nullptr)
            return 0;
        l.path = info->dlpi_name;
        l.base = info->dlpi_addr;
        return 1;
    }, &library);

    if (library.path.empty())
        return {};

    std::ifstream file (library.path, std::ios::binary);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof (ElfW(Ehdr)))
        return {};

    const auto* header = reinterpret_cast<const ElfW(Ehdr)*> (bytes.data());
    const auto* sections = reinterpret_cast<const ElfW(Shdr)*> (bytes.data() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i)
    {
        if (sections[i].sh_type != SHT_SYMTAB)
            continue;
        const auto* symbols = reinterpret_cast<const ElfW(Sym)*> (bytes.data() + sections[i].sh_offset);
        // A symbol table's sh_link names the section holding its string table.
        const auto* names = bytes.data() + sections[sections[i].sh_link].sh_offset;
        const auto count = sections[i].sh_size / sizeof (ElfW(Sym));
        for (size_t k = 0; k < count; ++k)
        {
            if (ELF64_ST_TYPE (symbols[k].st_info) != STT_FUNC || symbols[k].st_size == 0)
                continue;
            if (std::strstr (names + symbols[k].st_name, mangledNamePart) == nullptr)
                continue;
            // Symbol values are offsets from the library's load address, so adding the base gives
            // the address in memory.
            const auto* begin = reinterpret_cast<const char*> (library.base + symbols[k].st_value);
            return { begin, begin + symbols[k].st_size };
        }
    }
    return {};
}
