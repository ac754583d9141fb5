#pragma once

#include <cstdint>

// Tells whether the calling thread runs one instance's blocks. Each thread keeps its own
// marks, thread-local, so they end with the thread: an id the system hands on to a new
// thread carries nothing over, and a host may spread blocks over any number of threads.
// A thread the system schedules in real time counts as one before its first block, since
// a host may hand it a parameter change before it calls processBlock.
class BlockThreads
{
public:
    BlockThreads() noexcept;

    // processBlock: marks the calling thread. Cheap once it is marked.
    void noteCurrentThread() noexcept;

    bool includesCurrentThread() const noexcept;

private:
    uint64_t instance;   // unique in the process, never reused
};
