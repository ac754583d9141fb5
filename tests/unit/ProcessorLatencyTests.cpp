/*
 * Checks the latency the processor reports for each processing mode, phase-fix setting and
 * oversampling factor. The expected value is a base latency plus the latency of an equivalent JUCE
 * oversampler. The tests also check that the phase-fix and phase-processor worker threads run only
 * in the modes that use them, that oversampling prepares the engine and work buffer at the higher
 * rate, that a mono bus prepares one channel, and that a Phase Fix mode change leaves the
 * configuration alone.
 */
#include "ProcessorRig.h"

#include <gtest/gtest.h>

namespace
{
    // Builds a JUCE oversampler with two channels, osMode half-band equiripple FIR stages, maximum
    // quality and integer latency, then rounds its latency. osMode 0 means no oversampler, so it
    // returns 0.
    int oversamplerLatency (int osMode)
    {
        if (osMode == 0)
            return 0;
        juce::dsp::Oversampling<float> os (2, (size_t) osMode, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
        os.initProcessing (512);
        return juce::roundToInt (os.getLatencyInSamples());
    }
}

TEST (ProcessorLatency, ReportedLatencyPerModeAndOversampling)
{
    struct Case { int procMode; bool phaseFix; int latencyAt1x; };
    // The phase fix adds 512 samples only in mode 0. In modes 1 and 2 the fix thread does not run,
    // so the base latency is unchanged.
    const Case cases[] = {
        { 0, false, 0 }, { 0, true, 512 }, { 1, false, 256 }, { 2, false, 2048 },
        { 1, true, 256 }, { 2, true, 2048 },
    };
    for (const auto& c : cases)
        for (int osMode = 0; osMode < 4; ++osMode)
        {
            ProcessorRig rig;
            rig.setAndSettle ("procMode", (float) c.procMode);
            rig.setAndSettle ("phaseFix", c.phaseFix ? 1.0f : 0.0f);
            rig.setAndSettle ("osMode", (float) osMode);
            const int expected = c.latencyAt1x + oversamplerLatency (osMode);
            EXPECT_EQ (rig.processor->latencySamples, expected) << c.procMode << " " << c.phaseFix << " " << osMode;
            EXPECT_EQ (rig.processor->getLatencySamples(), expected);
            EXPECT_EQ (rig.processor->oversamplingFactor, 1 << osMode);
            EXPECT_EQ (rig.processor->phaseFix.isThreadRunning(), c.phaseFix && c.procMode == 0);
            EXPECT_EQ (rig.processor->phaseProcessor.isThreadRunning(), c.procMode != 0);
            EXPECT_EQ (rig.processor->oversampler != nullptr, osMode > 0);
        }
}

TEST (ProcessorLatency, LatencyInMilliseconds)
{
    ProcessorRig rig;
    EXPECT_EQ (rig.processor->getLatencyMs(), 0.0f);
    rig.setAndSettle ("procMode", 2.0f);
    // Linear Phase at 48 kHz has 2048 samples of latency: 2048 / 48000 s ≈ 42.67 ms.
    EXPECT_NEAR (rig.processor->getLatencyMs(), 42.67f, 0.01f);
    // A sample rate of zero must give 0 ms rather than dividing by zero.
    rig.processor->currentSampleRate = 0.0;
    EXPECT_EQ (rig.processor->getLatencyMs(), 0.0f);
}

TEST (ProcessorLatency, OversamplingPreparesTheEngineAtTheHigherRate)
{
    ProcessorRig rig (44100.0, 256);
    rig.setAndSettle ("osMode", 2.0f);
    // osMode 2 is 4x oversampling, so the engine runs at 176400 Hz and the work buffer holds 1024
    // samples.
    EXPECT_EQ (rig.processor->eqEngine.sampleRate, 4 * 44100.0);
    EXPECT_EQ (rig.processor->workBuffer.getNumSamples(), 4 * 256);
    rig.setAndSettle ("osMode", 0.0f);
    EXPECT_EQ (rig.processor->oversampler, nullptr);
    EXPECT_EQ (rig.processor->eqEngine.sampleRate, 44100.0);
}

TEST (ProcessorLatency, MonoBusPreparesOneChannel)
{
    ProcessorRig rig (48000.0, 512, 1);
    rig.setAndSettle ("osMode", 1.0f);
    EXPECT_EQ (rig.processor->eqEngine.numChannels, 1);
    EXPECT_EQ (rig.processor->workBuffer.getNumChannels(), 1);
}

// A Phase Fix mode changes the kernel, not its length: the correction keeps running.
TEST (ProcessorLatency, PhaseFixModeChangeKeepsTheLatency)
{
    ProcessorRig rig;
    rig.setAndSettle ("phaseFix", 1.0f);
    // A Phase Fix mode change only swaps the kernel, so the reconfiguration count stays the same
    // and the latency remains 512.
    const int count = rig.processor->getReconfigurationCount();
    rig.setAndSettle ("pfMode", 2.0f);
    EXPECT_EQ (rig.processor->getReconfigurationCount(), count);
    EXPECT_EQ (rig.processor->latencySamples, 512);
}
