/*
 * Tests the spectrum analyser through its public use: pushSamples feeds it audio, and readFrame
 * copies out the smoothed and peak-hold levels in dB for each bin together with the frame counter.
 * makeBinSine builds tones that fall exactly on a bin, so levels can be checked against the
 * window's known gains, and read captures one snapshot as a Frame. The tests cover the absolute
 * level, the silence floor, the rise and fall of smoothing and peak hold, frame timing across
 * blocks, freezing, channel handling, allocation, and agreement between CPU paths.
 */
#include <gtest/gtest.h>

#include "analysis/SpectrumAnalyser.h"
#include "AllocationCounter.h"
#include "CpuPathTestSupport.h"

#include <cmath>
#include <vector>

namespace
{
    constexpr double twoPi = 6.283185307179586476925;
    // One frame is produced per 1024 pushed samples, as the frame-count test checks against pushed
    // / hop.
    constexpr int hop = 1024;

    // A full-scale sine exactly on the centre of a bin, continuing from sample 'start'.
    juce::AudioBuffer<float> makeBinSine (int channels, int numSamples, int bin, int64_t start = 0)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, (float) std::sin (twoPi * bin * (double) ((start + i) % SpectrumAnalyser::fftSize) / SpectrumAnalyser::fftSize));

        return buffer;
    }

    struct Frame
    {
        std::vector<float> smoothed = std::vector<float> (SpectrumAnalyser::numBins);
        std::vector<float> peak = std::vector<float> (SpectrumAnalyser::numBins);
        int counter = 0;
    };

    Frame read (const SpectrumAnalyser& analyser)
    {
        Frame f;
        // Both vectors are already sized to numBins; readFrame fills them and returns the frame
        // counter.
        f.counter = analyser.readFrame (f.smoothed.data(), f.peak.data());
        return f;
    }
}

TEST (SpectrumAnalyser, FullScaleSineOnABinReadsMinus6dB)
{
    SpectrumAnalyser analyser;
    analyser.prepare (48000.0);
    EXPECT_EQ (analyser.getSampleRate(), 48000.0);

    constexpr int bin = 100;   // 1171.9 Hz at 48 kHz
    analyser.pushSamples (makeBinSine (2, 40 * hop, bin));
    const auto f = read (analyser);

    // A full-scale sine under a Hann window reads half its amplitude at its own bin, 20 ·
    // log10(0.5) ≈ -6.02 dB, and a quarter, -12.04 dB, at each neighbour.
    EXPECT_NEAR (f.smoothed[bin], -6.02f, 0.02f);
    EXPECT_NEAR (f.smoothed[bin - 1], -12.04f, 0.05f);   // the Hann window's main lobe, half amplitude
    EXPECT_NEAR (f.smoothed[bin + 1], -12.04f, 0.05f);
    // Ten bins away is far outside the main lobe, so the level there falls below -60 dB.
    EXPECT_LT (f.smoothed[bin + 10], -60.0f);
    EXPECT_NEAR (f.peak[bin], f.smoothed[bin], 0.01f);
}

TEST (SpectrumAnalyser, SilenceReadsTheFloorEverywhere)
{
    SpectrumAnalyser analyser;
    analyser.prepare (44100.0);
    juce::AudioBuffer<float> silence (2, 8 * hop);
    silence.clear();
    analyser.pushSamples (silence);

    const auto f = read (analyser);

    for (int k = 0; k < SpectrumAnalyser::numBins; ++k)
    {
        // Silence is held at a floor of exactly -120 dB, which is why exact equality is used here
        // instead of a tolerance.
        ASSERT_EQ (f.smoothed[(size_t) k], -120.0f) << k;
        ASSERT_EQ (f.peak[(size_t) k], -120.0f) << k;
    }
}

TEST (SpectrumAnalyser, RisesByHalfAndFallsByAFifthPerFrame)
{
    SpectrumAnalyser analyser;
    analyser.prepare (48000.0);
    constexpr int bin = 200;
    std::vector<Frame> frames;

    // 8 frames of the sine after silence, then 12 frames of silence.
    for (int n = 0; n < 20; ++n)
    {
        // Starting each block at n · hop keeps the sine continuous, and each block of one hop must
        // add exactly one frame.
        auto block = makeBinSine (1, hop, bin, (int64_t) n * hop);

        if (n >= 8)
            block.clear();

        analyser.pushSamples (block);
        frames.push_back (read (analyser));
        ASSERT_EQ (frames.back().counter, frames.front().counter + n);
    }

    // From the fourth frame on each window holds only the new signal, so each frame
    // covers a fixed share of the remaining distance: 52.5 % up, 21 % down.
    auto s = [&] (int n) { return (double) frames[(size_t) n].smoothed[bin]; };
    auto p = [&] (int n) { return (double) frames[(size_t) n].peak[bin]; };

    // If each frame closes a fixed fraction a of the gap, each step is 1 - a times the one before:
    // rising at 52.5 %, a 10 dB step is followed by one of 4.75 dB.
    for (int n = 4; n < 7; ++n)
        EXPECT_NEAR ((s (n + 1) - s (n)) / (s (n) - s (n - 1)), 1.0 - 0.525, 1.0e-3);

    for (int n = 12; n < 19; ++n)
    {
        EXPECT_NEAR ((s (n + 1) - s (n)) / (s (n) - s (n - 1)), 1.0 - 0.21, 1.0e-3);
        // The peak falls by 4 % of its distance to the new smoothed level each frame.
        EXPECT_NEAR (p (n + 1), p (n) - 0.04 * (p (n) - s (n + 1)), 1.0e-3);   // the peak hold lags
    }

    // After eight silent frames the slow peak fall leaves the peak more than 10 dB above the
    // smoothed level.
    EXPECT_GT (p (19), s (19) + 10.0);
}

