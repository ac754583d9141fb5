/*
 * Exercises BandState's filter design and runtime behaviour directly, with no processor involved.
 * A helper writes a band's target settings and calls prepare; the tests then read its biquad
 * section coefficients or its magnitude and complex response, or run samples through
 * processChannel. Cuts are compared with a bilinear-transformed Butterworth formula, and the other
 * shapes with the levels that define them. Later tests drive gliding through smoothTowardsTargets
 * and redesignIfNeeded, check filter memory across a redesign, and check that a reader on another
 * thread sees only whole designs.
 */
#include <gtest/gtest.h>

#include "eq/BandState.h"
#include "eq/FilterDesign.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
    constexpr double pi = 3.141592653589793;

    // Type codes as written to BandState::type. Values outside 0 to 7 give an identity band.
    enum { bell, lowShelf, highShelf, lowCut, highCut, notch, bandPass, tilt };

    // Defaults to a 12 dB per octave slope and Q 0.707. prepare for two channels designs the band
    // from these targets.
    void setUp (BandState& band, double fs, int type, float freq, float gain = 0.0f,
                float q = 0.707f, int slope = 12)
    {
        band.type = type;
        band.frequency = freq;
        band.gainDb = gain;
        band.q = q;
        band.slopeDbPerOct = slope;
        band.prepare (fs, 2);
    }

    double dbAt (const BandState& band, double f)
    {
        return 20.0 * std::log10 (band.getMagnitudeAt (f));
    }

    // Gives the expected dB of an order-n Butterworth cut after the bilinear transform:
    // -10·log10(1 + r^(2n)), where r is the ratio of prewarped tangents, inverted for a low cut.
    // At f = fc, r = 1 and the result is -10·log10 2, about -3.01 dB.
    double butterworthDb (double f, double fc, double fs, int order, bool lowCut)
    {
        double ratio = std::tan (pi * f / fs) / std::tan (pi * fc / fs);
        if (lowCut)
            ratio = 1.0 / ratio;
        return -10.0 * std::log10 (1.0 + std::pow (ratio, 2.0 * order));
    }
}

TEST (FilterDesign, CutsFollowTheButterworthMagnitudeForEverySlope)
{
    const double fs = 48000.0;
    const float fc = 1000.0f;
    // The slope divided by 6 is the filter order, and the section count is half the order rounded
    // up. So 18 dB (order 3) needs 2 sections and 120 dB (order 20) needs 10.
    const struct { int slope, sections; } slopes[] = { { 6, 1 }, { 12, 1 }, { 18, 2 }, { 24, 2 },
                                                       { 48, 4 }, { 96, 8 }, { 120, 10 } };

    for (const auto& s : slopes)
    {
        for (int type : { lowCut, highCut })
        {
            BandState band;
            // Gain 5 and Q 3 are set here to show that cuts ignore both.
            setUp (band, fs, type, fc, 5.0f, 3.0f, s.slope);
            EXPECT_EQ (band.numSections, s.sections) << s.slope;

            for (double f : { 100.0, 400.0, 800.0, 1000.0, 1250.0, 2500.0, 10000.0 })
            {
                const double expected = butterworthDb (f, fc, fs, s.slope / 6, type == lowCut);
                // Points deeper than -250 dB are skipped. Elsewhere the tolerance is 1e-6 dB plus
                // 1e-7 of the expected value.
                if (expected < -250.0)
                    continue;
                EXPECT_NEAR (dbAt (band, f), expected, 1.0e-6 + 1.0e-7 * std::abs (expected))
                    << "slope " << s.slope << " type " << type << " f " << f;
            }
        }
    }
}

