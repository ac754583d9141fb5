/*
 * Tests for the engine that drive it with noise and sines in blocks and compare the output bit for
 * bit, or to within stated tolerances, against stand-alone BandState references, copies of the
 * input, or expected levels. Each test sets bands through setBand, calls settle (a fresh prepare)
 * so the bands start on their targets, then pushes audio through run or process. The fixed seeds
 * make every noise buffer repeatable, so a test can rebuild its own input for comparison. Solo,
 * bypass, gains, automatic gain, dynamics, sidechain and the response queries are each checked
 * after this same sequence.
 */
#include <gtest/gtest.h>

#include "eq/EQEngine.h"
#include "platform/CpuPath.h"

#include <cmath>
#include <memory>

namespace
{
    constexpr double pi = 3.141592653589793;

    // Plain integers written straight into the band's type and channelRouting fields, so their
    // order matters: bell is 0 and tilt is 7, and stereo, leftOnly, rightOnly, mid and side are 0
    // to 4, which the routing loops and routingOf below depend on.
    enum { bell, lowShelf, highShelf, lowCut, highCut, notch, bandPass, tilt };
    enum { stereo, leftOnly, rightOnly, mid, side };

    // Defaults are 48 kHz, blocks of 512 and stereo; prepare runs before the engine is returned,
    // so every test can process at once.
    std::unique_ptr<EQEngine> makeEngine (double fs = 48000.0, int block = 512, int channels = 2)
    {
        auto e = std::make_unique<EQEngine>();
        e->prepare (fs, block, channels);
        return e;
    }

    // Enables the band and raises needsRedesign alongside the new values; every test that uses it
    // calls settle or processes afterwards, and never reads the band's filters before that.
    void setBand (EQEngine& e, int index, int type, float freq, float gain, float q = 1.0f,
                  int slope = 12, int routing = stereo)
    {
        auto& b = e.bands[index];
        b.type = type;
        b.frequency = freq;
        b.gainDb = gain;
        b.q = q;
        b.slopeDbPerOct = slope;
        b.channelRouting = routing;
        b.enabled = true;
        b.needsRedesign = true;
    }

    // Settles every band on its targets, as a prepare does.
    void settle (EQEngine& e, int block = 512)
    {
        // Re-prepares with the engine's own rate and channel count; the block length is not kept,
        // so tests that run blocks other than 512 pass it.
        e.prepare (e.sampleRate, block, e.numChannels);
    }

    // Samples are uniform in [-0.25, 0.25): nextFloat gives [0, 1), which is halved and shifted
    // down by 0.25. The same seed always gives the same buffer, so RoutingCases can rebuild its
    // dry input from the seed alone.
    juce::AudioBuffer<float> noise (int channels, int samples, int seed = 1)
    {
        juce::Random r (seed);
        juce::AudioBuffer<float> b (channels, samples);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                b.setSample (ch, i, r.nextFloat() * 0.5f - 0.25f);
        return b;
    }

    // start shifts the phase so that blocks built separately join into one continuous sine, as in
    // DynamicsMoveTheBandGain, which builds each 512-sample block with start = pos.
    juce::AudioBuffer<float> sine (int channels, int samples, double freq, double fs, float amp, int start = 0)
    {
        juce::AudioBuffer<float> b (channels, samples);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                b.setSample (ch, i, amp * (float) std::sin (2.0 * pi * freq * (start + i) / fs));
        return b;
    }

    // Runs the whole buffer through the engine in blocks of `block` samples.
    void run (EQEngine& e, juce::AudioBuffer<float>& buffer, int block)
    {
        // The last block may be short: 600 samples in blocks of 64 end with a block of 600 − 576 =
        // 24. The view points into the buffer's own channels at pos, so the engine writes its
        // result in place.
        for (int pos = 0; pos < buffer.getNumSamples(); pos += block)
        {
            const int n = std::min (block, buffer.getNumSamples() - pos);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), pos, n);
            e.process (view);
        }
    }

    // Compares raw bytes, so the two buffers must match in channel and sample count; a sign change
    // on zero counts as a difference here.
    bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;
        return true;
    }

    // Mean square over every channel and every sample in the range, then the root; both channels
    // weigh equally.
    double rms (const juce::AudioBuffer<float>& b, int start, int length)
    {
        double sum = 0.0;
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = start; i < start + length; ++i)
                sum += (double) b.getSample (ch, i) * b.getSample (ch, i);
        return std::sqrt (sum / (length * b.getNumChannels()));
    }
}

