#include "ProcessorRig.h"

#include <gtest/gtest.h>

namespace
{
    struct Setting { const char* name; int procMode; bool phaseFix; };

    void prepareSetting (ProcessorRig& rig, const Setting& setting)
    {
        rig.setAndSettle ("procMode", (float) setting.procMode);
        rig.setAndSettle ("phaseFix", setting.phaseFix ? 1.0f : 0.0f);
        rig.useSingleBell (4, 300.0f, 9.0f);
    }

    // Builds the kernels on this thread for the current settings and puts them in use,
    // as the workers would after any request.
    void buildKernelsNow (ProcessorRig& rig)
    {
        auto& p = *rig.processor;
        if (p.processingMode != 0)
        {
            p.phaseProcessor.buildKernel();
            p.phaseProcessor.applyPendingKernelNow();
        }
        else if (p.phaseFix.isReady())
        {
            p.phaseFix.buildKernel();
            p.phaseFix.applyPendingKernelNow();
        }
    }
}

// Un-bypassing brings the equaliser back at the end of the 10 ms crossfade, not when
// a worker has rebuilt a kernel: bypass is no part of the kernels.
TEST (ProcessorUnbypass, EqualisedOutputReturnsWithTheEndOfTheCrossfade)
{
    const Setting settings[] = { { "Natural Phase", 1, false }, { "Linear Phase", 2, false }, { "Zero Latency + Phase Fix", 0, true } };

    for (const auto& setting : settings)
    {
        SCOPED_TRACE (setting.name);
        ProcessorRig rig, reference;
        const auto signal = ProcessorRig::sine (300.0, 48000.0);

        for (auto* r : { &rig, &reference })
        {
            prepareSetting (*r, setting);
            r->run (signal);
            buildKernelsNow (*r);
        }

        const int latency = rig.processor->getLatencySamples();
        ASSERT_GT (latency, 0);
        ASSERT_EQ (latency, reference.processor->getLatencySamples());

        // A long bypass, with every kernel the workers would build meanwhile in use.
        rig.set ("bypass", 1.0f);
        for (int phase = 0; phase < 2; ++phase)
        {
            for (int b = 0; b < 20; ++b)
            {
                const auto start = rig.position;
                const auto out = rig.run (signal);
                reference.run (signal);
                if (phase == 1)
                {
                    for (int s = 0; s < out.getNumSamples(); ++s)
                        ASSERT_NEAR (out.getSample (0, s), signal (0, start + s - latency), 1.0e-6f) << "bypassed: the input delayed by the latency";
                }
            }
            buildKernelsNow (rig);
            buildKernelsNow (reference);
        }

        rig.set ("bypass", 0.0f);
        const int crossfade = 480;
        float worst = 0.0f;
        for (int b = 0; b < 10; ++b)
        {
            const auto out = rig.run (signal);
            const auto expected = reference.run (signal);
            for (int s = b == 0 ? crossfade : 0; s < out.getNumSamples(); ++s)
                for (int ch = 0; ch < out.getNumChannels(); ++ch)
                    worst = std::max (worst, std::abs (out.getSample (ch, s) - expected.getSample (ch, s)));
        }
        EXPECT_LT (worst, 1.0e-4f);
    }
}
