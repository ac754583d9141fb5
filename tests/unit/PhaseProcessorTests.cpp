#include "AllocationCounter.h"
#include "KernelTestHelpers.h"
#include "eq/EQEngine.h"
#include "phase/PhaseFix.h"
#include "phase/PhaseProcessor.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace
{
    using namespace kernel_test;

    std::vector<std::complex<float>> spectrumOf (const float* samples, int order)
    {
        const int n = 1 << order;
        std::vector<std::complex<float>> in ((size_t) n), out ((size_t) n);

        for (int i = 0; i < n; ++i)
            in[(size_t) i] = samples[i];

        juce::dsp::FFT (order).perform (in.data(), out.data(), false);
        return out;
    }
}

//==============================================================================
TEST (PhaseProcessorTest, OrderIsClampedAndLatencyIsHalfTheKernel)
{
    const struct { int order, expectedOrder; } cases[] = { { 5, 8 }, { 8, 8 }, { 12, 12 }, { 16, 16 }, { 20, 16 } };

    for (const auto& c : cases)
    {
        PhaseProcessor p;
        p.prepare (48000.0, 512, 2, 0, c.order);
        EXPECT_EQ (p.getFftOrder(), c.expectedOrder) << c.order;
        EXPECT_EQ (p.latencySamples, (1 << c.expectedOrder) / 2) << c.order;

        auto engine = makeEngine (48000.0, {});
        juce::AudioBuffer<float> kernel;
        PhaseProcessor::designKernel (*engine, c.order, 48000.0, kernel);
        EXPECT_EQ (kernel.getNumSamples(), 1 << c.expectedOrder) << c.order;
    }
}

TEST (PhaseProcessorTest, DcBinTakesTheFirstBinAboveAndNyquistIsZero)
{
    // N = 4096 at 48 kHz: the DC bin takes the response at 11.72 Hz. The windowed
    // kernel's DC gain is the mean of bins 0 and 1, i.e. that response; had DC taken
    // the low cut's own 0, it would be half of it.
    constexpr double fs = 48000.0;
    auto engine = makeEngine (fs, { { 3, 50.0f, 0.0f, 0.707f, 12 } });
    const double expectedDc = engine->getMagnitudeAt (fs / 4096.0);
    ASSERT_GT (expectedDc, 0.02);

    juce::AudioBuffer<float> kernel;
    PhaseProcessor::designKernel (*engine, 12, fs, kernel);

    double sum = 0.0, alternating = 0.0;

    for (int i = 0; i < kernel.getNumSamples(); ++i)
    {
        sum += kernel.getSample (0, i);
        alternating += (i % 2 == 0 ? 1.0 : -1.0) * kernel.getSample (0, i);
    }

    EXPECT_NEAR (sum, expectedDc, 0.03 * expectedDc);

    // Flat at the top: the Nyquist bin is 0, its neighbour 1, so the windowed gain
    // there is one half.
    EXPECT_NEAR (std::abs (alternating), 0.5, 0.01);
}

TEST (PhaseProcessorTest, UnitImpulseDelaysByHalfTheKernelFromTheFirstBlock)
{
    // Max block 256, blocks of 700: longer blocks are processed in pieces.
    const struct { int order, maxBlock, block, channels; } cases[] = {
        { 9, 512, 512, 2 }, { 12, 512, 512, 2 }, { 12, 256, 700, 2 }, { 10, 64, 64, 1 } };

    for (const auto& c : cases)
    {
        PhaseProcessor p;   // no engine: the unit impulse stays in force
        p.prepare (48000.0, c.maxBlock, c.channels, 2, c.order);

        const int delay = p.latencySamples;
        const auto out = impulseResponse (p, c.channels, 2 * delay + 100, c.block);

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_NEAR (out.getSample (ch, i), i == delay ? 1.0f : 0.0f, 1.0e-4f)
                    << "order " << c.order << " channel " << ch << " sample " << i;
    }
}

