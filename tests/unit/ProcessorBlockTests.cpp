/*
 * Drives the audio processor block by block through ProcessorRig. The tests cover the
 * polarity-flip ramp, the delayed pass-through while another thread holds the configuration, the
 * zero-latency equaliser path, how parameters are copied into the `eqEngine` bands, the parameter
 * hash, raw stores into parameter values, the phase fix overriding bypass, and how fast small
 * blocks respond. Most tests set parameters with `rig.set`, run enough blocks for the change to
 * take hold, and then read either the output buffer or the engine's state.
 */
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace
{
    float constantOne (int, int64_t) { return 1.0f; }

    double rmsDb (const juce::AudioBuffer<float>& b, int ch)
    {
        // The -200 dB floor keeps a silent channel finite rather than minus infinity.
        return juce::Decibels::gainToDecibels ((double) b.getRMSLevel (ch, 0, b.getNumSamples()), -200.0);
    }
}

TEST (ProcessorBlock, PolarityFlipRampsOverFiveMilliseconds)
{
    // At 48 kHz each 480-sample block lasts 10 ms, so the 5 ms ramp takes exactly half of the
    // first block.
    ProcessorRig rig (48000.0, 480);
    for (int b = 0; b < 20; ++b)
        rig.run (constantOne);

    rig.set ("b0_on", 0.0f);
    rig.set ("polFlip", 1.0f);
    // The flips on and off happen over silence, and 40 blocks let each ramp finish, so the timed
    // flip below starts from a settled gain of +1.
    for (int b = 0; b < 40; ++b)
        rig.run ([] (int, int64_t) { return 0.0f; });
    rig.set ("polFlip", 0.0f);
    for (int b = 0; b < 40; ++b)
        rig.run ([] (int, int64_t) { return 0.0f; });

    rig.set ("polFlip", 1.0f);
    const auto out = rig.run (constantOne);
    // The left channel's gain steps from +1 to -1 in 240 samples. Sample k reads 1 - (k + 1) *
    // step: sample 0 is 1 - 1/120, sample 119 is 0 and sample 239 is -1.
    const float step = 2.0f / 240.0f;
    EXPECT_NEAR (out.getSample (0, 0), 1.0f - step, 1.0e-4f);
    EXPECT_NEAR (out.getSample (0, 119), 0.0f, 1.0e-4f);
    EXPECT_NEAR (out.getSample (0, 239), -1.0f, 1.0e-4f);
    EXPECT_NEAR (out.getSample (0, 479), -1.0f, 1.0e-4f);
    EXPECT_NEAR (out.getSample (1, 479), 1.0f, 1.0e-4f) << "the right channel is not flipped";

    rig.set ("polFlip", 0.0f);
    const auto back = rig.run (constantOne);
    // Flipping back ramps the same way in reverse and has crossed zero by sample 119.
    EXPECT_NEAR (back.getSample (0, 119), 0.0f, 1.0e-4f);
    EXPECT_NEAR (back.getSample (0, 300), 1.0f, 1.0e-4f);
}

TEST (ProcessorBlock, PolarityFlipOnAMonoBus)
{
    struct Case { float mode; float expected; };
    // On a one-channel bus, mode 1 inverts the only channel and mode 2 leaves it at +1. The first
    // block lets any ramp finish, and the last sample of the second block is checked.
    for (const auto c : { Case { 1.0f, -1.0f }, Case { 2.0f, 1.0f } })
    {
        ProcessorRig rig (48000.0, 512, 1);
        ASSERT_EQ (rig.numChannels(), 1);
        rig.set ("b0_on", 0.0f);
        rig.set ("polFlip", c.mode);
        rig.run (constantOne);
        const auto out = rig.run (constantOne);
        EXPECT_NEAR (out.getSample (0, 511), c.expected, 1.0e-4f) << c.mode;
    }
}

// While a configuration is being built elsewhere, a block comes out as its input delayed by
// the latency of the settings, at the input and output gains, and the meters go on.
TEST (ProcessorBlock, BlocksComeOutDelayedWhileAConfigurationIsBuilt)
{
    ProcessorRig rig;
    rig.processor->analysisEnabled = true;
    const int frames = rig.processor->postAnalyser.frameCounter.load();
    rig.set ("b4_on", 1.0f);
    rig.set ("b4_gain", 12.0f);
    rig.set ("outGain", -6.0f);
    rig.set ("inGain", 1.0f);
    const auto generate = ProcessorRig::sine (1000.0, 48000.0);
    for (int b = 0; b < 4; ++b)
        rig.run (generate);

    // A builder holds the configuration (the blocks fade to the delayed input and let go).
    auto& ownership = rig.processor->ownership;
    std::atomic<bool> owned { false }, release { false };
    // The builder holds ownership until `release` is set and then publishes. Meanwhile, the audio
    // thread must keep producing blocks.
    std::thread builder ([&]
    {
        owned = ownership.acquire (60000, [] { return false; });
        while (! release)
            std::this_thread::yield();
        ownership.publish();
    });
    // Blocks keep running while the builder takes ownership, so acquiring it never waits on a
    // stalled audio thread.
    ASSERT_TRUE (waitUntil ([&] { rig.run (generate); return owned.load(); }));

    // An input gain of +1 dB and an output gain of -6 dB give -5 dB (about 0.562), and band 4's
    // +12 dB boost is absent. Because each sample is compared at its own index, these settings
    // delay the signal by zero samples.
    const float gain = std::pow (10.0f, -5.0f / 20.0f);
    for (int b = 0; b < 20; ++b)
    {
        const auto start = rig.position;
        const auto out = rig.run (generate);
        for (int s = 0; s < out.getNumSamples(); ++s)
            ASSERT_NEAR (out.getSample (0, s), gain * generate (0, start + s), 1.0e-5f);
    }
    // The builder is released and joined before the meters are read, so the thread does not
    // outlive the rig.
    release = true;
    builder.join();

    EXPECT_GT (rig.processor->postAnalyser.frameCounter.load(), frames);
    EXPECT_GT (rig.processor->loudnessMeter.momentaryLufs.load(), -120.0f);
}

