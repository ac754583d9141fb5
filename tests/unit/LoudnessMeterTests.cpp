/*
 * Tests LoudnessMeter against fixed K-weighting coefficients, against EBU Tech 3341 and 3342 tone
 * cases, and against libebur128 fed the same frames. feedTone builds a phase-continuous 1 kHz sine
 * from level segments and feeds it in buffers that never cross a 100 ms boundary. At each boundary
 * it reads the meter's atomic momentary and short-term values, and the reference's. Other tests
 * check the silence floor of -120, which channels are measured, the 100 ms block size, what reset
 * and prepare clear, gating of a silent intro, an hour-long run, and that process and reset
 * allocate nothing.
 */
#include <gtest/gtest.h>

#include "analysis/LoudnessMeter.h"
#include "AllocationCounter.h"

#include <ebur128.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace
{
    constexpr double twoPi = 6.283185307179586476925;

    // libebur128 fed with the same frames, as an independent reference.
    class ReferenceMeter
    {
    public:
        // The rate is cast to an integer, which holds for every rate used here; all four measuring
        // modes are enabled so that every reading below can be queried.
        ReferenceMeter (int channels, double sampleRate)
            : state (ebur128_init ((unsigned int) channels, (unsigned long) sampleRate,
                                   EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA))
        {
            // Every channel with weight 1, as the meter measures them.
            for (int c = 0; c < channels; ++c)
                ebur128_set_channel (state, (unsigned int) c, EBUR128_LEFT);
        }

        ~ReferenceMeter() { ebur128_destroy (&state); }

        // Interleaves the first numChannels channels into a reusable vector, frame by frame; with
        // 2 channels, sample 3 of channel 1 lands at index 7.
        void add (const juce::AudioBuffer<float>& buffer, int numChannels)
        {
            const auto n = buffer.getNumSamples();
            interleaved.resize ((size_t) (n * numChannels));

            for (int c = 0; c < numChannels; ++c)
            {
                const auto* in = buffer.getReadPointer (c);

                for (int i = 0; i < n; ++i)
                    interleaved[(size_t) (i * numChannels + c)] = in[i];
            }

            ebur128_add_frames_float (state, interleaved.data(), (size_t) n);
        }

        // Each reading comes from the library's own windows; the status codes are ignored.
        double momentary() { double v; ebur128_loudness_momentary (state, &v); return v; }
        double shortTerm() { double v; ebur128_loudness_shortterm (state, &v); return v; }
        double integrated() { double v; ebur128_loudness_global (state, &v); return v; }
        double range() { double v; ebur128_loudness_range (state, &v); return v; }

    private:
        ebur128_state* state;
        std::vector<float> interleaved;
    };

    // A stretch of a stereo 1 kHz sine at a peak level in dBFS.
    struct Segment
    {
        double levelDb;
        double seconds;
    };

    struct Reading
    {
        double seconds, momentary, shortTerm;
    };

    // Feeds a phase-continuous 1 kHz sine following the segments to the meter (and the
    // reference when given) in 512-sample buffers; reports the readings at every
    // 100 ms boundary.
    void feedTone (LoudnessMeter& meter, ReferenceMeter* reference, double fs, int channels,
                   const std::vector<Segment>& segments,
                   const std::function<void (const Reading& ours, const Reading& theirs)>& onBlock = {})
    {
        // One 100 ms block in samples: 4410 at 44.1 kHz, 4800 at 48 kHz, 9600 at 96 kHz; separate
        // from the 512-sample buffers.
        const auto blockSize = (int) std::lround (fs * 0.1);
        // Holds cumulative ends: segments of 10 s and 60 s at 48 kHz end at 480000 and 3360000,
        // with gains of about 0.0158 for -36 dB and 0.0708 for -23 dB.
        std::vector<std::pair<int64_t, float>> ends;   // (end sample, gain) per segment
        int64_t total = 0;

        for (const auto& s : segments)
            ends.push_back ({ total += std::llround (s.seconds * fs), (float) std::pow (10.0, s.levelDb / 20.0) });

        // 10 ms hold a whole number of 1 kHz periods at every rate used here.
        std::vector<float> period ((size_t) std::lround (fs / 100.0));

        // 441, 480 or 960 samples hold exactly ten periods, so indexing by absolute sample modulo
        // the table keeps the phase continuous across buffers and segments.
        for (size_t i = 0; i < period.size(); ++i)
            period[i] = (float) std::sin (twoPi * 1000.0 * (double) i / fs);

        // Allocated once at the largest size; setSize with avoidReallocating only shrinks or
        // regrows within that storage.
        juce::AudioBuffer<float> buffer (channels, 512);
        size_t segment = 0;

        for (int64_t start = 0; start < total;)
        {
            // Never cross a 100 ms boundary, so that readings can be taken there.
            const auto toBoundary = blockSize - (int) (start % blockSize);
            // Advances to the segment that contains start; the index never goes back.
            while (ends[segment].first <= start)
                ++segment;

            // Takes the smallest of 512, what is left of the segment and what is left of the
            // block. At 48 kHz with start at 4608, only 192 samples remain to the boundary, so n
            // is 192.
            const auto n = (int) std::min<int64_t> ({ 512, ends[segment].first - start, toBoundary });
            buffer.setSize (channels, n, false, false, true);

            for (int c = 0; c < channels; ++c)
            {
                auto* out = buffer.getWritePointer (c);

                for (int i = 0; i < n; ++i)
                    out[i] = ends[segment].second * period[(size_t) ((start + i) % (int64_t) period.size())];
            }

            meter.process (buffer);

            if (reference != nullptr)
                reference->add (buffer, channels);

            start += n;

            // Because of toBoundary, start lands exactly on each boundary; a final part-block
            // yields no reading.
            if (onBlock && start % blockSize == 0)
            {
                const auto t = (double) start / fs;
                const Reading ours { t, meter.momentaryLufs.load(), meter.shortTermLufs.load() };
                // Without a reference, zeros are passed for its readings.
                Reading theirs { t, 0.0, 0.0 };

                if (reference != nullptr)
                    theirs = { t, reference->momentary(), reference->shortTerm() };

                onBlock (ours, theirs);
            }
        }
    }

    struct ToneCase
    {
        const char* name;
        std::vector<Segment> segments;
        double expectedIntegrated;     // NAN when the case does not define it
        double expectedMomentary;      // at every block once 0.4 s are in
        double expectedShortTerm;      // at every block once 3 s are in
        double expectedRange;
    };

    // Cases of EBU Tech 3341 (1, 2, 3, 4, 5, 9, 12) and Tech 3342 (1 to 4), built from
    // their definitions: stereo 1 kHz sines, levels in dBFS peak.
    const std::vector<ToneCase>& toneCases()
    {
        // Built once on the first call. The lambdas build the alternating cases: Case9 is 5 pairs
        // of 1.34 s and 1.66 s (15 s), and Case12 is 25 pairs of 0.18 s and 0.22 s (10 s).
        static const std::vector<ToneCase> cases {
            { "Ebu3341Case1", { { -23, 20 } }, -23.0, -23.0, -23.0, NAN },
            { "Ebu3341Case2", { { -33, 20 } }, -33.0, -33.0, -33.0, NAN },
            { "Ebu3341Case3", { { -36, 10 }, { -23, 60 }, { -36, 10 } }, -23.0, NAN, NAN, NAN },
            { "Ebu3341Case4", { { -72, 10 }, { -36, 10 }, { -23, 60 }, { -36, 10 }, { -72, 10 } }, -23.0, NAN, NAN, NAN },
            { "Ebu3341Case5", { { -26, 20 }, { -20, 20.1 }, { -26, 20 } }, -23.0, NAN, NAN, NAN },
            { "Ebu3341Case9", [] { std::vector<Segment> s; for (int i = 0; i < 5; ++i) { s.push_back ({ -20, 1.34 }); s.push_back ({ -30, 1.66 }); } return s; }(),
              NAN, NAN, -23.0, NAN },
            { "Ebu3341Case12", [] { std::vector<Segment> s; for (int i = 0; i < 25; ++i) { s.push_back ({ -20, 0.18 }); s.push_back ({ -30, 0.22 }); } return s; }(),
              NAN, -23.0, NAN, NAN },
            { "Ebu3342Case1", { { -20, 20 }, { -30, 20 } }, NAN, NAN, NAN, 10.0 },
            { "Ebu3342Case2", { { -20, 20 }, { -15, 20 } }, NAN, NAN, NAN, 5.0 },
            { "Ebu3342Case3", { { -40, 20 }, { -20, 20 } }, NAN, NAN, NAN, 20.0 },
            { "Ebu3342Case4", { { -50, 20 }, { -35, 20 }, { -20, 20 }, { -35, 20 }, { -50, 20 } }, NAN, NAN, NAN, 15.0 },
        };
        return cases;
    }

    using ToneParam = std::tuple<double, size_t>;

    // Each parameter is a sample rate and an index into toneCases.
    class LoudnessMeterStandardCases : public ::testing::TestWithParam<ToneParam> {};
}

