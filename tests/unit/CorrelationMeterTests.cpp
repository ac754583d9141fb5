/*
 * Feeds CorrelationMeter seeded Gaussian noise or sines at 48 kHz and reads its atomic outputs:
 * correlation, its absolute value, width in percent and each channel's level in dB. The cases
 * cover known stereo mixes and channel power. They also cover a mono buffer, the correlation
 * freezing on quiet input, reset, and process not allocating.
 */
#include <gtest/gtest.h>

#include "analysis/CorrelationMeter.h"
#include "AllocationCounter.h"

#include <cmath>
#include <random>

namespace
{
    // One second of stereo at 48 kHz: left a noise, right gainR times it plus
    // independentR times an independent noise.
    juce::AudioBuffer<float> makeStereo (float gainL, float gainR, float independentR, unsigned seed = 3)
    {
        std::mt19937 rng (seed);
        std::normal_distribution<float> noise (0.0f, 0.25f);
        juce::AudioBuffer<float> buffer (2, 48000);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // a reaches both channels and b only the right. With independentR zero, the right
            // channel is an exact scaled copy of the left.
            const auto a = noise (rng), b = noise (rng);
            buffer.setSample (0, i, gainL * a);
            buffer.setSample (1, i, gainR * a + independentR * b);
        }

        return buffer;
    }

    struct CorrelationCase
    {
        const char* name;
        float gainL, gainR, independentR;
        float correlation, width, tolerance;
    };
}

TEST (CorrelationMeter, ReadsCorrelationAndWidth)
{
    // Every expected width fits 200 × side / (mid + side) power. Inverted has no mid, giving 200.
    // One silent or independent channel gives equal mid and side, giving 100. Identical has no
    // side, giving 0.
    const CorrelationCase cases[] {
        { "identical", 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0e-4f },
        { "inverted", 1.0f, -1.0f, 0.0f, -1.0f, 200.0f, 1.0e-4f },
        { "left only", 1.0f, 0.0f, 0.0f, 0.0f, 100.0f, 1.0e-4f },
        { "right only", 0.0f, 0.0f, 1.0f, 0.0f, 100.0f, 1.0e-4f },
        { "independent", 1.0f, 0.0f, 1.0f, 0.0f, 100.0f, 0.1f },
        // R = L + an independent noise of equal power: r = 1 / sqrt 2; mid 5/4, side 1/4 of that power
        { "half shared", 1.0f, 1.0f, 1.0f, 0.7071f, 200.0f / 6.0f, 0.06f },
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.name);
        CorrelationMeter meter;
        meter.prepare (48000.0);
        meter.process (makeStereo (tc.gainL, tc.gainR, tc.independentR));

        EXPECT_NEAR (meter.correlation.load(), tc.correlation, tc.tolerance);
        EXPECT_NEAR (meter.absCorrelation.load(), std::abs (tc.correlation), tc.tolerance);
        // The tolerance is scaled by 100 because width is in percent while the tolerance is set on
        // the correlation's scale.
        EXPECT_NEAR (meter.widthPercent.load(), tc.width, 100.0f * tc.tolerance);
    }
}

TEST (CorrelationMeter, LevelsFollowEachChannelsPower)
{
    CorrelationMeter meter;
    meter.prepare (48000.0);
    juce::AudioBuffer<float> buffer (2, 48000);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto x = (float) std::sin (2.0 * 3.141592653589793 * 1000.0 * i / 48000.0);
        buffer.setSample (0, i, x);          // power 0.5: -3.01 dB
        buffer.setSample (1, i, 0.1f * x);   // -23.01 dB
    }

    meter.process (buffer);
    EXPECT_NEAR (meter.leftLevelDb.load(), -3.01, 0.05);
    EXPECT_NEAR (meter.rightLevelDb.load(), -23.01, 0.05);
}

TEST (CorrelationMeter, MonoBufferReadsAsMono)
{
    CorrelationMeter meter;
    meter.prepare (48000.0);
    meter.process (makeStereo (1.0f, -1.0f, 0.0f));
    // The left level is saved from the stereo block. The all-zero mono block must leave it
    // unchanged, while correlation and width read exactly as mono: 1 and 0.
    const auto left = meter.leftLevelDb.load();

    juce::AudioBuffer<float> mono (1, 4800);
    mono.clear();
    meter.process (mono);

    EXPECT_EQ (meter.correlation.load(), 1.0f);
    EXPECT_EQ (meter.absCorrelation.load(), 1.0f);
    EXPECT_EQ (meter.widthPercent.load(), 0.0f);
    EXPECT_EQ (meter.leftLevelDb.load(), left);
}

TEST (CorrelationMeter, CorrelationFreezesBelowMinus70dB)
{
    CorrelationMeter meter;
    meter.prepare (48000.0);
    meter.process (makeStereo (1.0f, -1.0f, 0.0f));
    ASSERT_NEAR (meter.correlation.load(), -1.0f, 1.0e-4f);

    // Identical channels at about -80 dB: once the levels have fallen below -70 dB the
    // correlation stands still (unfrozen it would reach +1), while width and levels move on.
    for (int s = 0; s < 3; ++s)
        meter.process (makeStereo (4.0e-4f, 4.0e-4f, 0.0f, 10u + (unsigned) s));

    const auto frozen = meter.correlation.load();
    // The reading is still near the -1 left by the inverted input, so it froze before the averages
    // could move towards +1.
    EXPECT_LT (frozen, -0.9f);
    meter.process (makeStereo (4.0e-4f, 4.0e-4f, 0.0f, 20u));

    EXPECT_LT (meter.leftLevelDb.load(), -75.0f);
    EXPECT_EQ (meter.correlation.load(), frozen);
    // frozen is negative, so its absolute value is -frozen, and the comparison is exact.
    EXPECT_EQ (meter.absCorrelation.load(), -frozen);
    EXPECT_NEAR (meter.widthPercent.load(), 0.0f, 0.5f);

    // reset restarts the averages and reads as mono until the next block.
    meter.reset();
    EXPECT_EQ (meter.correlation.load(), 1.0f);
    EXPECT_EQ (meter.widthPercent.load(), 0.0f);
}

TEST (CorrelationMeter, ProcessNeverAllocates)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "the sanitiser owns malloc in this build";

    CorrelationMeter meter;
    meter.prepare (48000.0);
    const auto buffer = makeStereo (1.0f, 0.5f, 0.5f);
    // The scope covers process, reset and a second process, so none of the three may allocate.
    ScopedAllocationCount allocations;
    meter.process (buffer);
    meter.reset();
    meter.process (buffer);
    EXPECT_EQ (allocations.count(), 0);
}