TEST (EQEngine, FlatSettingsPassTheSignalBitExact)
{
    for (int channels : { 1, 2 })
    {
        auto e = makeEngine (48000.0, 512, channels);
        // Twenty-four 0 dB bells with Q from 0.3 to 4.9 and routings cycling stereo, left, right;
        // band 3 is then replaced by a disabled Low Cut, and the output must still equal the input
        // byte for byte.
        for (int b = 0; b < 24; ++b)
            setBand (*e, b, bell, 30.0f * (float) (b + 1), 0.0f, 0.3f + 0.2f * (float) b, 12, b % 3);
        setBand (*e, 3, lowCut, 1000.0f, 0.0f);
        e->bands[3].enabled = false;
        settle (*e);

        const auto input = noise (channels, 3000);
        auto output = input;
        run (*e, output, 512);
        EXPECT_TRUE (identical (input, output)) << channels;
    }
}

TEST (EQEngine, BandsMatchTheirCascadesWhateverTheRoutingAndBlockSize)
{
    const int types[] = { bell, lowShelf, highShelf, lowCut, highCut, notch, bandPass, tilt };
    // Bands 0 to 11 are stereo; the rest take b % 5, so band 12 is rightOnly, 13 mid, 14 side, 15
    // stereo, 16 leftOnly.
    const auto routingOf = [] (int b) { return b < 12 ? stereo : b % 5; };

    for (int channels : { 1, 2 })
    {
        for (int block : { 1, 5, 7, 64, 300 })
        {
            auto e = makeEngine (48000.0, block, channels);
            BandState reference[24];

            for (int b = 0; b < 24; ++b)
            {
                const int type = types[b % 8];
                // Frequencies climb by 1.3 per band, from 40 Hz to about 16.7 kHz at band 23;
                // gains run from −6 to +6 dB in 2 dB steps.
                const float f = 40.0f * std::pow (1.3f, (float) b);
                const float g = (float) ((b % 7) - 3) * 2.0f;
                const float q = 0.5f + 0.1f * (float) b;
                // Bands 0 to 11 take 120 down to 54 dB/oct; from band 12, 6 × (1 + b % 20) gives
                // 78 up to 120 at band 19, then wraps to 6, 12, 18 and 24.
                const int slope = b < 12 ? 120 - 6 * b : 6 * (1 + b % 20);
                setBand (*e, b, type, f, g, q, slope, routingOf (b));
                auto& r = reference[b];
                r.type = type; r.frequency = f; r.gainDb = g; r.q = q; r.slopeDbPerOct = slope;
                r.prepare (48000.0, channels);
            }
            e->bands[7].enabled = false;
            settle (*e, block);

            const auto input = noise (channels, 600);
            auto output = input;
            run (*e, output, block);

            auto expected = input;
            // Scratch for mid and side; 300 is the largest block tried, so n never exceeds it.
            float m[300], s[300];
            for (int pos = 0; pos < 600; pos += block)
            {
                const int n = std::min (block, 600 - pos);
                float* l = expected.getWritePointer (0, pos);
                float* r = channels > 1 ? expected.getWritePointer (1, pos) : nullptr;
                for (int b = 0; b < 24; ++b)
                {
                    // Band 7 is disabled in the engine, so the reference skips it too; the bands
                    // run in index order, and the engine must follow that order bit for bit.
                    if (b == 7)
                        continue;
                    // With one channel only state channel 0 runs, whatever the routing.
                    if (channels == 1)
                    {
                        reference[b].processChannel (l, n, 0);
                        continue;
                    }
                    switch (routingOf (b))
                    {
                        case stereo: reference[b].processChannel (l, n, 0); reference[b].processChannel (r, n, 1); break;
                        case leftOnly: reference[b].processChannel (l, n, 0); break;
                        case rightOnly: reference[b].processChannel (r, n, 1); break;
                        default:
                            // Mid and side are encoded with the factor 0.5 and decoded as m + s
                            // and m − s; mid bands use state channel 0 and side bands channel 1.
                            for (int i = 0; i < n; ++i) { m[i] = (l[i] + r[i]) * 0.5f; s[i] = (l[i] - r[i]) * 0.5f; }
                            if (routingOf (b) == mid) reference[b].processChannel (m, n, 0);
                            else reference[b].processChannel (s, n, 1);
                            for (int i = 0; i < n; ++i) { l[i] = m[i] + s[i]; r[i] = m[i] - s[i]; }
                    }
                }
            }

            // Equality for block lengths from 1 to 300 shows the engine's filter state carries
            // over block boundaries exactly as one continuous run would.
            EXPECT_TRUE (identical (expected, output)) << channels << " channels, block " << block;
        }
    }
}

