/*
 * Tests PhaseFix, which convolves audio with an FIR kernel that cancels a chosen amount of the
 * equaliser's phase while keeping the magnitude flat. The helpers design a kernel straight from an
 * engine by first reading its settled design and then calling designKernel. They also take a
 * kernel's spectrum with its centring delay removed, walk the FFT bins inside a frequency range,
 * and check that a buffer is a delayed unit impulse. The tests cover order clamping and latency,
 * the flat and bypassed cases, how the amount scales the phase, following the target a glide
 * settles on, the low end in Safe mode, delivery of the worker's kernel, disable and re-prepare,
 * and dynamic bands.
 */
#include "KernelTestHelpers.h"
#include "eq/EQEngine.h"
#include "phase/PhaseFix.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace
{
    using namespace kernel_test;

    constexpr double fs = 48000.0;

    juce::AudioBuffer<float> designFor (const EQEngine& engine, int order, int mode, float amount)
    {
        auto design = std::make_unique<EQEngineDesign>();
        // Reads the design the engine is settling towards, which is what the kernel is built from,
        // as the glide test below shows.
        PhaseFix::readSettledDesign (engine, *design);
        juce::AudioBuffer<float> kernel;
        PhaseFix::designKernel (*design, order, fs, mode, amount, kernel);
        return kernel;
    }

    // Spectrum of the kernel with its centring delay of N / 2 taken out, zero-padded
    // to `oversample` times the kernel length so that it also shows what happens
    // between the design bins.
    std::vector<std::complex<double>> centredSpectrum (const juce::AudioBuffer<float>& kernel, int oversample = 1)
    {
        const int n = kernel.getNumSamples();
        const int size = n * oversample;
        // Sizes here are powers of two, so the rounded log2 is the exact FFT order.
        const int order = juce::roundToInt (std::log2 (size));
        std::vector<std::complex<float>> in ((size_t) size), out ((size_t) size);

        // Only the first n entries are filled; the rest stay zero from the vector's construction
        // and act as the padding.
        for (int i = 0; i < n; ++i)
            in[(size_t) i] = kernel.getSample (0, i);

        juce::dsp::FFT (order).perform (in.data(), out.data(), false);

        std::vector<std::complex<double>> result ((size_t) size);

        // A delay of n / 2 on a grid of n * oversample bins turns bin k by -pi * k / oversample,
        // so multiplying by the opposite rotation removes it. For example, with oversample 4, bin
        // 8 is turned back by 2 pi.
        for (int k = 0; k < size; ++k)
            result[(size_t) k] = std::complex<double> (out[(size_t) k])
                                   * std::polar (1.0, juce::MathConstants<double>::pi * k / oversample);

        return result;
    }

    template <typename Fn>
    void forBins (int n, double lowHz, double highHz, Fn&& fn)
    {
        // Skips DC and stops below Nyquist. The frequency is fs * k / n, so with n = 4096, bin 1
        // is 11.72 Hz.
        for (int k = 1; k < n / 2; ++k)
        {
            const double f = fs * k / n;

            if (f >= lowHz && f <= highHz)
                fn (k, f);
        }
    }

    double wrap (double phase)
    {
        // std::remainder returns the phase folded into the range -pi to pi.
        return std::remainder (phase, juce::MathConstants<double>::twoPi);
    }

    void expectDelta (const juce::AudioBuffer<float>& out, int delay, float tolerance)
    {
        // An ASSERT failure here returns only from this helper, after reporting the channel and
        // sample.
        for (int c = 0; c < out.getNumChannels(); ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_NEAR (out.getSample (c, i), i == delay ? 1.0f : 0.0f, tolerance)
                    << "channel " << c << " sample " << i;
    }
}

//==============================================================================
TEST (PhaseFixTest, OrderIsClampedAndLatencyIsHalfTheKernel)
{
    // Orders outside 8 to 14 are clamped, so 7 becomes 8 and 15 becomes 14.
    const struct { int order, expectedOrder; } cases[] = { { 7, 8 }, { 8, 8 }, { 10, 10 }, { 14, 14 }, { 15, 14 } };
    auto engine = makeEngine (fs, { { 0, 1000.0f, 6.0f, 1.0f } });

    for (const auto& c : cases)
    {
        PhaseFix fix;
        fix.prepare (fs, 512, 2, c.order);
        EXPECT_EQ (fix.getFftOrder(), c.expectedOrder) << c.order;
        EXPECT_EQ (fix.latencySamples, (1 << c.expectedOrder) / 2) << c.order;
        // designKernel applies the same clamp, so for every case the kernel's length is twice the
        // latency.
        EXPECT_EQ (designFor (*engine, c.order, 1, 1.0f).getNumSamples(), 1 << c.expectedOrder) << c.order;
    }
}

TEST (PhaseFixTest, DelaysByHalfTheKernelFromTheFirstBlockAtEveryAmount)
{
    for (float amount : { 0.0f, 0.5f, 1.0f })
    {
        PhaseFix fix;   // no engine: the unit impulse stays in force
        fix.amount = amount;
        fix.prepare (fs, 256, 2, 10);
        // Order 10 gives a 1024-tap kernel and a 512-sample delay.
        expectDelta (impulseResponse (fix, 2, 1500, 600), 512, 1.0e-4f);
    }
}

TEST (PhaseFixTest, FlatEqualiserGivesAUnitImpulse)
{
    auto noBands = makeEngine (fs, {});

    for (float amount : { 0.0f, 0.5f, 1.0f })
    {
        const auto kernel = designFor (*noBands, 10, 1, amount);

        // The only nonzero tap is the centre, 1024 / 2 = 512, because a flat curve has no phase to
        // correct at any amount.
        for (int i = 0; i < kernel.getNumSamples(); ++i)
            ASSERT_NEAR (kernel.getSample (0, i), i == 512 ? 1.0f : 0.0f, 1.0e-5f) << amount << " " << i;
    }
}

// Bypass crossfades around the kernel, so the kernel stays the equaliser's correction
// and un-bypassing needs no rebuild.
TEST (PhaseFixTest, BypassLeavesTheKernelAlone)
{
    auto engine = makeEngine (fs, { { 3, 100.0f, 0.0f, 0.707f, 24 } });
    const auto active = designFor (*engine, 10, 1, 1.0f);
    engine->bypassed = true;
    // Applies the bypass flag to the engine before the second design.
    engine->updateCoefficients (0);
    const auto bypassed = designFor (*engine, 10, 1, 1.0f);

    // Tap 511 sits next to the centre, so a nonzero value there shows that the kernel really
    // corrects something.
    ASSERT_GT (std::abs (active.getSample (0, 511)), 1.0e-3f) << "a correction, not a unit impulse";
    for (int i = 0; i < active.getNumSamples(); ++i)
        ASSERT_EQ (bypassed.getSample (0, i), active.getSample (0, i)) << i;
}

TEST (PhaseFixTest, AmountScalesTheCorrectionWithoutTouchingTheMagnitude)
{
    // A 24 dB/oct low cut: its phase passes 180 degrees at the corner, where mixing a
    // dry and a corrected copy at amount 0.5 would notch, and where scaling a wrapped
    // phase would put a jump into the kernel.
    constexpr int order = 12, oversample = 4, size = oversample << order;
    auto engine = makeEngine (fs, { { 3, 200.0f, 0.0f, 0.707f, 24 }, { 0, 3000.0f, 8.0f, 2.0f } });

    const auto none = designFor (*engine, order, 1, 0.0f);

    // At amount 0 the kernel must be exactly a unit impulse at 4096 / 2 = 2048.
    for (int i = 0; i < none.getNumSamples(); ++i)
        ASSERT_EQ (none.getSample (0, i), i == 2048 ? 1.0f : 0.0f) << i;

    // The equaliser's phase, unwrapped from the top of the band downwards on the fine grid.
    std::vector<double> eqPhase ((size_t) size / 2);
    // fs / 2 * (size / 2 - 1) / (size / 2) is the frequency of the highest bin below Nyquist,
    // where the unwrapping starts.
    double previous = std::arg (engine->getComplexResponseAt (fs / 2 * (size / 2 - 1) / (size / 2)));

    for (int k = size / 2 - 1; k > 0; --k)
    {
        const auto wrapped = std::arg (engine->getComplexResponseAt (fs * k / size));
        // Adding the wrapped step to the previous value keeps the curve continuous across plus and
        // minus pi, so it can be scaled without a jump.
        eqPhase[(size_t) k] = previous + wrap (wrapped - previous);
        previous = eqPhase[(size_t) k];
    }

    for (float amount : { 0.5f, 1.0f })
    {
        const auto spectrum = centredSpectrum (designFor (*engine, order, 1, amount), oversample);
        double worstPhase = 0.0, worstDb = 0.0;

        for (int k = 1; k < size / 2; ++k)
        {
            const double f = fs * k / size;

            if (f < 100.0 || f > 20000.0)
                continue;

            const auto& s = spectrum[(size_t) k];
            // The kernel's centred phase must be minus amount times the unwrapped EQ phase, so
            // their sum wraps to near zero. At 0.5 this halves the phase, with no dry copy mixed
            // in.
            worstPhase = std::max (worstPhase, std::abs (wrap (std::arg (s) + amount * eqPhase[(size_t) k])));
            // The magnitude must stay within 0.25 dB of unity at every amount.
            worstDb = std::max (worstDb, std::abs (20.0 * std::log10 (std::abs (s))));
        }

        EXPECT_LT (worstPhase, 0.05) << amount;
        EXPECT_LT (worstDb, 0.25) << amount;
    }
}

TEST (PhaseFixTest, KernelFollowsTheCurveTheGlideSettlesOn)
{
    constexpr int order = 12;
    auto engine = makeEngine (fs, { { 0, 1000.0f, 9.0f, 1.0f } });
    auto settled = makeEngine (fs, { { 0, 4000.0f, 9.0f, 1.0f } });

    // New target, published as each block does, the designed (glided) band still at 1 kHz.
    engine->bands[0].frequency = 4000.0f;
    // Publishes the new 4 kHz target while the band's glided design is still at 1 kHz.
    engine->bands[0].publishIfSettingsChanged();
    // The two curves must differ by more than 0.3 rad at 3 kHz; otherwise a kernel built from
    // either would pass.
    ASSERT_GT (std::abs (std::arg (engine->getComplexResponseAt (3000.0))
                         - std::arg (settled->getComplexResponseAt (3000.0))), 0.3);

    const auto spectrum = centredSpectrum (designFor (*engine, order, 1, 1.0f));
    double worst = 0.0;

    forBins (1 << order, 100.0, 20000.0, [&] (int k, double f)
    {
        // At every bin the kernel's phase must cancel the settled 4 kHz curve, not the 1 kHz curve
        // still being processed.
        worst = std::max (worst, std::abs (std::arg (spectrum[(size_t) k] * settled->getComplexResponseAt (f))));
    });

    EXPECT_LT (worst, 0.02);
}

TEST (PhaseFixTest, SafeModeLeavesTheLowEndUncorrected)
{
    constexpr int order = 13;
    auto engine = makeEngine (fs, { { 1, 200.0f, 12.0f, 0.707f }, { 0, 60.0f, -10.0f, 1.0f } });

    const auto safe = designFor (*engine, order, 0, 1.0f);
    const auto balanced = designFor (*engine, order, 1, 1.0f);
    const auto strong = designFor (*engine, order, 2, 1.0f);

    // For this curve, Balanced (mode 1) and Strong (mode 2) must give identical kernels, tap for
    // tap.
    for (int i = 0; i < balanced.getNumSamples(); ++i)
        ASSERT_EQ (balanced.getSample (0, i), strong.getSample (0, i)) << i;

    const auto safeSpectrum = centredSpectrum (safe);
    double worstLow = 0.0, worstHigh = 0.0, largestCorrection = 0.0;

    forBins (1 << order, 20.0, 20000.0, [&] (int k, double f)
    {
        const auto phase = std::arg (safeSpectrum[(size_t) k]);
        const auto corrected = std::arg (safeSpectrum[(size_t) k] * engine->getComplexResponseAt (f));

        // Up to 110 Hz the Safe kernel must add no phase; from 360 Hz up it must cancel the EQ's
        // phase; the range in between is not checked.
        if (f <= 110.0)
        {
            worstLow = std::max (worstLow, std::abs (phase));
            largestCorrection = std::max (largestCorrection, std::abs (std::arg (engine->getComplexResponseAt (f))));
        }
        else if (f >= 360.0)
        {
            worstHigh = std::max (worstHigh, std::abs (corrected));
        }
    });

    // The low shelf and bell put more than 0.3 rad of phase below 110 Hz, so leaving it
    // uncorrected is observable.
    EXPECT_GT (largestCorrection, 0.3);   // there was low-end phase to leave alone
    EXPECT_LT (worstLow, 0.05);
    EXPECT_LT (worstHigh, 0.05);
}

TEST (PhaseFixTest, WorkerKernelReachesTheAudioAndAmountChangesRebuild)
{
    auto engine = makeEngine (fs, { { 0, 2000.0f, 9.0f, 1.0f } });
    PhaseFix fix;
    fix.engine = engine.get();
    fix.amount = 0.7f;
    fix.prepare (fs, 512, 2, 10);
    // prepare with an engine attached starts the worker, and the test waits until a kernel is
    // ready.
    ASSERT_TRUE (waitForKernel (fix));

    const auto expected = designFor (*engine, 10, 1, 0.7f);
    const auto out = impulseResponse (fix, 2, 1024, 200);   // blocks across the partitions

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1024; ++i)
            ASSERT_NEAR (out.getSample (c, i), expected.getSample (0, i), 1.0e-5f) << c << " " << i;

    // The next block sees the new amount and asks for a kernel: amount 0 is the delayed input.
    fix.amount = 0.0f;
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    // Processing a block is what notices the changed amount and asks the worker for a new kernel.
    fix.process (silence);
    ASSERT_TRUE (waitForKernel (fix));
    // Amount 0 must give a plain 512-sample delay again.
    expectDelta (impulseResponse (fix, 2, 1024, 512), 512, 1.0e-4f);
}