TEST (ProcessorBlock, ZeroLatencyPathRunsTheEqualiser)
{
    // Runs at 1x and at 4x oversampling, where osMode 2 means a factor of 1 << 2.
    for (int osMode : { 0, 2 })
    {
        ProcessorRig rig;
        rig.setAndSettle ("osMode", (float) osMode);
        rig.useSingleBell (4, 1000.0f, 6.0f);
        rig.set ("outGain", -2.0f);

        juce::AudioBuffer<float> out;
        for (int b = 0; b < 60; ++b)
            out = rig.run (ProcessorRig::sine (1000.0, 48000.0));
        // A sine of peak 0.5 has an RMS of 0.354 (-9.03 dB). A +6 dB bell and -2 dB of output gain
        // add 4 dB, giving -5.03 dB.
        EXPECT_NEAR (rmsDb (out, 0), juce::Decibels::gainToDecibels (0.5 / std::sqrt (2.0)) + 4.0, 0.05) << osMode;
    }
}

TEST (ProcessorBlock, ParameterCopyMarksRedesignOnlyForShapeChanges)
{
    ProcessorRig rig;
    auto& band = rig.processor->eqEngine.bands[6];
    struct Case { const char* suffix; float value; bool redesigns; };
    const Case cases[] = {
        { "freq", 2000.0f, true }, { "gain", 3.0f, true }, { "q", 2.0f, true }, { "type", 1.0f, true },
        { "slope", 3.0f, true }, { "dyn", 1.0f, true },
        { "chan", 3.0f, false }, { "dthr", -12.0f, false }, { "drat", 4.0f, false },
        { "datk", 30.0f, false }, { "drel", 300.0f, false }, { "solo", 1.0f, false }, { "on", 1.0f, false },
    };
    for (const auto& c : cases)
    {
        // Syncing before clearing the flag means only this case's parameter change can set it
        // again.
        rig.processor->updateEngineParameters();
        band.needsRedesign = false;
        rig.set (bandParamID (6, c.suffix), c.value);
        rig.processor->updateEngineParameters();
        EXPECT_EQ (band.needsRedesign, c.redesigns) << c.suffix;
    }
    // The values persist after the loop: slope index 3 becomes 24 dB per octave, and attack and
    // release coefficients use exp(-1 / (ms * 0.001 * rate)). For example, 30 ms at 48 kHz gives
    // exp(-1/1440) ≈ 0.99931.
    EXPECT_EQ (band.channelRouting, 3);
    EXPECT_EQ (band.slopeDbPerOct, 24);
    EXPECT_TRUE (rig.processor->eqEngine.soloFlags[6]);
    EXPECT_NEAR (band.attackCoeff, std::exp (-1.0 / (30.0 * 0.001 * 48000.0)), 1.0e-12);
    EXPECT_NEAR (band.releaseCoeff, std::exp (-1.0 / (300.0 * 0.001 * 48000.0)), 1.0e-12);
}