TEST (EQEngine, BatchedDetectorsMatchBandByBandDynamics)
{
    auto e = makeEngine();
    BandState reference[5];

    for (int b = 0; b < 5; ++b)
    {
        setBand (*e, b, bell, 200.0f * (float) (b + 1), (float) b - 2.0f);
        auto& band = e->bands[b];
        band.dynamicEnabled = true;
        band.dynThresholdDb = -60.0f + 3.0f * (float) b;
        band.dynAttackMs = 2.0f + (float) b;
        auto& r = reference[b];
        r.type = bell; r.frequency = band.frequency; r.gainDb = band.gainDb; r.q = 1.0f;
        r.dynamicEnabled = true; r.dynThresholdDb = band.dynThresholdDb; r.dynAttackMs = band.dynAttackMs;
        r.prepare (48000.0, 2);
    }
    settle (*e);

    auto input = noise (2, 2048);
    std::vector<float> detector (512);
    // The detector signal is the mid of the input, taken before process runs, because the view
    // below aliases input and process overwrites it in place.
    for (int pos = 0; pos < 2048; pos += 512)
    {
        for (int i = 0; i < 512; ++i)
            detector[(size_t) i] = (input.getSample (0, pos + i) + input.getSample (1, pos + i)) * 0.5f;
        for (auto& r : reference)
            r.updateDynamics (detector.data(), 512);

        juce::AudioBuffer<float> view (input.getArrayOfWritePointers(), 2, pos, 512);
        e->process (view);
    }

    // The portable path runs the same loop as the reference; the wide paths fuse
    // multiplies and adds and round the level to float precision in place, so their
    // levels differ by rounding steps only.
    const bool portable = CpuPath::active() == CpuPath::Path::portable;

    for (int b = 0; b < 5; ++b)
    {
        if (portable)
        {
            // On the portable path envelope and gain must agree exactly, not merely closely.
            EXPECT_EQ (e->bands[b].envelope, reference[b].envelope) << b;
            EXPECT_EQ (e->bands[b].dynamicGainDb, reference[b].dynamicGainDb) << b;
        }
        else
        {
            EXPECT_NEAR (e->bands[b].envelope, reference[b].envelope, 1.0e-9 * reference[b].envelope) << b;
            EXPECT_NEAR (e->bands[b].dynamicGainDb, reference[b].dynamicGainDb, 1.0e-7) << b;
        }
        // Guards against a pass where both sides merely stayed at zero: the reference's dynamics
        // must have moved.
        EXPECT_NE (reference[b].dynamicGainDb, 0.0) << b;
    }
}

