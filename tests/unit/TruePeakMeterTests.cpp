#include <gtest/gtest.h>

#include "analysis/TruePeakMeter.h"
#include "AllocationCounter.h"
#include "CpuPathTestSupport.h"

#include <cmath>

namespace
{
    constexpr double pi = 3.14159265358979323846;

    // A sine of fs / divisor whose samples fall at the given phase offset from its
    // peaks, scaled so that the highest sample is samplePeakDb.
    // The first fadeIn samples rise along a raised cosine, so that the up-sampler's
    // ringing on a sudden onset does not count.
    juce::AudioBuffer<float> makeSine (int channels, int numSamples, int divisor, double phaseDegrees, double samplePeakDb,
                                       int fadeIn = 0)
    {
        const auto phase = phaseDegrees * pi / 180.0;
        double highestSample = 0.0;

        for (int i = 0; i < divisor; ++i)
            highestSample = std::max (highestSample, std::abs (std::sin (2.0 * pi * i / divisor + phase)));

        const auto amplitude = std::pow (10.0, samplePeakDb / 20.0) / highestSample;
        juce::AudioBuffer<float> buffer (channels, numSamples);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, (float) (amplitude * std::sin (2.0 * pi * i / divisor + phase)
                                                 * (i < fadeIn ? 0.5 - 0.5 * std::cos (pi * i / fadeIn) : 1.0)));

        return buffer;
    }

    struct TruePeakCase
    {
        int divisor;
        double phaseDegrees, samplePeakDb, expectedDbTP;
    };
}

// EBU Tech 3341 true-peak cases built from their definitions, at three rates: the
// true peak lies 1 / sin(phase) above the highest sample. Tolerance +0.2 / -0.4 dB.
TEST (TruePeakMeter, ReadsInterSamplePeaksOfTheStandardCases)
{
    const TruePeakCase cases[] {
        { 4, 0.0, -6.0, -6.0 },
        { 4, 45.0, -6.0, -6.0 + 20.0 * std::log10 (std::sqrt (2.0)) },
        { 6, 60.0, -6.0, -6.0 - 20.0 * std::log10 (std::sin (pi / 3.0)) },
        { 8, 67.5, -6.0, -6.0 - 20.0 * std::log10 (std::sin (3.0 * pi / 8.0)) },
        { 4, 45.0, -3.0, 0.0 },
    };

    for (const auto fs : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto& tc : cases)
        {
            SCOPED_TRACE (testing::Message() << fs << " Hz, fs/" << tc.divisor << " at " << tc.phaseDegrees << " deg");
            TruePeakMeter meter;
            meter.prepare (fs, 2, 512);

            // One long buffer, measured in prepared-size pieces.
            meter.process (makeSine (2, 9600, tc.divisor, tc.phaseDegrees, tc.samplePeakDb, 2400));

            EXPECT_LE (meter.heldPeakDb.load(), tc.expectedDbTP + 0.2);
            EXPECT_GE (meter.heldPeakDb.load(), tc.expectedDbTP - 0.4);
            EXPECT_NEAR (meter.blockPeakDb.load(), meter.heldPeakDb.load(), 0.05);
            EXPECT_NEAR (meter.heldPeakLinear.load(), std::pow (10.0, meter.heldPeakDb.load() / 20.0), 1.0e-4);
        }
    }
}

TEST (TruePeakMeter, QuarterRateSineAt45DegreesReadsPlus3)
{
    // Amplitude sqrt 2: every sample is +-1.0, the peaks in between reach +3 dBTP.
    TruePeakMeter meter;
    meter.prepare (48000.0, 2, 256);
    auto buffer = makeSine (2, 4096, 4, 45.0, 0.0, 1024);
    EXPECT_EQ (buffer.getMagnitude (2048, 2048), 1.0f);
    meter.process (buffer);

    EXPECT_NEAR (meter.heldPeakDb.load(), 3.01, 0.1);
}