TEST (PhaseFixTest, DisableLeavesAudioAloneAndPrepareStartsClean)
{
    PhaseFix fix;
    fix.prepare (fs, 512, 2, 10);
    impulseResponse (fix, 2, 300, 300);   // half an impulse still inside the convolution

    // After disable the worker thread must be stopped and no kernel ready.
    fix.disable();
    EXPECT_FALSE (fix.isThreadRunning());
    EXPECT_FALSE (fix.isReady());

    // The audio must now pass straight through: the impulse appears at sample 0, and the half
    // impulse still inside the convolution does not appear.
    const auto untouched = impulseResponse (fix, 2, 512, 512);
    EXPECT_EQ (untouched.getSample (0, 0), 1.0f);
    EXPECT_EQ (untouched.getMagnitude (0, 1, 511), 0.0f);

    // prepare must start from an empty history, so only the new impulse's 512-sample delay shows.
    fix.prepare (fs, 512, 2, 10);
    expectDelta (impulseResponse (fix, 2, 1024, 512), 512, 1.0e-4f);
}

// A dynamic band's correction follows its static settings: the same settings give the
// same kernel whatever the band's dynamic gain at the moment of the build.
TEST (PhaseFixTest, DynamicBandsAreCorrectedForTheirStaticSettings)
{
    const auto makeBand = [] (bool dynamic)
    {
        auto e = std::make_unique<EQEngine>();
        e->prepare (fs, 512, 2);
        auto& band = e->bands[3];
        band.type = 0;
        band.frequency = 1000.0f;
        band.gainDb = 6.0f;
        band.q = 2.0f;
        band.dynamicEnabled = dynamic;
        // A -40 dB threshold with an 8:1 ratio makes the band compress hard on the loud tone
        // below.
        band.dynThresholdDb = -40.0f;
        band.dynRatio = 8.0f;
        // needsRedesign together with updateCoefficients (0) applies the settings written directly
        // into the band.
        band.needsRedesign = true;
        e->updateCoefficients (0);
        return e;
    };

    auto dynamicEngine = makeBand (true);
    juce::AudioBuffer<float> loud (2, 512);
    // Forty blocks of 512 samples are about 0.43 s at 48 kHz. The sample index runs on across
    // blocks, so the sine stays continuous.
    for (int block = 0; block < 40; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                loud.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (block * 512 + i) / fs));
        dynamicEngine->process (loud);
    }
    // The band must be compressing by more than 3 dB; otherwise identical kernels would prove
    // nothing.
    ASSERT_LT (dynamicEngine->bands[3].dynamicGainDb, -3.0);

    const auto whileCompressing = designFor (*dynamicEngine, 10, 1, 1.0f);
    const auto staticKernel = designFor (*makeBand (false), 10, 1, 1.0f);

    // Exact equality: the dynamic gain at build time must not reach the kernel at all.
    for (int i = 0; i < staticKernel.getNumSamples(); ++i)
        ASSERT_EQ (whileCompressing.getSample (0, i), staticKernel.getSample (0, i)) << i;
}