TEST (EQEngine, RoutingCases)
{
    // A Side band on a mono-compatible signal changes nothing.
    {
        auto e = makeEngine();
        setBand (*e, 0, bell, 1000.0f, -6.0f, 1.0f, 12, side);
        settle (*e);
        // The same noise in both channels makes the side signal zero, so a side band has nothing
        // to act on.
        auto buffer = noise (1, 1024);
        juce::AudioBuffer<float> stereoBuffer (2, 1024);
        stereoBuffer.copyFrom (0, 0, buffer, 0, 0, 1024);
        stereoBuffer.copyFrom (1, 0, buffer, 0, 0, 1024);
        const auto input = stereoBuffer;
        run (*e, stereoBuffer, 512);
        EXPECT_TRUE (identical (input, stereoBuffer));
    }

    // Mono buffers are filtered whatever the routing.
    juce::AudioBuffer<float> results[5];
    for (int routing = 0; routing < 5; ++routing)
    {
        auto e = makeEngine (48000.0, 512, 1);
        setBand (*e, 0, bell, 1000.0f, 9.0f, 1.0f, 12, routing);
        settle (*e);
        results[routing] = noise (1, 1024);
        run (*e, results[routing], 512);
    }
    for (int routing = 1; routing < 5; ++routing)
        EXPECT_TRUE (identical (results[0], results[routing])) << routing;
    EXPECT_FALSE (identical (results[0], noise (1, 1024)));

    // A Left band leaves the right channel alone.
    auto e = makeEngine();
    setBand (*e, 0, bell, 1000.0f, 9.0f, 1.0f, 12, leftOnly);
    settle (*e);
    const auto input = noise (2, 1024);
    auto output = input;
    run (*e, output, 512);
    // 4096 bytes are the 1024 float samples of one channel.
    EXPECT_NE (std::memcmp (input.getReadPointer (0), output.getReadPointer (0), 4096), 0);
    EXPECT_EQ (std::memcmp (input.getReadPointer (1), output.getReadPointer (1), 4096), 0);
}

TEST (EQEngine, BypassCrossfadesOverTenMilliseconds)
{
    for (double fs : { 44100.0, 48000.0 })
    {
        // The ramp is 10 ms rounded: 441 samples at 44.1 kHz and 480 at 48 kHz.
        const int rampLength = (int) std::round (0.01 * fs);
        auto e = makeEngine (fs, 1024);
        setBand (*e, 0, bell, 1000.0f, 12.0f);
        settle (*e);

        auto warm = noise (2, 1024, 3);
        run (*e, warm, 1024);

        e->bypassed = true;
        const auto dry = noise (2, 1024, 4);
        auto out = dry;
        e->process (out);

        int firstDry = -1;
        // A sample counts as dry only when both channels and the next left sample all match the
        // dry input, so a chance equality mid-ramp is not taken for the ramp's end.
        for (int i = 0; i < 1024 && firstDry < 0; ++i)
            if (out.getSample (0, i) == dry.getSample (0, i) && out.getSample (1, i) == dry.getSample (1, i)
                && out.getSample (0, i + 1) == dry.getSample (0, i + 1))
                firstDry = i;

        EXPECT_NEAR (firstDry, rampLength - 1, 1) << fs;
        EXPECT_NE (out.getSample (0, rampLength / 2), dry.getSample (0, rampLength / 2));
        // After the ramp the mix sits at exactly 1, and the next block passes through unchanged.
        EXPECT_EQ (e->bypassMix, 1.0f);

        auto untouched = noise (2, 1024, 5);
        const auto copy = untouched;
        e->process (untouched);
        EXPECT_TRUE (identical (copy, untouched));

        // And back: the first sample is mostly dry, the ramp ends processed.
        e->bypassed = false;
        auto back = noise (2, 1024, 6);
        e->process (back);
        // A 1024-sample block is longer than either ramp, so the mix has run back to near 0.
        EXPECT_LT (e->bypassMix, 1.0e-4f);
    }
}

