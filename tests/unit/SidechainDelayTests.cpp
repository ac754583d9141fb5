#include "processor/SidechainDelay.h"

#include <gtest/gtest.h>

// The sidechain comes out as it went in, the prepared delay later, whatever the blocks'
// lengths; without a delay the block itself is handed back.
TEST (SidechainDelay, DelaysAcrossBlocksOfAnyLength)
{
    for (int delay : { 0, 1, 512, 700 })
    {
        SCOPED_TRACE (delay);
        SidechainDelay line;
        line.prepare (256, 2, delay);

        std::vector<float> in, out;
        juce::Random random (delay);
        for (int n : { 256, 17, 1, 200, 256, 90, 256, 256, 256, 33 })
        {
            juce::AudioBuffer<float> block (2, n);
            for (int s = 0; s < n; ++s)
            {
                const float v = random.nextFloat();
                block.setSample (0, s, v);
                block.setSample (1, s, -v);
                in.push_back (v);
            }

            const auto& delayed = line.process (block);
            EXPECT_EQ (delay == 0, &delayed == &block);
            for (int s = 0; s < n; ++s)
            {
                EXPECT_EQ (delayed.getSample (1, s), -delayed.getSample (0, s));
                out.push_back (delayed.getSample (0, s));
            }
        }

        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ (out[i], i < (size_t) delay ? 0.0f : in[i - (size_t) delay]) << i;
    }
}