TEST (SpectrumAnalyser, FramesFollowTheSampleCountAcrossBlocks)
{
    SpectrumAnalyser analyser;
    analyser.prepare (48000.0);
    // Only the difference from the starting counter is checked, so its initial value does not
    // matter.
    const auto start = analyser.frameCounter.load();
    int pushed = 0;

    for (const auto size : { 100, 333, 1, 2000, 590, 4096 })
    {
        juce::AudioBuffer<float> block (2, size);
        block.clear();
        analyser.pushSamples (block);
        pushed += size;
        // Leftover samples carry over between blocks: after 100 + 333 + 1 = 434 samples no frame
        // exists, after 2434 two frames, and after 7120 six (7120 / 1024 ≈ 6.95).
        EXPECT_EQ (analyser.frameCounter.load() - start, pushed / hop);
    }
}

TEST (SpectrumAnalyser, FreezeStopsFramesAndSpectra)
{
    SpectrumAnalyser analyser;
    analyser.prepare (48000.0);
    analyser.pushSamples (makeBinSine (2, 6 * hop, 50));
    const auto before = read (analyser);

    analyser.frozen = true;
    juce::AudioBuffer<float> silence (2, 10 * hop);
    silence.clear();
    analyser.pushSamples (silence);

    // While frozen, neither the counter nor the stored spectra move, so ten hops of silence leave
    // every value bit-identical.
    const auto during = read (analyser);
    EXPECT_EQ (during.counter, before.counter);
    EXPECT_EQ (during.smoothed, before.smoothed);
    EXPECT_EQ (during.peak, before.peak);

    analyser.frozen = false;
    analyser.pushSamples (silence);
    // After unfreezing, the same ten hops add exactly ten frames, so frames passed while frozen
    // are not added later.
    EXPECT_EQ (read (analyser).counter, before.counter + 10);
}

TEST (SpectrumAnalyser, MonoAndStereoOfTheSameContentAgree)
{
    SpectrumAnalyser mono, stereo;
    mono.prepare (48000.0);
    stereo.prepare (48000.0);
    // 5 · hop + 17 samples leaves part of a hop over; two identical stereo channels must match
    // mono bit for bit.
    mono.pushSamples (makeBinSine (1, 5 * hop + 17, 321));
    stereo.pushSamples (makeBinSine (2, 5 * hop + 17, 321));

    const auto a = read (mono), b = read (stereo);
    EXPECT_EQ (a.smoothed, b.smoothed);
    EXPECT_EQ (a.peak, b.peak);
}

TEST (SpectrumAnalyser, FramesAndReadsNeverAllocate)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "the sanitiser owns malloc in this build";

    SpectrumAnalyser analyser;
    analyser.prepare (48000.0);
    const auto buffer = makeBinSine (2, 10 * hop, 77);
    Frame f;
    // Counting starts here, so the allocations made by prepare, by the test signal and by the
    // Frame vectors stay outside the count.
    ScopedAllocationCount allocations;
    analyser.pushSamples (buffer);
    analyser.readFrame (f.smoothed.data(), f.peak.data());
    analyser.reset();
    EXPECT_EQ (allocations.count(), 0);
}

// Every instruction-set path reads the portable path's levels. The wide paths contract
// the power sum and the logarithm's series into FMA, so they agree to rounding: within
// 1e-4 dB, bin by bin, through the smoothing of 30 frames.
TEST (SpectrumAnalyser, EveryPathReadsThePortableLevels)
{
    juce::AudioBuffer<float> noise (2, 30 * hop);
    juce::Random random (29);

    for (int i = 0; i < noise.getNumSamples(); ++i)
    {
        // Noise under a sine: levels over the whole range, down to the floor's edge.
        const auto sine = (float) std::sin (twoPi * 0.01 * i);
        noise.setSample (0, i, sine + 1.0e-4f * (random.nextFloat() - 0.5f));
        noise.setSample (1, i, noise.getSample (0, i));
    }

    std::vector<Frame> frames;

    for (const auto path : CpuPathTestSupport::availablePaths())
    {
        // The ceiling is set before the analyser exists and lasts until the end of this iteration.
        const CpuPathTestSupport::ScopedCeiling ceiling (path);
        SpectrumAnalyser analyser;
        analyser.prepare (48000.0);
        analyser.pushSamples (noise);
        frames.push_back (read (analyser));

        for (int k = 0; k < SpectrumAnalyser::numBins; ++k)
        {
            // The first available path's frame is the reference that every later path is held to;
            // the first path is therefore compared with itself.
            ASSERT_NEAR (frames.back().smoothed[(size_t) k], frames.front().smoothed[(size_t) k], 1.0e-4f) << CpuPath::name (path) << ", bin " << k;
            ASSERT_NEAR (frames.back().peak[(size_t) k], frames.front().peak[(size_t) k], 1.0e-4f) << CpuPath::name (path) << ", bin " << k;
        }
    }
}
