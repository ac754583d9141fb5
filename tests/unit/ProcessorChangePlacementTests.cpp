#include "ProcessorRig.h"

#include <gtest/gtest.h>

namespace
{
    struct Configuration
    {
        const char* name;
        int procMode, osMode;
        bool phaseFix;
    };

    // Renders noise offline (so the kernels follow every change at once) and returns the
    // left channel; `change` runs before block changeBlock.
    std::vector<float> render (const Configuration& c, int numBlocks, int changeBlock,
                               const std::function<void (ProcessorRig&)>& change)
    {
        ProcessorRig rig;
        rig.processor->setNonRealtime (true);
        {
            const ReconfigurationBatch batch (*rig.processor);
            rig.set ("procMode", (float) c.procMode);
            rig.set ("osMode", (float) c.osMode);
            rig.set ("phaseFix", c.phaseFix ? 1.0f : 0.0f);
            rig.set ("b4_on", 1.0f);
            rig.set ("b4_type", 0.0f);
            rig.set ("b4_freq", 900.0f);
            rig.set ("b4_gain", 6.0f);
        }

        juce::Random random (17);
        std::vector<float> left;
        for (int b = 0; b < numBlocks; ++b)
        {
            if (b == changeBlock && change)
                change (rig);
            const auto out = rig.run ([&random] (int, int64_t) { return 0.5f * (random.nextFloat() - 0.5f); });
            left.insert (left.end(), out.getReadPointer (0), out.getReadPointer (0) + out.getNumSamples());
        }
        return left;
    }
}

// A change that arrives with block k is heard in output block k, in every mode: the
// phase modes change their kernel where the output leaves, and with the phase fix the
// equaliser runs after the fix's delay, so a change lands where a host that compensates
// that delay placed it, as in the other modes.
TEST (ProcessorChangePlacement, AChangeIsHeardInTheBlockThatCarriesItInEveryMode)
{
    const Configuration configurations[] = {
        { "Zero Latency", 0, 0, false }, { "Zero Latency, phase fix", 0, 0, true },
        { "Zero Latency 2x, phase fix", 0, 1, true }, { "Natural Phase", 1, 0, false }, { "Linear Phase", 2, 0, false },
    };

    const struct { const char* name; std::function<void (ProcessorRig&)> change; } changes[] = {
        { "output gain", [] (ProcessorRig& rig) { rig.set ("outGain", 6.0f); } },
        { "band gain", [] (ProcessorRig& rig) { rig.set ("b4_gain", -6.0f); } },
    };

    constexpr int numBlocks = 14, changeBlock = 10, blockSize = 512;

    for (const auto& c : configurations)
    {
        const auto unchanged = render (c, numBlocks, changeBlock, {});

        for (const auto& change : changes)
        {
            SCOPED_TRACE (juce::String (c.name) + ", " + change.name);
            const auto changed = render (c, numBlocks, changeBlock, change.change);

            // Where the change is heard: the first window of 64 samples in which the
            // difference it makes reaches half of its level over the last two blocks.
            std::vector<double> difference (changed.size());
            for (size_t i = 0; i < changed.size(); ++i)
                difference[i] = (double) changed[i] - (double) unchanged[i];

            const auto rms = [&difference] (size_t start, size_t length)
            {
                double sum = 0.0;
                for (size_t i = start; i < start + length; ++i)
                    sum += difference[i] * difference[i];
                return std::sqrt (sum / (double) length);
            };

            const double settled = rms (difference.size() - 2 * blockSize, 2 * blockSize);
            ASSERT_GT (settled, 1.0e-3);

            int heardAt = -1;
            for (size_t start = 0; start + 64 <= difference.size() && heardAt < 0; ++start)
                if (rms (start, 64) >= 0.5 * settled)
                    heardAt = (int) start + 63;

            EXPECT_GE (heardAt, changeBlock * blockSize);
            EXPECT_LT (heardAt, (changeBlock + 1) * blockSize);
        }
    }
}
