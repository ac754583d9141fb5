#include "PartitionPlan.h"

#include <algorithm>

namespace
{
    // One partition's multiply-add per sample against one transform pair per sample,
    // as profiled with FFTW on x86-64 (both spread over the level's block).
    constexpr double multiplyAddCost = 0.07;

    double levelCost (const PartitionLevel& level) noexcept
    {
        return 1.0 + multiplyAddCost * level.numPartitions * (level.blockSize + 1.0) / level.blockSize;
    }

    int partitionsToCover (int from, int to, int blockSize) noexcept
    {
        return std::max (1, (to - from + blockSize - 1) / blockSize);
    }

    // Best continuation from a level of blockSize starting at offset to the kernel's end.
    double bestFrom (int offset, int blockSize, int kernelLength, std::vector<PartitionLevel>& out)
    {
        // This level to the end of the kernel.
        PartitionLevel last { blockSize, offset, partitionsToCover (offset, kernelLength, blockSize) };
        out = { last };
        double best = levelCost (last);

        // Or this level up to where a level of size next starts (tap 2 x next).
        for (int next = 2 * blockSize; next <= PartitionPlan::maxLevelSize; next *= 2)
        {
            const int end = 2 * next;

            if (end >= kernelLength)
                break;

            PartitionLevel level { blockSize, offset, (end - offset) / blockSize };
            std::vector<PartitionLevel> rest;
            const double cost = levelCost (level) + bestFrom (end, next, kernelLength, rest);

            if (cost < best)
            {
                best = cost;
                out = { level };
                out.insert (out.end(), rest.begin(), rest.end());
            }
        }

        return best;
    }
}

namespace PartitionPlan
{
    int chooseHeadSize (int maxBlockSize, int kernelLength) noexcept
    {
        int size = minHeadSize;

        while (size * 2 <= std::min (maxBlockSize, maxHeadSize) && size < kernelLength)
            size *= 2;

        return size;
    }

    std::vector<PartitionLevel> plan (int kernelLength, int headSize)
    {
        std::vector<PartitionLevel> levels;
        bestFrom (0, headSize, std::max (1, kernelLength), levels);
        return levels;
    }

    double costOf (const std::vector<PartitionLevel>& levels) noexcept
    {
        double cost = 0.0;

        for (const auto& level : levels)
            cost += levelCost (level);

        return cost;
    }
}