// Shelf and high-pass coefficients at 48 kHz are compared in the order b0, b1, b2, a1, a2, to
// within 1e-9.
TEST (LoudnessMeterKWeighting, MatchesPublishedCoefficientsAt48k)
{
    KWeightingFilter f;
    f.design (48000.0);

    const double shelf[] = { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
    const double highPass[] = { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
    const double ourShelf[] = { f.shelf.b0, f.shelf.b1, f.shelf.b2, f.shelf.a1, f.shelf.a2 };
    const double ourHighPass[] = { f.highPass.b0, f.highPass.b1, f.highPass.b2, f.highPass.a1, f.highPass.a2 };

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR (ourShelf[i], shelf[i], 1.0e-9) << "shelf coefficient " << i;
        EXPECT_NEAR (ourHighPass[i], highPass[i], 1.0e-9) << "high-pass coefficient " << i;
    }
}

// Momentary values are compared once 0.4 s, one full window, are in, and short-term values once 3
// s are in; the 1e-9 absorbs rounding of the reading time. The meter must be within 0.05 LU of the
// reference, within 0.1 of a defined value, and within 1 LU for the range.
TEST_P (LoudnessMeterStandardCases, MatchesStandardAndReference)
{
    const auto [fs, index] = GetParam();
    const auto& tc = toneCases()[index];
    SCOPED_TRACE (tc.name);

    LoudnessMeter meter;
    meter.prepare (fs, 2);
    ReferenceMeter reference (2, fs);
    int checkedBlocks = 0;

    feedTone (meter, &reference, fs, 2, tc.segments, [&] (const Reading& ours, const Reading& theirs)
    {
        if (ours.seconds >= 0.4 - 1e-9)
        {
            ASSERT_NEAR (ours.momentary, theirs.momentary, 0.05) << "momentary at " << ours.seconds << " s";

            if (! std::isnan (tc.expectedMomentary))
            {
                    ASSERT_NEAR (ours.momentary, tc.expectedMomentary, 0.1) << "momentary at " << ours.seconds << " s";
            }
        }

        if (ours.seconds >= 3.0 - 1e-9)
        {
            ASSERT_NEAR (ours.shortTerm, theirs.shortTerm, 0.05) << "short-term at " << ours.seconds << " s";

            if (! std::isnan (tc.expectedShortTerm))
            {
                    ASSERT_NEAR (ours.shortTerm, tc.expectedShortTerm, 0.1) << "short-term at " << ours.seconds << " s";
            }
        }

        ++checkedBlocks;
    });

    // The shortest case, Case12, lasts 10 s and gives 100 readings at every rate; at 44.1 kHz its
    // pairs are 7938 + 9702 samples, times 25, which is exactly 441000.
    EXPECT_GE (checkedBlocks, 100);
    EXPECT_NEAR (meter.integratedLufs.load(), reference.integrated(), 0.05);
    EXPECT_NEAR (meter.loudnessRange.load(), reference.range(), 0.05);

    if (! std::isnan (tc.expectedIntegrated))
    {
            EXPECT_NEAR (meter.integratedLufs.load(), tc.expectedIntegrated, 0.1);
    }

    if (! std::isnan (tc.expectedRange))
    {
            EXPECT_NEAR (meter.loudnessRange.load(), tc.expectedRange, 1.0);
    }
}

// 3 rates times 11 cases gives 33 instances; Range stops before 11, matching the size of
// toneCases. Names come out as, for example, Ebu3341Case1_44100.
INSTANTIATE_TEST_SUITE_P (Rates, LoudnessMeterStandardCases,
                          ::testing::Combine (::testing::Values (44100.0, 48000.0, 96000.0),
                                              ::testing::Range<size_t> (0, 11)),
                          [] (const ::testing::TestParamInfo<ToneParam>& param)
                          {
                              return std::string (toneCases()[std::get<1> (param.param)].name) + "_"
                                     + std::to_string ((int) std::get<0> (param.param));
                          });

// Noise exercises the whole K-weighting curve, not just 1 kHz.
TEST (LoudnessMeter, NoiseMatchesReferenceAtEveryRate)
{
    for (const auto fs : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (fs);
        LoudnessMeter meter;
        meter.prepare (fs, 2);
        ReferenceMeter reference (2, fs);
        std::mt19937 rng (7);
        std::normal_distribution<float> noise (0.0f, 0.1f);
        // 60 blocks of 100 ms each make 6 s of noise.
        const auto block = (int) std::lround (fs * 0.1);
        juce::AudioBuffer<float> buffer (2, block);

        for (int b = 0; b < 60; ++b)
        {
            // Level steps every second, so that gating and range have something to do.
            const auto gain = (float) std::pow (10.0, -((b / 10) % 3) * 12.0 / 20.0);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (c, i, gain * noise (rng));

            meter.process (buffer);
            reference.add (buffer, 2);

            // After block 29, 30 blocks, 3 s, are in, so both the 400 ms and the 3 s windows are
            // full.
            if (b >= 29)
            {
                ASSERT_NEAR (meter.momentaryLufs.load(), reference.momentary(), 0.05);
                ASSERT_NEAR (meter.shortTermLufs.load(), reference.shortTerm(), 0.05);
            }
        }

        EXPECT_NEAR (meter.integratedLufs.load(), reference.integrated(), 0.05);
        EXPECT_NEAR (meter.loudnessRange.load(), reference.range(), 0.05);
    }
}

TEST (LoudnessMeter, SilenceReadsFloor)
{
    LoudnessMeter meter;
    meter.prepare (48000.0, 2);
    juce::AudioBuffer<float> silence (2, 4800);
    silence.clear();

    // 40 blocks of 4800 samples: 4 s of silence, enough for every window and gating block.
    for (int b = 0; b < 40; ++b)
        meter.process (silence);

    EXPECT_EQ (meter.momentaryLufs.load(), -120.0f);
    EXPECT_EQ (meter.shortTermLufs.load(), -120.0f);
    EXPECT_EQ (meter.integratedLufs.load(), -120.0f);
    EXPECT_EQ (meter.loudnessRange.load(), 0.0f);
}

TEST (LoudnessMeter, MeasuresMonoAndOnlyTheFirstChannels)
{
    // One channel of a -20 dBFS sine: half the power of the stereo case, -23.01 LUFS.
    const auto expected = -20.0 + 10.0 * std::log10 (0.5);

    // With 2 prepared and 1 fed, only the fed channel counts; with 1 prepared and 2 fed, only the
    // first.
    for (const auto& [prepared, fed] : { std::pair { 1, 1 }, std::pair { 2, 1 }, std::pair { 1, 2 } })
    {
        SCOPED_TRACE (testing::Message() << prepared << " prepared, " << fed << " fed");
        LoudnessMeter meter;
        meter.prepare (48000.0, prepared);
        feedTone (meter, nullptr, 48000.0, fed, { { -20, 5 } });
        EXPECT_NEAR (meter.integratedLufs.load(), expected, 0.1);
        EXPECT_NEAR (meter.shortTermLufs.load(), expected, 0.1);
    }

    // Channels beyond the measured ones are ignored, however loud.
    LoudnessMeter meter;
    meter.prepare (48000.0, 2);
    // Channels 2 and 3 are at full scale; a meter prepared for 2 must still read the -20 dBFS
    // stereo sine in channels 0 and 1 as -20.
    juce::AudioBuffer<float> buffer (4, 4800);

    for (int b = 0; b < 10; ++b)
    {
        for (int i = 0; i < 4800; ++i)
        {
            const auto x = 0.1f * (float) std::sin (twoPi * 1000.0 * (b * 4800 + i) / 48000.0);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
            buffer.setSample (2, i, i % 2 == 0 ? 1.0f : -1.0f);
            buffer.setSample (3, i, 1.0f);
        }

        meter.process (buffer);
    }

    EXPECT_NEAR (meter.momentaryLufs.load(), -20.0, 0.1);

    // The requested count is clamped, so the meter reports maxChannels.
    meter.prepare (48000.0, 12);
    EXPECT_EQ (meter.getNumChannels(), LoudnessMeter::maxChannels);
}

TEST (LoudnessMeter, BlocksOf100msReportTheBlocksSeenSoFar)
{
    for (const auto& [fs, blockSize] : { std::pair { 44100.0, 4410 }, std::pair { 48000.0, 4800 }, std::pair { 96000.0, 9600 } })
    {
        LoudnessMeter meter;
        meter.prepare (fs, 2);
        EXPECT_EQ (meter.getBlockSize(), blockSize);

        // Nothing is published until the first block completes; then momentary and
        // short-term report the mean of the blocks seen so far.
        feedTone (meter, nullptr, fs, 2, { { -20, (blockSize - 1) / fs } });
        EXPECT_EQ (meter.momentaryLufs.load(), -120.0f);
        feedTone (meter, nullptr, fs, 2, { { -20, 1 / fs } });
        EXPECT_NEAR (meter.momentaryLufs.load(), -20.0, 0.1);
        EXPECT_NEAR (meter.shortTermLufs.load(), -20.0, 0.1);

        // A first 400 ms gating block is needed before the integrated value moves.
        EXPECT_EQ (meter.integratedLufs.load(), -120.0f);
        // 0.3 s more brings the total to 0.4 s, the first full gating block.
        feedTone (meter, nullptr, fs, 2, { { -20, 0.3 } });
        EXPECT_NEAR (meter.integratedLufs.load(), -20.0, 0.1);
    }
}

TEST (LoudnessMeter, ResetStartsANewMeasurement)
{
    LoudnessMeter meter;
    meter.prepare (48000.0, 2);
    // 5 s at -10 then 5 s at -30 gives a range well above 5 LU.
    feedTone (meter, nullptr, 48000.0, 2, { { -10, 5 }, { -30, 5 } });
    EXPECT_GT (meter.loudnessRange.load(), 5.0f);

    // The published values drop at once; the histories go at the next process.
    meter.reset();
    EXPECT_EQ (meter.momentaryLufs.load(), -120.0f);
    EXPECT_EQ (meter.shortTermLufs.load(), -120.0f);
    EXPECT_EQ (meter.integratedLufs.load(), -120.0f);
    EXPECT_EQ (meter.loudnessRange.load(), 0.0f);

    // A reading of -33 and a range near 0 show that none of the earlier loud history remains.
    feedTone (meter, nullptr, 48000.0, 2, { { -33, 5 } });
    EXPECT_NEAR (meter.integratedLufs.load(), -33.0, 0.1);
    EXPECT_NEAR (meter.loudnessRange.load(), 0.0, 0.1);

    // prepare restarts the histories but leaves the published values until the next block.
    const auto before = meter.integratedLufs.load();
    meter.prepare (44100.0, 2);
    EXPECT_EQ (meter.integratedLufs.load(), before);
    feedTone (meter, nullptr, 44100.0, 2, { { -23, 1 } });
    EXPECT_NEAR (meter.integratedLufs.load(), -23.0, 0.1);
}

// The -150 dBFS intro lies below the absolute gate, so it adds nothing to the range or the mean.
// The integrated value is 10 log10 (0.0055), about -22.6 LUFS.
TEST (LoudnessMeter, SilentIntroDoesNotWidenTheRange)
{
    LoudnessMeter meter;
    meter.prepare (48000.0, 2);
    feedTone (meter, nullptr, 48000.0, 2, { { -150, 30 }, { -20, 20 }, { -30, 20 } });
    EXPECT_NEAR (meter.loudnessRange.load(), 10.0, 1.0);
    EXPECT_NEAR (meter.integratedLufs.load(), 10.0 * std::log10 ((0.01 + 0.001) / 2.0), 0.1);   // energy mean of -20 and -30
}

// At 8 kHz an hour and a half of audio takes well under a second to measure.
TEST (LoudnessMeter, IntegratedKeepsFollowingAfterAnHour)
{
    // 5400 one-second buffers make an hour and a half. 250 Hz is 32 samples per period, which fits
    // 250 times in each buffer.
    constexpr double fs = 8000.0;
    LoudnessMeter meter;
    meter.prepare (fs, 2);
    ReferenceMeter reference (2, fs);

    // 250 Hz has a whole number of periods in a second: one buffer per level serves throughout.
    auto makeSecond = [] (double levelDb)
    {
        juce::AudioBuffer<float> b (2, (int) fs);
        for (int i = 0; i < (int) fs; ++i)
            for (int c = 0; c < 2; ++c)
                b.setSample (c, i, (float) (std::pow (10.0, levelDb / 20.0) * std::sin (twoPi * 250.0 * i / fs)));
        return b;
    };

    const auto quiet = makeSecond (-30.0), loud = makeSecond (-20.0);

    for (int s = 0; s < 5400; ++s)
    {
        const auto& b = s < 3600 ? quiet : loud;
        meter.process (b);
        reference.add (b, 2);
    }

    // An hour at L - 10 then half an hour at L: the energy mean, 10 log10 (1.2 / 3) below L.
    const auto loudLufs = (double) meter.shortTermLufs.load();
    // The loud half hour has ten times the energy of the quiet hour: (3600 * 0.1 + 1800) / 5400 =
    // 0.4 = 1.2 / 3, about 3.98 dB below L. The quiet part is only 10 LU down, so the relative
    // gate keeps it.
    const auto expected = loudLufs + 10.0 * std::log10 (1.2 / 3.0);
    EXPECT_NEAR (meter.integratedLufs.load(), reference.integrated(), 0.05);
    EXPECT_NEAR (meter.integratedLufs.load(), expected, 0.2);
    EXPECT_NEAR (meter.loudnessRange.load(), reference.range(), 0.05);
    EXPECT_NEAR (meter.loudnessRange.load(), 10.0, 1.0);
}

TEST (LoudnessMeter, ProcessAndResetNeverAllocate)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "the sanitiser owns malloc in this build";

    LoudnessMeter meter;
    meter.prepare (48000.0, 2);
    juce::AudioBuffer<float> buffer (2, 480);
    std::mt19937 rng (5);
    std::normal_distribution<float> noise (0.0f, 0.1f);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 480; ++i)
            buffer.setSample (c, i, noise (rng));

    // Counting starts here, after prepare and the buffer fill have done their allocating; 1000
    // buffers of 480 samples make 10 s, with a reset halfway.
    ScopedAllocationCount allocations;

    for (int b = 0; b < 1000; ++b)
    {
        if (b == 500)
            meter.reset();

        meter.process (buffer);
    }

    EXPECT_EQ (allocations.count(), 0);
    EXPECT_GT (meter.loudnessRange.load(), -1.0f);
}