TEST (TruePeakMeter, HoldsUntilResetAndStartsAfresh)
{
    TruePeakMeter meter;
    EXPECT_FALSE (meter.isPrepared());
    meter.prepare (48000.0, 2, 16);
    EXPECT_TRUE (meter.isPrepared());
    EXPECT_EQ (meter.getMaxBlockSize(), 32);

    // Blocks longer than the prepared size are measured in pieces.
    meter.process (makeSine (2, 2000, 4, 45.0, -6.0, 500));
    EXPECT_NEAR (meter.heldPeakDb.load(), -3.0, 0.1);

    // The abrupt end rings a little (within the tolerance); after that silence changes nothing.
    juce::AudioBuffer<float> silence (2, 1000);
    silence.clear();
    meter.process (silence);
    const auto held = meter.heldPeakDb.load();
    EXPECT_NEAR (held, -3.0, 0.2);

    for (int b = 0; b < 5; ++b)
        meter.process (silence);

    EXPECT_EQ (meter.heldPeakDb.load(), held);
    EXPECT_EQ (meter.blockPeakDb.load(), -120.0f);

    // The click's reset shows at once and clears the up-sampler before the next block.
    meter.reset();
    EXPECT_EQ (meter.heldPeakDb.load(), -120.0f);
    EXPECT_EQ (meter.heldPeakLinear.load(), 0.0f);
    meter.process (makeSine (2, 2000, 4, 0.0, -20.0, 500));
    EXPECT_NEAR (meter.heldPeakDb.load(), -20.0, 0.1);
}

TEST (TruePeakMeter, MeasuresOnlyTheFirstChannelsAndSkipsNaN)
{
    TruePeakMeter meter;
    meter.prepare (48000.0, 1, 512);

    auto buffer = makeSine (3, 512, 4, 0.0, -12.0, 128);
    buffer.applyGain (1, 0, 512, 8.0f);   // +18 dB in channels the meter does not measure
    buffer.applyGain (2, 0, 512, 8.0f);
    buffer.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());

    for (int b = 0; b < 4; ++b)
        meter.process (buffer);

    // The NaN spreads through the up-sampler's filter but never wins the comparison.
    EXPECT_LE (meter.heldPeakDb.load(), -11.8f);
    EXPECT_GE (meter.heldPeakDb.load(), -12.4f);

    meter.prepare (48000.0, 20, 512);
    EXPECT_EQ (meter.getNumChannels(), TruePeakMeter::maxChannels);
}

TEST (TruePeakMeter, ProcessAndResetNeverAllocate)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "the sanitiser owns malloc in this build";

    TruePeakMeter meter;
    meter.prepare (48000.0, 2, 256);
    const auto buffer = makeSine (2, 1000, 6, 60.0, -6.0);   // longer than the prepared blocks
    ScopedAllocationCount allocations;

    for (int b = 0; b < 20; ++b)
    {
        if (b == 10)
            meter.reset();

        meter.process (buffer);
    }

    EXPECT_EQ (allocations.count(), 0);
}

// Every instruction-set path reads the portable path's peaks, block by block, over
// blocks of random length (the eight-output steps and their tails). The wide paths
// contract the interpolation's multiply-adds into FMA, so they agree to rounding: a
// peak within 1e-6 of the portable one, relative.
TEST (TruePeakMeter, EveryPathReadsThePortablePeaks)
{
    juce::AudioBuffer<float> noise (2, 20000);
    juce::Random random (29);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (c, i, random.nextFloat() - 0.5f);

    std::vector<std::vector<float>> peaks;

    for (const auto path : CpuPathTestSupport::availablePaths())
    {
        const CpuPathTestSupport::ScopedCeiling ceiling (path);
        TruePeakMeter meter;
        meter.prepare (48000.0, 2, 512);
        juce::Random lengths (7);
        std::vector<float> blockPeaks;

        for (int start = 0; start < noise.getNumSamples();)
        {
            const auto length = juce::jmin (noise.getNumSamples() - start, 1 + lengths.nextInt (700));
            meter.process (juce::AudioBuffer<float> (noise.getArrayOfWritePointers(), 2, start, length));
            blockPeaks.push_back (std::pow (10.0f, meter.blockPeakDb.load() / 20.0f));
            start += length;
        }

        peaks.push_back (blockPeaks);
        EXPECT_LT (CpuPathTestSupport::relativeDifference (peaks.back(), peaks.front()), 1.0e-6f) << CpuPath::name (path);
    }
}