TEST (EQEngine, GainsAtMinus100DecibelsMute)
{
    const struct { float in, out; bool silent; } cases[] = {
        { -100.0f, 0.0f, true }, { 0.0f, -100.0f, true }, { -140.0f, 6.0f, true }, { -99.0f, 0.0f, false },
    };

    // Gains set before a prepare are in force at once (a prepare starts no ramp).
    const auto prepareWith = [] (float in, float out)
    {
        auto e = std::make_unique<EQEngine>();
        e->inputGainDb = in;
        e->outputGainDb = out;
        e->prepare (48000.0, 512, 2);
        return e;
    };

    for (const auto& c : cases)
    {
        // −100 dB on either gain mutes, as does −140 dB in with +6 dB out; −99 dB with 0 dB out
        // does not.
        auto e = prepareWith (c.in, c.out);
        auto buffer = noise (2, 512);
        e->process (buffer);
        EXPECT_EQ (buffer.getMagnitude (0, 512) == 0.0f, c.silent) << c.in << " " << c.out;
    }

    auto e = prepareWith (6.0f, -6.0f);
    auto buffer = noise (2, 512);
    const auto input = buffer;
    e->process (buffer);
    // +6 dB in and −6 dB out multiply to almost exactly 1, so the sample comes back within 1e-6.
    EXPECT_NEAR (buffer.getSample (1, 100), input.getSample (1, 100), 1.0e-6f);
}

// A gain that steps multiplies the signal by a step, heard as a click: a change of the
// input or output gain moves along a straight line over 5 ms (240 samples at 48 kHz),
// whatever the block length, and then holds.
TEST (EQEngine, GainChangesRampOverFiveMilliseconds)
{
    for (bool output : { false, true })
    {
        for (int block : { 64, 512 })
        {
            auto e = makeEngine();
            (output ? e->outputGainDb : e->inputGainDb) = 20.0f * std::log10 (4.0f);
            juce::AudioBuffer<float> ones (2, 1024);
            juce::FloatVectorOperations::fill (ones.getWritePointer (0), 1.0f, 1024);
            juce::FloatVectorOperations::fill (ones.getWritePointer (1), 1.0f, 1024);
            run (*e, ones, block);

            // 20·log10(4) dB is a factor of 4, so samples run linearly in amplitude from 1 to 4:
            // sample 119 is 1 + 3·119/240 ≈ 2.49, sample 240 is 4. Blocks of 64 show the ramp
            // crossing four block boundaries.
            for (int i : { 0, 119, 239, 240, 1023 })
                EXPECT_NEAR (ones.getSample (1, i), 1.0f + 3.0f * (float) std::min (i, 240) / 240.0f, 1.0e-4f)
                    << (output ? "output" : "input") << ", blocks of " << block << ", sample " << i;
        }
    }
}

TEST (EQEngine, SoloOutputsTheChangeTheSoloedBandsMake)
{
    // +6 dB bell: the output is filtered minus dry.
    {
        auto e = makeEngine();
        setBand (*e, 0, bell, 1000.0f, 6.0f);
        setBand (*e, 1, highShelf, 5000.0f, -12.0f);
        settle (*e);
        e->setBandSolo (0, true);
        // An index past the bands is soloed too, and the output must still be band 0 alone; the
        // unsoloed High Shelf is not heard.
        e->setBandSolo (99, true);

        BandState alone;
        alone.type = bell; alone.frequency = 1000.0f; alone.gainDb = 6.0f; alone.q = 1.0f;
        alone.prepare (48000.0, 2);

        const auto input = noise (2, 1024);
        auto output = input;
        run (*e, output, 512);

        auto filtered = input;
        alone.processChannel (filtered.getWritePointer (0), 1024, 0);
        alone.processChannel (filtered.getWritePointer (1), 1024, 1);
        for (int i = 0; i < 1024; i += 37)
            EXPECT_EQ (output.getSample (1, i), filtered.getSample (1, i) - input.getSample (1, i));
    }

    // A disabled soloed band: silence.
    {
        auto e = makeEngine();
        setBand (*e, 0, bell, 1000.0f, 6.0f);
        setBand (*e, 1, bell, 2000.0f, 6.0f);
        e->bands[1].enabled = false;
        settle (*e);
        e->setBandSolo (1, true);
        auto buffer = noise (2, 1024);
        run (*e, buffer, 512);
        // Soloing only a disabled band leaves nothing to hear, so every sample is zero.
        EXPECT_EQ (buffer.getMagnitude (0, 1024), 0.0f);
    }

    // A Low Cut: the removed lows, inverted.
    {
        auto e = makeEngine();
        setBand (*e, 0, lowCut, 2000.0f, 0.0f, 0.707f, 48);
        settle (*e);
        e->setBandSolo (0, true);
        const auto input = sine (2, 9600, 50.0, 48000.0, 0.5f);
        auto output = input;
        run (*e, output, 512);
        double dot = 0.0, energy = 0.0;
        // The first 4800 samples (100 ms) are skipped so the filter's start-up transient is not
        // measured; a 50 Hz sine lies far below a 2 kHz, 48 dB/oct cut, so the solo output is
        // nearly the inverted input and dot over energy is near −1.
        for (int i = 4800; i < 9600; ++i)
        {
            dot += (double) output.getSample (0, i) * input.getSample (0, i);
            energy += (double) input.getSample (0, i) * input.getSample (0, i);
        }
        EXPECT_NEAR (dot / energy, -1.0, 0.01);
    }
}

