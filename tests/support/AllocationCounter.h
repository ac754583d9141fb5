#pragma once

#include <cstdint>
#include <string>

// Counts heap allocations made on one thread while a ScopedAllocationCount is alive on it.
// The test programs replace malloc and its relatives, so this sees every allocation of
// the process: operator new, JUCE's HeapBlock, and code inside a loaded plug-in.
// Address range of a loaded library's code.
struct AllocationCodeRange
{
    const void* start = nullptr;
    const void* end = nullptr;
    bool isEmpty() const noexcept { return start == end; }
};

class ScopedAllocationCount
{
public:
    using CodeRange = AllocationCodeRange;

    // Counts every allocation on this thread, or with a code range only those made while
    // that code is on the call stack (so a host's own allocations around a plug-in's
    // process call are not counted). Allocations whose innermost frame in that range lies
    // in `setAside` are counted separately (see setAsideCount).
    ScopedAllocationCount();
    explicit ScopedAllocationCount (CodeRange onlyFrom, CodeRange setAside = {});
    ~ScopedAllocationCount();

    int64_t count() const;
    int64_t setAsideCount() const;

    // Where this thread's latest counted allocation came from, a frame a line (call it
    // after the count, outside any counting scope).
    static std::string lastCountedStack();

    // False in builds where the sanitiser owns malloc and nothing is counted.
    static bool isAvailable();

    // The executable segments of the first loaded library whose path contains the text.
    static CodeRange findLoadedLibrary (const char* pathContains);

    // The code of a function in a loaded library, found by a part of its mangled name in
    // the library file's symbol table (so hidden symbols are found too).
    static CodeRange findFunction (const char* libraryPathContains, const char* mangledNamePart);

private:
    int64_t start, setAsideStart;
    CodeRange previousRange, previousSetAside;
};