TEST (PhaseProcessorTest, PrepareDoesNotReviveThePreviousKernel)
{
    auto engine = makeEngine (48000.0, { { 0, 1000.0f, 12.0f, 1.0f } });
    PhaseProcessor p;
    p.engine = engine.get();
    p.prepare (48000.0, 512, 2, 2, 12);
    ASSERT_TRUE (waitForKernel (p));

    p.engine = nullptr;
    p.prepare (48000.0, 512, 2, 1, 9);
    const auto out = impulseResponse (p, 2, 1024, 512);

    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_NEAR (out.getSample (0, i), i == 256 ? 1.0f : 0.0f, 1.0e-4f) << i;
}

TEST (PhaseProcessorTest, KernelMagnitudeMatchesTheEngine)
{
    // "Linear Phase" at 1x: N = 4096 at 48 kHz, through the worker and the convolution.
    constexpr double fs = 48000.0;
    constexpr int order = 12, n = 1 << order;

    const struct { const char* name; BandSetting band; } cases[] = {
        { "flat", { 0, 1000.0f, 0.0f, 0.707f } },
        { "bell", { 0, 1000.0f, 9.0f, 1.5f } },
        { "low shelf", { 1, 800.0f, -8.0f, 0.707f } },
        { "high shelf", { 2, 2500.0f, 6.0f, 0.707f } },
    };

    for (const auto& c : cases)
    {
        auto engine = makeEngine (fs, { c.band });
        PhaseProcessor p;
        p.engine = engine.get();
        p.prepare (fs, 512, 2, 2, order);
        ASSERT_TRUE (waitForKernel (p)) << c.name;

        const auto out = impulseResponse (p, 2, n, 300);   // blocks across the partitions
        const auto spectrum = spectrumOf (out.getReadPointer (0), order);
        double worstDb = 0.0;

        for (int k = 1; k < n / 2; ++k)
        {
            const double f = fs * k / n;

            if (f < 20.0 || f > 20000.0)
                continue;

            const double expectedDb = 20.0 * std::log10 (engine->getMagnitudeAt (f));
            const double actualDb = 20.0 * std::log10 (std::abs (spectrum[(size_t) k]));
            worstDb = std::max (worstDb, std::abs (actualDb - expectedDb));
        }

        EXPECT_LT (worstDb, 0.1) << c.name;

        // Both channels through the same kernel (packed into one transform, so equal to
        // rounding).
        const auto tolerance = 1.0e-6f * out.getMagnitude (0, 0, n);

        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (out.getSample (1, i), out.getSample (0, i), tolerance) << c.name;
    }
}

TEST (PhaseProcessorTest, ModeZeroIgnoresRequestsAndLeavesAudioAlone)
{
    auto engine = makeEngine (48000.0, { { 0, 1000.0f, 12.0f, 1.0f } });
    PhaseProcessor p;
    p.engine = engine.get();
    p.prepare (48000.0, 512, 2, 0, 9);
    p.requestRebuild();
    EXPECT_FALSE (p.isThreadRunning());

    const auto out = impulseResponse (p, 2, 512, 512);
    EXPECT_EQ (out.getSample (0, 0), 1.0f);
    EXPECT_EQ (out.getMagnitude (0, 1, 511), 0.0f);
}

//==============================================================================
// Steady processing and the kernel hand-over (which moves the kernel into the
// convolution on the audio thread) must not allocate.
TEST (PhaseProcessorAllocationTest, ProcessDoesNotAllocate)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "allocations are not counted in this build";

    auto engine = makeEngine (48000.0, { { 0, 1000.0f, 6.0f, 1.0f } });
    PhaseProcessor kernelPath;
    PhaseFix phaseFix;
    kernelPath.engine = engine.get();
    phaseFix.engine = engine.get();
    kernelPath.prepare (48000.0, 512, 2, 2, 12);
    phaseFix.prepare (48000.0, 512, 2, 10);

    juce::AudioBuffer<float> block (2, 1024);   // two pieces per call
    juce::Random random (1);
    int handOvers = 0;

    for (int round = 0; round < 40; ++round)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (c, i, random.nextFloat() - 0.5f);

        handOvers += kernelPath.isKernelWaiting() ? 1 : 0;
        handOvers += phaseFix.isKernelWaiting() ? 1 : 0;
        phaseFix.amount = (round % 10 < 5) ? 0.5f : 1.0f;   // amount changes request rebuilds

        {
            ScopedAllocationCount allocations;
            kernelPath.process (block);
            phaseFix.process (block);
            kernelPath.requestRebuild();
            phaseFix.requestRebuild();
            ASSERT_EQ (allocations.count(), 0) << "round " << round;
        }

        // However slow the workers are, some rounds must see a kernel hand-over.
        if (round % 10 == 9)
            waitUntil ([&] { return kernelPath.isKernelWaiting() || phaseFix.isKernelWaiting(); });
        else
            juce::Thread::sleep (3);
    }

    EXPECT_GT (handOvers, 0);
}