TEST (EQEngine, AutomaticGainLimitsFreezeAndSilence)
{
    const struct { float gain; double limit; } cases[] = { { 24.0f, 0.25 }, { -24.0f, 4.0 } };

    for (const auto& c : cases)
    {
        auto e = makeEngine();
        setBand (*e, 0, bell, 1000.0f, c.gain, 0.3f);
        settle (*e);
        e->autoGainEnabled = true;
        auto buffer = sine (2, 96000, 1000.0, 48000.0, 0.1f);
        run (*e, buffer, 512);
        // A 24 dB boost or cut at the sine's frequency drives the factor to a limit: 0.25 against
        // the boost, 4 against the cut, and never outside that range.
        EXPECT_NEAR (e->autoGainValue, c.limit, 1.0e-3 * c.limit);
        EXPECT_TRUE (e->autoGainValue >= 0.25 && e->autoGainValue <= 4.0);

        // Soloing freezes it.
        const double frozen = e->autoGainValue, out = e->outputMeanSquare;
        // Flattening the band would otherwise move the factor; with a band soloed both it and the
        // measured output level stay exactly as they were.
        e->bands[0].gainDb = 0.0f;
        e->setBandSolo (0, true);
        auto more = sine (2, 9600, 1000.0, 48000.0, 0.1f);
        run (*e, more, 512);
        EXPECT_EQ (e->autoGainValue, frozen);
        EXPECT_EQ (e->outputMeanSquare, out);
    }

    // Silence: no gain is applied and the factor stays at 1.
    auto e = makeEngine();
    e->autoGainEnabled = true;
    juce::AudioBuffer<float> silence (2, 4096);
    silence.clear();
    run (*e, silence, 512);
    EXPECT_EQ (e->autoGainValue, 1.0);
    EXPECT_EQ (silence.getMagnitude (0, 4096), 0.0f);
}

TEST (EQEngine, AutomaticGainSettlesWithinASecondAtAnyBlockSize)
{
    for (int block : { 64, 512, 2048 })
    {
        auto e = makeEngine (48000.0, block);
        e->autoGainEnabled = true;
        auto lead = sine (2, 96000, 1000.0, 48000.0, 0.25f);
        run (*e, lead, block);

        // The bell is set directly with no settle, so the engine takes it up while processing; the
        // sine resumes at sample 96000 to keep its phase.
        e->bands[0].type = bell;
        e->bands[0].frequency = 1000.0f;
        e->bands[0].gainDb = 6.0f;
        e->bands[0].needsRedesign = true;

        auto after = sine (2, 48000, 1000.0, 48000.0, 0.25f, 96000);
        run (*e, after, block);
        // The last 100 ms are measured against the input's RMS, 0.25/√2; the 6 dB boost must be
        // cancelled to within 0.5 dB a second after it appears.
        const double levelDb = 20.0 * std::log10 (rms (after, 48000 - 4800, 4800) / (0.25 / std::sqrt (2.0)));
        EXPECT_NEAR (levelDb, 0.0, 0.5) << block;
    }
}

