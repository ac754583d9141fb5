#pragma once

#include <cstdint>

// Counts heap allocations made on one thread while a ScopedAllocationCount is alive on it.
// The test programs replace malloc and its relatives, so this sees every allocation of
// the process: operator new, JUCE's HeapBlock, and code inside a loaded plug-in.
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    int64_t count() const;

    // False in builds where the sanitiser owns malloc and nothing is counted.
    static bool isAvailable();

private:
    int64_t start;
};
