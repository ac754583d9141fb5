#pragma once

#include <vector>

// How a kernel is cut into partitions for the non-uniformly partitioned convolution.
//
// The head level (offset 0) is computed on every call; every later level of partition
// size B starts at tap 2B, so that the work for one of its input blocks can be spread
// over the B samples that follow it. Sizes are powers of two; the levels tile the
// kernel without a gap.
struct PartitionLevel
{
    int blockSize = 64;
    int offset = 0;
    int numPartitions = 1;
};

namespace PartitionPlan
{
    constexpr int minHeadSize = 64;
    constexpr int maxHeadSize = 512;
    constexpr int maxLevelSize = 4096;

    // The head partition for calls of up to maxBlockSize samples: the largest power of
    // two within it (64..512), and no longer than the kernel needs. Hosts that keep to
    // their announced block size then pay one head transform per call.
    int chooseHeadSize (int maxBlockSize, int kernelLength) noexcept;

    // The levels with the least estimated work per sample: each level costs one forward
    // and one inverse transform per partition's worth of samples, and each partition
    // one multiply-add of its spectrum per sample.
    std::vector<PartitionLevel> plan (int kernelLength, int headSize);

    // Estimated work per sample of a plan, in transform pairs.
    double costOf (const std::vector<PartitionLevel>& levels) noexcept;
}