TEST (EQEngine, DynamicsMoveTheBandGain)
{
    // Attack = release makes the envelope the plain mean square of the detector signal.
    const struct { float gain, threshold, ratio, levelDb; double expectedTotalDb; } cases[] = {
        { 6.0f, -24.0f, 2.0f, -12.0f, 0.0 },   // a boost is at most brought back to flat
        { -3.0f, -24.0f, 2.0f, -12.0f, -9.0 }, // a cut is cut further
        { 0.0f, -60.0f, 20.0f, -3.0f, -24.0 }, // the change is capped at 24 dB
        { 6.0f, -24.0f, 2.0f, -40.0f, 6.0 },   // below the threshold nothing happens
    };

    for (const auto& c : cases)
    {
        auto e = makeEngine();
        setBand (*e, 5, bell, 1000.0f, c.gain);
        auto& band = e->bands[5];
        band.dynamicEnabled = true;
        band.dynThresholdDb = c.threshold;
        band.dynRatio = c.ratio;
        band.dynAttackMs = band.dynReleaseMs = 15.0f;
        settle (*e);
        EXPECT_TRUE (e->hasDynamicBands());

        // The √2 makes the sine's RMS equal levelDb: −12 dB gives an amplitude of about 0.355.
        const float amp = (float) (std::sqrt (2.0) * std::pow (10.0, c.levelDb / 20.0));
        double lowest = 0.0;
        for (int pos = 0; pos < 48000; pos += 512)
        {
            auto block = sine (2, 512, 1000.0, 48000.0, amp, pos);
            e->process (block);
            lowest = std::min (lowest, band.dynamicGainDb);
        }

        EXPECT_GE (lowest, -24.0);
        // The magnitude is read at the bell's centre; the first two rows fit a change of (level −
        // threshold)·(1 − 1/ratio), e.g. 12 dB over at ratio 2 gives 6 dB, so 6 becomes 0 and −3
        // becomes −9.
        EXPECT_NEAR (20.0 * std::log10 (band.getMagnitudeAt (1000.0)), c.expectedTotalDb, 0.1) << c.gain;
        // The display copy must hold the very value of the last processed gain, rounded to float.
        EXPECT_EQ (band.dynamicGainDbDisplay.load(), (float) band.dynamicGainDb);
    }
}

TEST (EQEngine, ExternalSidechainFallsBackToTheMainInput)
{
    const double fs = 48000.0;
    juce::AudioBuffer<float> loud = sine (2, 512, 1000.0, fs, 1.0f);
    juce::AudioBuffer<float> shortLoud = sine (2, 256, 1000.0, fs, 1.0f);
    juce::AudioBuffer<float> empty (0, 512);

    // The main input is a 0.001 sine; only a loud sidechain that fills the block, with the flag
    // set, may drive a cut. No sidechain, a 256-sample one or one without channels fall back to
    // the quiet main input.
    const struct { const juce::AudioBuffer<float>* sidechain; bool flag; bool expectCut; } cases[] = {
        { nullptr, true, false }, { &shortLoud, true, false }, { &empty, true, false },
        { &loud, false, false }, { &loud, true, true },
    };

    for (const auto& c : cases)
    {
        auto e = makeEngine (fs, 512);
        setBand (*e, 2, bell, 1000.0f, 0.0f);
        e->bands[2].dynamicEnabled = true;
        settle (*e);
        e->setBandUsesExternalSidechain (2, c.flag);
        // An out-of-range index is passed as well, and the outcomes must be unchanged.
        e->setBandUsesExternalSidechain (-1, true);

        for (int pos = 0; pos < 24000; pos += 512)
        {
            // The sidechain pointer is set before each block, as a host would supply it per block.
            e->sidechainBuffer = c.sidechain;
            auto block = sine (2, 512, 1000.0, fs, 0.001f, pos);
            e->process (block);
        }

        EXPECT_EQ (e->bands[2].dynamicGainDb < -3.0, c.expectCut);
        EXPECT_GT (e->bands[2].dynamicGainDb, c.expectCut ? -25.0 : -0.01);
    }
}