TEST (FilterDesign, EvenOrderSectionsHaveTheButterworthQs)
{
    const struct { int slope; std::vector<double> qs; } cases[] = {
        { 12, { 0.7071 } }, { 24, { 0.5412, 1.3066 } }, { 48, { 0.5098, 0.6013, 0.9000, 2.5629 } }
    };

    for (const auto& c : cases)
    {
        BandState band;
        setUp (band, 48000.0, lowCut, 1000.0f, 0.0f, 0.707f, c.slope);
        const double omega = 2.0 * pi * 1000.0 / 48000.0;

        for (size_t k = 0; k < c.qs.size(); ++k)
        {
            // For a normalised biquad of the alpha form, a2 = (1 - alpha) / (1 + alpha). This
            // recovers alpha, and then Q = sin(omega) / (2·alpha).
            const double a2 = band.sections[k].a2;
            const double alpha = (1.0 - a2) / (1.0 + a2);
            EXPECT_NEAR (std::sin (omega) / (2.0 * alpha), c.qs[k], 1.0e-4);
            EXPECT_NEAR (butterworthSectionQ ((int) k, c.slope / 6), c.qs[k], 1.0e-4);
        }
    }

    BandState eighteen;
    setUp (eighteen, 48000.0, highCut, 1000.0f, 0.0f, 0.707f, 18);
    // Order 3 starts with a first-order section, which has no second-order terms, followed by one
    // section of Q 1.
    EXPECT_EQ (eighteen.sections[0].a2, 0.0);
    EXPECT_EQ (eighteen.sections[0].b2, 0.0);
    const double alpha = (1.0 - eighteen.sections[1].a2) / (1.0 + eighteen.sections[1].a2);
    EXPECT_NEAR (std::sin (2.0 * pi * 1000.0 / 48000.0) / (2.0 * alpha), 1.0, 1.0e-9);
}

TEST (FilterDesign, ShapesReachTheirDefiningLevels)
{
    for (double fs : { 44100.0, 96000.0 })
        for (float f : { 60.0f, 1000.0f, 12000.0f })
            for (float g : { -18.0f, -3.0f, 6.0f, 24.0f })
                for (float q : { 0.3f, 1.0f, 8.0f })
                {
                    BandState b;
                    setUp (b, fs, bell, f, g, q);
                    // At its frequency, a bell reaches exactly its gain for every Q, while shelves
                    // reach half their gain.
                    EXPECT_NEAR (dbAt (b, f), g, 1.0e-9);

                    setUp (b, fs, lowShelf, f, g, q);
                    EXPECT_NEAR (dbAt (b, f), g / 2.0, 1.0e-9);

                    setUp (b, fs, highShelf, f, g, q);
                    EXPECT_NEAR (dbAt (b, f), g / 2.0, 1.0e-9);

                    setUp (b, fs, notch, f, g, q);
                    // A notch's magnitude at its centre is below 1e-6, and a band-pass peaks at
                    // exactly 0 dB.
                    EXPECT_LT (b.getMagnitudeAt (f), 1.0e-6);

                    setUp (b, fs, bandPass, f, g, q);
                    EXPECT_NEAR (dbAt (b, f), 0.0, 1.0e-9);
                }
}

TEST (FilterDesign, TiltShelfTiltsAroundItsFrequencyAndIgnoresQ)
{
    for (float g : { -12.0f, 6.0f, 18.0f })
    {
        BandState a, b;
        setUp (a, 96000.0, tilt, 1000.0f, g, 0.2f);
        setUp (b, 96000.0, tilt, 1000.0f, g, 9.0f);
        EXPECT_EQ (a.numSections, 2);
        // The tilt reads -g/2 far below 1 kHz, +g/2 far above it and 0 at the pivot; 96 kHz lets
        // 40 kHz sit well inside the band. Identical responses at Q 0.2 and Q 9 show that Q is
        // ignored.
        EXPECT_NEAR (dbAt (a, 5.0), -g / 2.0, 0.01);
        EXPECT_NEAR (dbAt (a, 40000.0), g / 2.0, 0.01);
        EXPECT_NEAR (dbAt (a, 1000.0), 0.0, 1.0e-9);
        EXPECT_EQ (a.getComplexResponseAt (300.0), b.getComplexResponseAt (300.0));
    }
}

