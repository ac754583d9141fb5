/*
 * Checks the processing modes through ProcessorRig: that bypass keeps the reported latency without
 * a click, that both channels are shaped alike, that blocks longer than announced come out whole
 * and finite, and that random parameter changes from another thread leave the output bounded. The
 * tests that need phase-mode kernels first call settleKernels. It keeps running blocks until both
 * workers are settled and neither has a kernel waiting, then runs four more blocks past the
 * crossfade, so that what is measured is the new kernel alone and not the old one or a blend.
 */
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    std::function<float (int, int64_t)> sineAt (double hz, float amplitude = 0.5f)
    {
        return ProcessorRig::sine (hz, 48000.0, amplitude);
    }

    // A worker whose thread isn't running counts as settled, so it never holds up the wait.
    bool isSettled (const KernelWorkerThread& worker)
    {
        return ! worker.isThreadRunning() || worker.isWorkerIdle();
    }

    // Runs blocks while the worker threads build their kernels, until the kernels for
    // the current settings have been taken up by the audio path.
    void settleKernels (ProcessorRig& rig, const std::function<float (int, int64_t)>& signal)
    {
        auto& processor = *rig.processor;
        rig.run (signal);   // the block that asks for the kernels

        const bool settled = waitUntil ([&]
        {
            // built is read before the block runs, so any kernel published up to that point is
            // taken up by this block, and the isKernelWaiting checks then confirm nothing is left
            // unclaimed.
            const bool built = isSettled (processor.phaseProcessor) && isSettled (processor.phaseFix);
            rig.run (signal);   // takes up whatever was published meanwhile
            return built && ! processor.phaseProcessor.isKernelWaiting() && ! processor.phaseFix.isKernelWaiting();
        });
        ASSERT_TRUE (settled) << "the workers never delivered their kernels";

        // The count of four is what the existing comment calls past the crossfade; fewer blocks
        // could leave measurements inside the fade.
        for (int i = 0; i < 4; ++i)   // past the crossfade to the new kernel
            rig.run (signal);
    }
}

TEST (ProcessorModes, BypassInPhaseModesKeepsTheReportedLatencyAndDoesNotClick)
{
    for (int mode : { 1, 2 })
    {
        ProcessorRig rig;
        rig.setAndSettle ("procMode", (float) mode);
        rig.useSingleBell (4, 300.0f, 9.0f);
        const auto signal = sineAt (300.0);
        settleKernels (rig, signal);

        const int latency = rig.processor->latencySamples;
        ASSERT_GT (latency, 0);

        rig.set ("bypass", 1.0f);
        float largestStep = 0.0f;
        float previous = 0.0f;
        bool first = true;
        // The first two bypassed blocks are only checked for steps, which leaves room for any fade
        // into bypass; from block 2 on, every sample must equal the input exactly latency samples
        // earlier.
        for (int b = 0; b < 10; ++b)
        {
            const auto start = rig.position;
            const auto out = rig.run (signal);
            for (int s = 0; s < out.getNumSamples(); ++s)
            {
                const float v = out.getSample (0, s);
                if (! first)
                    largestStep = std::max (largestStep, std::abs (v - previous));
                previous = v;
                first = false;
                if (b >= 2)
                {
                    ASSERT_EQ (v, signal (0, start + s - latency)) << "bypassed output is the input delayed by the latency";
                }
            }
        }
        // A 300 Hz sine of 0.5 (up to +9 dB) moves at most about 0.055 per sample at 48 kHz.
        EXPECT_LT (largestStep, 0.07f) << mode;
    }
}

TEST (ProcessorModes, PhaseModesShapeEveryChannelAlike)
{
    ProcessorRig rig;
    rig.setAndSettle ("procMode", 2.0f);
    rig.useSingleBell (4, 1000.0f, -12.0f);
    rig.set ("b4_chan", 1.0f);
    const auto signal = sineAt (1000.0);
    settleKernels (rig, signal);

    const auto out = rig.run (signal);
    // A 0.5 sine has an RMS of 0.5/√2, about 0.354; -12 dB scales it by about 0.251, so about
    // 0.0888 is expected on each channel, within 2%.
    const double expected = 0.5 / std::sqrt (2.0) * juce::Decibels::decibelsToGain (-12.0);
    EXPECT_NEAR (out.getRMSLevel (0, 0, out.getNumSamples()), expected, expected * 0.02);
    EXPECT_NEAR (out.getRMSLevel (1, 0, out.getNumSamples()), expected, expected * 0.02);
}

TEST (ProcessorModes, BlocksLongerThanAnnouncedAreProcessedWhole)
{
    for (int mode : { 0, 1, 2 })
        for (int osMode : { 0, 2 })
        {
            // The block size is announced as 256, and the runs below are 1000, 4096 and 257
            // samples, each above that maximum.
            ProcessorRig rig (48000.0, 256);
            rig.setAndSettle ("procMode", (float) mode);
            rig.setAndSettle ("osMode", (float) osMode);
            rig.setAndSettle ("phaseFix", 1.0f);
            const auto signal = sineAt (440.0);
            settleKernels (rig, signal);

            for (int n : { 1000, 4096, 257 })
            {
                const auto out = rig.run (signal, n);
                for (int ch = 0; ch < out.getNumChannels(); ++ch)
                    for (int s = 0; s < n; ++s)
                        ASSERT_TRUE (std::isfinite (out.getSample (ch, s)));
                // Only the last 200 samples are measured, so the start of each long block is left
                // out; an unchanged 0.5 sine gives about 0.354.
                EXPECT_NEAR (out.getRMSLevel (0, n - 200, 200), 0.5 / std::sqrt (2.0), 0.05) << mode << " " << osMode << " " << n;
            }
        }
}

TEST (ProcessorModes, ChangesFromAnotherThreadWhileAudioRuns)
{
    ProcessorRig rig (48000.0, 256);
    std::atomic<bool> stop { false };
    std::thread automation ([&]
    {
        juce::Random random (1234);
        const char* const ids[] = { "procMode", "osMode", "phaseFix", "pfMode", "phaseFixAmt", "bypass", "b4_freq",
                                    "b4_gain", "b4_type", "b4_on", "b7_slope", "b7_type", "b7_on", "polFlip", "b2_dyn" };
        while (! stop)
        {
            // Every 3 ms one of the ids is picked at random and set to a random normalised value,
            // on a thread other than the one running blocks.
            auto* parameter = rig.processor->apvts.getParameter (ids[random.nextInt (juce::numElementsInArray (ids))]);
            parameter->setValueNotifyingHost (random.nextFloat());
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }
    });

    // The noise is seeded, so it is the same on every run; mutable lets nextFloat advance the
    // captured generator.
    const auto noise = [random = juce::Random (99)] (int, int64_t) mutable { return random.nextFloat() - 0.5f; };
    const auto started = juce::Time::getMillisecondCounter();
    while (juce::Time::getMillisecondCounter() - started < 3000)
    {
        const auto out = rig.run (noise);
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            for (int s = 0; s < out.getNumSamples(); ++s)
                ASSERT_TRUE (std::isfinite (out.getSample (ch, s)) && std::abs (out.getSample (ch, s)) < 1000.0f);
        // Gives the message loop a turn between blocks, so any work the changes leave for it gets
        // done while audio runs.
        runMessageLoop (1);
    }
    stop = true;
    automation.join();
}