TEST (EQEngine, NonFiniteInputDoesNotStick)
{
    auto e = makeEngine();
    setBand (*e, 0, lowCut, 80.0f, 0.0f, 0.7f, 48);
    setBand (*e, 1, bell, 1000.0f, 6.0f, 1.0f, 12, mid);
    setBand (*e, 2, highShelf, 8000.0f, -3.0f, 0.7f, 12, side);
    setBand (*e, 3, bell, 3000.0f, -4.0f, 1.0f, 12, leftOnly);
    e->bands[3].dynamicEnabled = true;
    settle (*e);
    e->autoGainEnabled = true;

    auto warm = noise (2, 4096);
    run (*e, warm, 512);

    auto bad = noise (2, 512, 9);
    bad.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    bad.setSample (1, 200, std::numeric_limits<float>::infinity());
    // NaN on the left at sample 100 and infinity on the right at sample 200 pass through a 48 dB
    // Low Cut, mid, side and left-only bands, a dynamic band and automatic gain.
    e->process (bad);

    for (int block = 0; block < 3; ++block)
    {
        auto good = noise (2, 512, 10 + block);
        e->process (good);
        bool finite = true;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                finite = finite && std::isfinite (good.getSample (ch, i));
        // Each of the next three clean blocks must come out entirely finite.
        EXPECT_TRUE (finite) << block;
    }

    EXPECT_TRUE (std::isfinite (e->autoGainValue));
    EXPECT_TRUE (std::isfinite (e->getMagnitudeAt (3000.0)));
}

TEST (EQEngine, WholeResponseFollowsSoloAndBypass)
{
    auto e = makeEngine();
    setBand (*e, 0, bell, 1000.0f, 6.0f);
    setBand (*e, 1, lowShelf, 100.0f, -6.0f);
    setBand (*e, 2, highCut, 5000.0f, 0.0f, 0.7f, 24, leftOnly);
    setBand (*e, 3, bell, 300.0f, 12.0f);
    e->bands[3].enabled = false;
    settle (*e);

    for (double f : { 50.0, 1000.0, 7000.0 })
    {
        const auto h = e->getComplexResponseAt (f);
        const auto expected = e->bands[0].getComplexResponseAt (f) * e->bands[1].getComplexResponseAt (f)
                              * e->bands[2].getComplexResponseAt (f);
        // The whole response is the product of the enabled bands' responses: disabled band 3 is
        // left out, while the left-only High Cut is still included.
        EXPECT_NEAR (std::abs (h - expected), 0.0, 1.0e-12);
        EXPECT_NEAR (e->getMagnitudeAt (f), std::abs (expected), 1.0e-12);

        EQEngineDesign design;
        e->readDesign (design);
        // The copy read by readDesign must give exactly the engine's own response.
        EXPECT_EQ (design.getComplexResponseAt (f), h);
    }

    // Switches reach other threads' copies with the next block's publication.
    e->setBandSolo (1, true);
    EXPECT_TRUE (e->hasSoloedBands());
    e->updateCoefficients (0);
    // Only band 1 is soloed, so after one update the response is that band's alone.
    EXPECT_EQ (e->getComplexResponseAt (70.0), e->bands[1].getComplexResponseAt (70.0));

    e->bypassed = true;
    e->updateCoefficients (0);
    // Bypassed, the response is exactly 1 at any frequency.
    EXPECT_EQ (e->getComplexResponseAt (70.0), std::complex<double> (1.0, 0.0));
    EXPECT_EQ (e->getMagnitudeAt (70.0), 1.0);
}
