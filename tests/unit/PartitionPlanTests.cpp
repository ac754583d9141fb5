/*
 * Checks the plan for a partitioned convolution. The tests cover how the first (head) level's
 * block size follows the host's maximum block and the kernel length, and how the levels tile the
 * kernel. They also check that the chosen plan costs no more than a fixed three-level layout.
 */
#include "phase/PartitionPlan.h"

#include <gtest/gtest.h>

TEST (PartitionPlanTest, HeadFollowsTheAnnouncedBlockSize)
{
    struct Case { int maxBlock, kernelLength, head; };
    // Per these cases, a 100-sample block gets a 64-sample head and a 4096-sample block is held at
    // 512. Short kernels of 100 and 256 taps get heads of 128 and 256.
    const Case cases[] = { { 16, 4096, 64 }, { 64, 4096, 64 }, { 100, 4096, 64 }, { 128, 4096, 128 },
                           { 512, 4096, 512 }, { 4096, 32768, 512 }, { 512, 100, 128 }, { 512, 256, 256 } };

    for (const auto& c : cases)
        EXPECT_EQ (PartitionPlan::chooseHeadSize (c.maxBlock, c.kernelLength), c.head)
            << c.maxBlock << " " << c.kernelLength;
}

TEST (PartitionPlanTest, LevelsTileTheKernelAndStartWhereTheirWorkCanBeSpread)
{
    for (const int head : { 64, 128, 256, 512 })
    {
        for (const int length : { 1, 100, 256, 512, 1000, 1024, 4096, 16384, 32768, 65536 })
        {
            const auto levels = PartitionPlan::plan (length, head);
            ASSERT_FALSE (levels.empty());
            EXPECT_EQ (levels.front().blockSize, head);
            EXPECT_EQ (levels.front().offset, 0);

            // Holds where the previous level's coverage ends, which is where the next level must
            // begin.
            int end = 0;

            for (size_t i = 0; i < levels.size(); ++i)
            {
                const auto& level = levels[i];
                SCOPED_TRACE (testing::Message() << "head " << head << " length " << length << " level " << i);
                EXPECT_EQ (level.offset, end);
                // A power of two has one bit set, so n & (n - 1) is 0; for 96 it would be 96 & 95
                // = 64.
                EXPECT_EQ (level.blockSize & (level.blockSize - 1), 0);
                EXPECT_LE (level.blockSize, PartitionPlan::maxLevelSize);
                EXPECT_GE (level.numPartitions, 1);

                if (i > 0)
                {
                    // Each later level starts two of its own blocks in, for example a 128-sample
                    // level at 256, as in the fixed plan below.
                    EXPECT_EQ (level.offset, 2 * level.blockSize);
                    EXPECT_GT (level.blockSize, levels[i - 1].blockSize);
                }

                end = level.offset + level.numPartitions * level.blockSize;
            }

            EXPECT_GE (end, length);
            // The last level may run past the kernel, but by less than one of its blocks.
            EXPECT_LT (end - levels.back().blockSize, length);
        }
    }
}

TEST (PartitionPlanTest, FewerLevelsWhenTheHeadIsLonger)
{
    // The plans the phase modes get at 48 kHz with 64- and 512-sample host blocks.
    EXPECT_EQ (PartitionPlan::plan (512, 512).size(), 1u);
    EXPECT_EQ (PartitionPlan::plan (4096, 512).size(), 1u);
    EXPECT_LE (PartitionPlan::plan (4096, 64).size(), 2u);

    // Never worse than the fixed plan it replaced (64 x 4, 128 x 6, 512 x 6).
    const std::vector<PartitionLevel> fixed { { 64, 0, 4 }, { 128, 256, 6 }, { 512, 1024, 6 } };
    // The fixed plan covers 64 * 4 = 256 samples, then 128 * 6 up to 1024, then 512 * 6 up to
    // 4096.
    EXPECT_LE (PartitionPlan::costOf (PartitionPlan::plan (4096, 64)), PartitionPlan::costOf (fixed));
}