TEST (ProcessorBlock, HashFollowsBandShapesOnly)
{
    BrelkEQAudioProcessor p;
    const auto base = p.computeParameterHash();

    // One FNV-1a step XORs the value into the state and then multiplies by the 64-bit FNV prime
    // 1099511628211.
    uint64_t expected = fnv1aOffsetBasis;
    fnv1aMix (expected, 7);
    EXPECT_EQ (expected, (fnv1aOffsetBasis ^ 7) * 1099511628211ull);

    // Each probe restores the old normalised value, so every case starts from the same hash. The
    // final check against `base` confirms that.
    const auto changed = [&p] (const juce::String& id, float value)
    {
        auto* parameter = p.apvts.getParameter (id);
        const float old = parameter->getValue();
        const auto before = p.computeParameterHash();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        const bool differs = p.computeParameterHash() != before;
        parameter->setValueNotifyingHost (old);
        return differs;
    };
    EXPECT_TRUE (changed ("b3_freq", 5000.0f));
    EXPECT_TRUE (changed ("b3_gain", 1.0f));
    EXPECT_TRUE (changed ("b3_q", 4.0f));
    EXPECT_TRUE (changed ("b3_on", 1.0f));
    EXPECT_TRUE (changed ("b3_type", 2.0f));
    EXPECT_TRUE (changed ("b3_slope", 5.0f));
    EXPECT_TRUE (changed ("b3_solo", 1.0f));
    // Only band shape counts toward the hash: frequency, gain, Q, on, type, slope and solo.
    // Bypass, dynamics, routing, sidechain and the global gains do not.
    EXPECT_FALSE (changed ("bypass", 1.0f)) << "bypass crossfades around the kernels";
    EXPECT_FALSE (changed ("b3_dthr", -10.0f));
    EXPECT_FALSE (changed ("b3_chan", 2.0f));
    EXPECT_FALSE (changed ("b3_dyn", 1.0f));
    EXPECT_FALSE (changed ("b3_extsc", 1.0f));
    EXPECT_FALSE (changed ("inGain", 5.0f));
    EXPECT_FALSE (changed ("outGain", 5.0f));
    EXPECT_EQ (p.computeParameterHash(), base);
}

TEST (ProcessorBlock, BandSettingsReachTheEngineAfterIdleBlocks)
{
    ProcessorRig rig;
    auto& band = rig.processor->eqEngine.bands[5];
    // Four silent blocks give the processor time to copy the parameter values into the band.
    const auto idle = [&rig] { for (int b = 0; b < 4; ++b) rig.run ([] (int, int64_t) { return 0.0f; }); };
    idle();

    // Through the parameter, and straight into its value as some hosts' wrappers do.
    rig.set (bandParamID (5, "gain"), 4.5f);
    idle();
    EXPECT_FLOAT_EQ (band.gainDb, 4.5f);

    // Storing directly into the parameter value skips host notification, so the processor must
    // find the change on its own.
    rig.processor->bandParams[5][bpFreq]->store (3000.0f);
    idle();
    EXPECT_FLOAT_EQ (band.frequency, 3000.0f);

    // A value that is not finite reads as the default, and a later finite one is taken up.
    rig.processor->bandParams[5][bpQ]->store (std::numeric_limits<float>::quiet_NaN());
    idle();
    EXPECT_FLOAT_EQ (band.q, rig.processor->bandParamDefaults[5][bpQ]);
    rig.processor->bandParams[5][bpQ]->store (3.0f);
    idle();
    EXPECT_FLOAT_EQ (band.q, 3.0f);
}

TEST (ProcessorBlock, PhaseFixSwitchedOffRestoresTheEqualiserBypass)
{
    ProcessorRig rig;
    rig.useSingleBell (4, 1000.0f, 6.0f);
    rig.set ("bypass", 1.0f);
    // While the phase fix is on, the equaliser itself is not bypassed. Switching the fix off must
    // bring back the bypass that was set earlier.
    rig.setAndSettle ("phaseFix", 1.0f);
    for (int b = 0; b < 4; ++b)
        rig.run (ProcessorRig::sine (1000.0, 48000.0));
    EXPECT_FALSE (rig.processor->eqEngine.bypassed) << "the phase fix crossfades around the equaliser";

    rig.setAndSettle ("phaseFix", 0.0f);
    rig.run (ProcessorRig::sine (1000.0, 48000.0));
    EXPECT_TRUE (rig.processor->eqEngine.bypassed);
}

TEST (ProcessorBlock, SmallBlocksTakeParameterMovesAtOnceAndRawStoresWithinTheScanInterval)
{
    for (const int mode : { 0, 2 })
    {
        SCOPED_TRACE (mode);
        // The loop tries modes 0 and 2 with 64-sample blocks. A parameter move must reach the band
        // on the very next block.
        ProcessorRig rig (48000.0, 64);
        rig.setAndSettle ("procMode", (float) mode);
        auto& band = rig.processor->eqEngine.bands[5];
        const auto silence = [] (int, int64_t) { return 0.0f; };
        for (int b = 0; b < 16; ++b)
            rig.run (silence);

        rig.set (bandParamID (5, "gain"), 4.5f);
        rig.run (silence);
        EXPECT_FLOAT_EQ (band.gainDb, 4.5f) << "on the first block after the move";
        // In mode 2, the smoothed values used for the kernel design also jump straight to the
        // target instead of gliding.
        if (mode == 2)
        {
            EXPECT_FLOAT_EQ (band.smoothedGainDb, 4.5f) << "the kernel's design takes it at once";
        }

        rig.processor->bandParams[5][bpFreq]->store (3000.0f);
        // The loop runs ceil(rawScanInterval / 64) blocks, enough for one scan of raw stores.
        for (int done = 0; done < BrelkEQAudioProcessor::rawScanInterval; done += 64)
            rig.run (silence);
        EXPECT_FLOAT_EQ (band.frequency, 3000.0f);
        if (mode == 2)
        {
            EXPECT_FLOAT_EQ (band.smoothedFrequency, 3000.0f);
        }
    }
}
