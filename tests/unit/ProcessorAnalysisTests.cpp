/*
 * Checks that the processor's spectrum analysers, loudness and true-peak meters, correlation meter
 * and phase warning stay still until `analysisEnabled` is set, and that they then follow test
 * tones. Each test builds a fresh ProcessorRig, feeds it blocks of a generated signal and reads
 * the atomics the processor publishes. The phase-warning test times how long the flag takes to
 * rise under anti-phase input and how long it takes to clear under in-phase input.
 */
#include "ProcessorRig.h"

#include <gtest/gtest.h>

namespace
{
    // R = -L at -20 dBFS.
    float antiPhase (int ch, int64_t i)
    {
        // The phase comes from the sample index the rig passes in, so the 440 Hz tone carries on
        // across block boundaries without a jump.
        const float v = 0.1f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) i / 48000.0);
        return ch == 0 ? v : -v;
    }

    // This is the same tone on both channels, so the correlation sits near +1.
    float inPhase (int, int64_t i)
    {
        return 0.1f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) i / 48000.0);
    }

    // Runs whole blocks until the warning equals `state`, so the result is a multiple of one
    // block's length. If the warning never gets there, the result stops at about `limit`, and the
    // caller's bounds then fail.
    double secondsUntil (ProcessorRig& rig, const std::function<float (int, int64_t)>& signal, bool state, double limit)
    {
        double seconds = 0.0;
        while (rig.processor->phaseWarning.load() != state && seconds < limit)
        {
            rig.run (signal);
            seconds += rig.blockSize / rig.sampleRate;
        }
        return seconds;
    }
}

// `analysisEnabled` is never set here, so after 200 blocks of anti-phase input the counters are
// unchanged and both meters still read their -120 dB floor.
TEST (ProcessorAnalysis, NothingMovesWithoutAnEditor)
{
    ProcessorRig rig;
    const int preFrames = rig.processor->preAnalyser.frameCounter.load();
    const int postFrames = rig.processor->postAnalyser.frameCounter.load();
    for (int b = 0; b < 200; ++b)
        rig.run (antiPhase);
    EXPECT_EQ (rig.processor->preAnalyser.frameCounter.load(), preFrames);
    EXPECT_EQ (rig.processor->postAnalyser.frameCounter.load(), postFrames);
    EXPECT_EQ (rig.processor->loudnessMeter.momentaryLufs.load(), -120.0f);
    EXPECT_EQ (rig.processor->truePeakMeter.heldPeakDb.load(), -120.0f);
    EXPECT_FALSE (rig.processor->phaseWarning.load());
}

TEST (ProcessorAnalysis, MetersRunWhileAnEditorExists)
{
    ProcessorRig rig;
    // Band 0 is switched off so it does not shape the tone, and the true peak of the 0.1 amplitude
    // tone then reads about -20 dB.
    rig.set ("b0_on", 0.0f);
    rig.processor->analysisEnabled = true;
    const int preFrames = rig.processor->preAnalyser.frameCounter.load();
    for (int b = 0; b < 100; ++b)
        rig.run (inPhase);
    EXPECT_GT (rig.processor->preAnalyser.frameCounter.load(), preFrames + 10);
    EXPECT_GT (rig.processor->postAnalyser.frameCounter.load(), preFrames + 10);
    EXPECT_GT (rig.processor->loudnessMeter.momentaryLufs.load(), -40.0f);
    EXPECT_NEAR (rig.processor->truePeakMeter.heldPeakDb.load(), -20.0f, 0.3f);
    EXPECT_GT (rig.processor->postCorrelation.correlation.load(), 0.9f);
}

TEST (ProcessorAnalysis, PhaseWarningRisesAfterSevenTenthsOfASecondAndDrainsFourTimesFaster)
{
    ProcessorRig rig;
    rig.processor->analysisEnabled = true;
    rig.set ("b0_on", 0.0f);

    const double rise = secondsUntil (rig, antiPhase, true, 5.0);
    EXPECT_GT (rise, 0.7);
    EXPECT_LT (rise, 1.2) << "the correlation meter needs a moment to fall below -0.4";

    double total = rise;
    while (total < 10.0)
    {
        rig.run (antiPhase);
        total += rig.blockSize / rig.sampleRate;
    }

    const double drain = secondsUntil (rig, inPhase, false, 10.0);
    // The expected drain assumes the warning drains at four times the rate it builds. For example,
    // a total of 10.0 s gives (10 - 0.7 - 0.25) / 4 ≈ 2.26 s, within 0.25 s.
    EXPECT_NEAR (drain, (total - 0.7 - 0.25) / 4.0, 0.25);
}

TEST (ProcessorAnalysis, SilenceNeverRaisesThePhaseWarning)
{
    ProcessorRig rig;
    rig.processor->analysisEnabled = true;
    for (int b = 0; b < 200; ++b)
        rig.run ([] (int ch, int64_t) { return ch == 0 ? 0.00005f : -0.00005f; });
    EXPECT_FALSE (rig.processor->phaseWarning.load());
}

TEST (ProcessorAnalysis, MonoBusReportsFullCorrelation)
{
    ProcessorRig rig (48000.0, 512, 1);
    rig.processor->analysisEnabled = true;
    for (int b = 0; b < 200; ++b)
        rig.run (inPhase);
    // With one channel there is nothing to compare against, so the correlation reads exactly 1.
    EXPECT_EQ (rig.processor->postCorrelation.correlation.load(), 1.0f);
    EXPECT_FALSE (rig.processor->phaseWarning.load());
    EXPECT_GT (rig.processor->loudnessMeter.momentaryLufs.load(), -40.0f);
}
