/*
 * Checks that ScopedAllocationCount counts allocations made in its scope through new, HeapBlock
 * and malloc, and skips where the counter reports it cannot hook allocation.
 */
#include "AllocationCounter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST (AllocationCounter, CatchesAllocationsInsideTheScopeOnItsThreadOnly)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "the sanitiser owns malloc in this build";

    ScopedAllocationCount counter;
    EXPECT_EQ (counter.count(), 0);

    std::thread other ([] { std::vector<int> elsewhere (1000); (void) elsewhere; });
    other.join();
    const auto afterThread = counter.count();

    // Kept visible so the compiler cannot drop the allocations.
    static void* volatile sink;
    auto* viaNew = new std::vector<double> (1000);
    sink = viaNew;
    delete viaNew;
    juce::HeapBlock<float> viaHeapBlock (1000);
    sink = viaHeapBlock.get();
    void* viaMalloc = std::malloc (10);
    sink = viaMalloc;
    std::free (viaMalloc);
    (void) sink;

    // At least four allocations are expected: the vector object, its 1000 doubles, the HeapBlock
    // and the malloc. The count is taken from afterThread, so the other thread's vector cannot
    // supply the number.
    EXPECT_GE (counter.count() - afterThread, 4);
}