TEST (PhaseProcessorTest, NewKernelTakesOverWithoutAGap)
{
    // A rebuild of the same curve must leave the output as it was: the new kernel
    // starts with the full input history, so the crossfade has nothing to cover.
    auto engine = makeEngine (48000.0, { { 0, 1000.0f, 9.0f, 1.0f }, { 1, 150.0f, -6.0f, 0.707f } });
    PhaseProcessor rebuilt, steady;

    for (auto* p : { &rebuilt, &steady })
    {
        p->engine = engine.get();
        p->prepare (48000.0, 512, 2, 2, 12);
        ASSERT_TRUE (waitForKernel (*p));
    }

    juce::AudioBuffer<float> a (2, 300), b (2, 300);   // blocks that straddle the partitions
    juce::Random random (3);
    bool switched = false;

    for (int round = 0; round < 80; ++round)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                a.setSample (c, i, random.nextFloat() - 0.5f);

        b.makeCopyOf (a, true);

        if (round == 20)
        {
            rebuilt.requestRebuild();

            switched = waitUntil ([&] { return rebuilt.isKernelWaiting(); });
        }

        rebuilt.process (a);
        steady.process (b);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_NEAR (a.getSample (c, i), b.getSample (c, i), 1.0e-4f) << round << " " << c << " " << i;
    }

    EXPECT_TRUE (switched);
    EXPECT_FALSE (rebuilt.isKernelWaiting());
}

// Offline rendering: each kernel is built on the calling thread and in force for the
// very next sample, for both workers.
TEST (PhaseProcessorTest, BuildingOnTheCallerPutsTheKernelInForceAtOnce)
{
    constexpr double fs = 48000.0;
    auto before = makeEngine (fs, { { 0, 1000.0f, 6.0f, 1.0f } });
    auto after = makeEngine (fs, { { 0, 1000.0f, 12.0f, 1.0f } });

    const auto expectResponse = [] (auto& worker, const juce::AudioBuffer<float>& kernel)
    {
        worker.updateKernelNow();
        const int n = kernel.getNumSamples();
        const auto response = impulseResponse (worker, 2, 2 * n, 512);

        for (int i = 0; i < 2 * n; ++i)
            ASSERT_NEAR (response.getSample (1, i), i < n ? kernel.getSample (0, i) : 0.0f, 1.0e-5f) << "sample " << i;
    };

    {
        PhaseProcessor p;
        p.engine = before.get();
        p.prepare (fs, 512, 2, 2, 12);
        p.setBuildingOnCaller (true);
        juce::AudioBuffer<float> kernel;
        PhaseProcessor::designKernel (*before, 12, fs, kernel);
        expectResponse (p, kernel);

        p.engine = after.get();
        p.requestRebuild();
        PhaseProcessor::designKernel (*after, 12, fs, kernel);
        expectResponse (p, kernel);
    }
    {
        PhaseFix fix;
        fix.engine = before.get();
        fix.amount = 1.0f;
        fix.prepare (fs, 512, 2, 10);
        fix.setBuildingOnCaller (true);
        auto design = std::make_unique<EQEngineDesign>();
        juce::AudioBuffer<float> kernel;
        PhaseFix::readSettledDesign (*before, *design);
        PhaseFix::designKernel (*design, 10, fs, 1, 1.0f, kernel);
        expectResponse (fix, kernel);

        // A new amount is seen without a request, as in real time.
        fix.amount = 0.5f;
        PhaseFix::designKernel (*design, 10, fs, 1, 0.5f, kernel);
        expectResponse (fix, kernel);
    }
}