TEST (FilterDesign, GainIndependentShapesAndNeutralSettings)
{
    for (int type : { notch, bandPass, lowCut, highCut })
    {
        BandState a, b;
        setUp (a, 48000.0, type, 500.0f, -12.0f);
        setUp (b, 48000.0, type, 500.0f, 12.0f);
        // Gains of -12 and +12 must give identical responses for these types.
        EXPECT_EQ (a.getComplexResponseAt (700.0), b.getComplexResponseAt (700.0));
    }

    BandState flat;
    setUp (flat, 48000.0, bell, 500.0f, 0.0f, 2.0f);
    // A zero-gain bell has a numerator equal to its denominator, which makes it an exact identity.
    EXPECT_EQ (flat.sections[0].b0, 1.0);
    EXPECT_EQ (flat.sections[0].b1, flat.sections[0].a1);
    EXPECT_EQ (flat.sections[0].b2, flat.sections[0].a2);

    BandState off;
    setUp (off, 48000.0, bell, 500.0f, 12.0f);
    off.enabled = false;
    // The disabled flag takes effect only once published, after which both the response and the
    // processing are identity.
    off.publishIfSettingsChanged();   // as the engine does every block
    EXPECT_EQ (off.getComplexResponseAt (500.0), std::complex<double> (1.0, 0.0));
    float samples[4] = { 1.0f, -0.5f, 0.25f, 0.0f };
    off.processChannel (samples, 4, 0);
    EXPECT_EQ (samples[0], 1.0f);
    EXPECT_EQ (samples[1], -0.5f);
}

TEST (FilterDesign, TypesOutsideTheRangeGiveOneIdentitySection)
{
    for (int type : { -1, 8, 42 })
    {
        BandState band;
        setUp (band, 48000.0, type, 500.0f, 12.0f);
        // Every out-of-range type yields one pass-through section with unit response.
        EXPECT_EQ (band.numSections, 1);
        EXPECT_EQ (band.sections[0].b0, 1.0);
        EXPECT_EQ (band.sections[0].a1, 0.0);
        EXPECT_EQ (band.getComplexResponseAt (500.0), std::complex<double> (1.0, 0.0));
    }
}

TEST (FilterDesign, CornerIsClampedToTenHertzAndBelowNyquist)
{
    // At 32 kHz, a 20 kHz target is designed at 15680 Hz (0.49 × 32 kHz), while at 44.1 kHz it is
    // kept. Targets of 5 Hz and 0 Hz both become 10 Hz.
    const struct { double fs; float target, designed; } cases[] = {
        { 32000.0, 20000.0f, 15680.0f }, { 44100.0, 20000.0f, 20000.0f },
        { 48000.0, 5.0f, 10.0f }, { 48000.0, 0.0f, 10.0f },
    };

    for (const auto& c : cases)
    {
        BandState band;
        setUp (band, c.fs, highCut, c.target, 0.0f, 0.707f, 12);
        // The -3 dB point (magnitude sqrt 0.5) marks a 12 dB Butterworth corner, so it shows where
        // the design actually landed.
        EXPECT_NEAR (band.getMagnitudeAt (c.designed), std::sqrt (0.5), 1.0e-9) << c.fs << " " << c.target;
    }
}

