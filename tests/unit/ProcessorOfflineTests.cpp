#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
    const auto silence = [] (int, int64_t) { return 0.0f; };

    // Level in dB at 1 kHz of the response to an impulse sent with the next block,
    // read over everything the kernel can spread it to.
    double levelAt1kHz (ProcessorRig& rig)
    {
        const auto start = rig.position;
        const int length = rig.processor->latencySamples + 4096;
        std::complex<double> sum;

        for (int done = 0; done < length; done += rig.blockSize)
        {
            const auto out = rig.run ([start] (int, int64_t i) { return i == start ? 1.0f : 0.0f; });

            for (int s = 0; s < out.getNumSamples(); ++s)
                sum += (double) out.getSample (0, s)
                       * std::polar (1.0, -juce::MathConstants<double>::twoPi * 1000.0 * (done + s) / rig.sampleRate);
        }

        return 20.0 * std::log10 (std::abs (sum));
    }

    // Real time: runs blocks until the worker's kernel is in force.
    void settleInRealTime (ProcessorRig& rig)
    {
        auto& phase = rig.processor->phaseProcessor;
        rig.run (silence);
        ASSERT_TRUE (waitUntil ([&]
        {
            const bool built = phase.isWorkerIdle();
            rig.run (silence);
            return built && ! phase.isKernelWaiting();
        })) << "the worker never delivered its kernel";

        for (int i = 0; i < 16; ++i)   // past the crossfade
            rig.run (silence);
    }
}

// A host may switch between real time and offline between any two blocks. Offline the
// block that carries a change is processed with its kernel, and a mode change is built on
// the rendering thread, without the message loop or the worker: the output fades to the
// input delayed by the new latency, the new configuration is built, and it fades in.
TEST (ProcessorOffline, SwitchingBetweenRealTimeAndOfflineKeepsTheKernelCurrent)
{
    ProcessorRig rig;
    rig.setAndSettle ("procMode", 2.0f);
    rig.useSingleBell (4, 1000.0f, 6.0f);
    settleInRealTime (rig);
    EXPECT_NEAR (levelAt1kHz (rig), 6.0, 0.1);

    // The request goes to the worker in real time; the next block is offline.
    rig.set (bandParamID (4, "gain"), 12.0f);
    rig.run (silence);
    rig.processor->setNonRealtime (true);
    EXPECT_NEAR (levelAt1kHz (rig), 12.0, 0.1);

    const int reconfigurations = rig.processor->getReconfigurationCount();
    const int builtHere = BrelkEQAudioProcessor::reconfigurationsRunOnThisThread();
    rig.set ("procMode", 1.0f);
    rig.set (bandParamID (4, "gain"), -6.0f);
    for (int b = 0; b < 3; ++b)
        rig.run (silence);
    EXPECT_EQ (rig.processor->latencySamples, 256) << "Natural Phase without the message loop";
    EXPECT_EQ (BrelkEQAudioProcessor::reconfigurationsRunOnThisThread(), builtHere + 1) << "built by the rendering thread";
    EXPECT_NEAR (levelAt1kHz (rig), -6.0, 0.1);
    runMessageLoop (30);
    EXPECT_EQ (rig.processor->getReconfigurationCount(), reconfigurations + 1) << "the message loop found nothing left to do";

    rig.processor->setNonRealtime (false);
    rig.set (bandParamID (4, "gain"), 3.0f);
    settleInRealTime (rig);
    EXPECT_NEAR (levelAt1kHz (rig), 3.0, 0.1);
}