TEST (FilterDesign, GlideCoversTheExpectedFractionPerBlockThenSnaps)
{
    BandState band;
    setUp (band, 48000.0, bell, 100.0f, 6.0f);
    band.frequency = 1000.0f;
    band.smoothTowardsTargets (512);

    // One 512-sample block covers the fraction 1 - exp(-512/576), about 0.589, of the remaining
    // log distance.
    const double a = 1.0 - std::exp (-512.0 / 576.0);
    EXPECT_NEAR (a, 0.589, 5.0e-4);
    // From 100 to 1000 Hz the log distance is log 10, so log(f/100)/log 10 is the fraction already
    // covered.
    EXPECT_NEAR (std::log (band.smoothedFrequency / 100.0) / std::log (10.0), a, 1.0e-6);
    EXPECT_TRUE (band.needsRedesign);

    // Each step checks snapping: the glide lands exactly on the target only once less than 1e-4 of
    // log distance remains, within at most 100 steps.
    for (int step = 0; step < 100 && band.smoothedFrequency != band.frequency; ++step)
    {
        const double remaining = std::abs (std::log ((double) band.frequency) - std::log ((double) band.smoothedFrequency));
        band.redesignIfNeeded();
        band.smoothTowardsTargets (512);

        if (band.smoothedFrequency == band.frequency)
            EXPECT_LT (remaining, 1.0e-4);
        else
            EXPECT_GE (remaining, 1.0e-4);
    }

    EXPECT_EQ (band.smoothedFrequency, 1000.0f);
    // Snapping still leaves one redesign pending. After that redesign, the next smoothing call
    // clears the flag, and a zero-length call keeps it clear.
    EXPECT_TRUE (band.needsRedesign);
    band.redesignIfNeeded();
    band.smoothTowardsTargets (512);
    EXPECT_FALSE (band.needsRedesign);
    band.smoothTowardsTargets (0);
    EXPECT_FALSE (band.needsRedesign);

    // Halfway from 1 to 1.0009 returns the target exactly, while halfway from 1 to 3 gives 2. Log
    // interpolation between zeros returns 0.
    EXPECT_EQ (interpolateLinear (0.5, 1.0, 1.0009), 1.0009);
    EXPECT_DOUBLE_EQ (interpolateLinear (0.5, 1.0, 3.0), 2.0);
    EXPECT_EQ (interpolateLog (0.5, 0.0, 0.0), 0.0);
}

TEST (FilterDesign, RedesignKeepsFilterMemoryAndPrepareClearsIt)
{
    BandState band;
    setUp (band, 48000.0, lowCut, 300.0f, 0.0f, 0.707f, 48);

    float block[256];
    for (int i = 0; i < 256; ++i)
        block[i] = std::sin (0.05f * (float) i);
    band.processChannel (block, 256, 1);

    // This is section 2's channel-1 state after filtering. The redesign below must keep it
    // unchanged.
    const double z1 = band.sections[2].z1[1], z2 = band.sections[2].z2[1];
    ASSERT_NE (z1, 0.0);

    band.frequency = 800.0f;
    band.smoothTowardsTargets (256);
    band.redesignIfNeeded();
    EXPECT_EQ (band.sections[2].z1[1], z1);
    EXPECT_EQ (band.sections[2].z2[1], z2);

    // prepare clears the filter state and moves the smoothed frequency straight to the target,
    // leaving no redesign pending.
    band.prepare (48000.0, 2);
    EXPECT_EQ (band.sections[2].z1[1], 0.0);
    EXPECT_EQ (band.smoothedFrequency, 800.0f);
    EXPECT_FALSE (band.needsRedesign);
}

TEST (FilterDesign, ReadersOnOtherThreadsSeeWholeDesigns)
{
    BandState band;
    setUp (band, 48000.0, bell, 1000.0f, 12.0f, 1.0f);
    // first and second are the two whole designs the writer will alternate between.
    const auto first = band.getComplexResponseAt (1500.0);
    band.frequency = 2000.0f;
    band.gainDb = -12.0f;
    band.prepare (48000.0, 2);
    const auto second = band.getComplexResponseAt (1500.0);

    std::atomic<bool> done { false }, readerStarted { false };
    std::thread writer ([&]
    {
        while (! readerStarted.load())
            std::this_thread::yield();
        for (int i = 0; i < 20000; ++i)
        {
            // Odd i rebuilds the first design (1000 Hz, +12 dB) and even i rebuilds the second
            // (2000 Hz, -12 dB).
            band.smoothedFrequency = (i & 1) ? 1000.0f : 2000.0f;
            band.smoothedGainDb = (i & 1) ? 12.0f : -12.0f;
            band.design();
        }
        done = true;
    });

    int mismatches = 0, reads = 0;
    // The writer waits for this flag so that its redesign loop overlaps the reads.
    readerStarted = true;
    while (! done.load())
    {
        const auto h = band.getComplexResponseAt (1500.0);
        // A response matching neither design would come from a mix of two designs' coefficients.
        mismatches += (h != first && h != second) ? 1 : 0;
        ++reads;
    }
    writer.join();

    EXPECT_GT (reads, 0);
    EXPECT_EQ (mismatches, 0);
}
