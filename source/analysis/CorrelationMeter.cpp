/*
 * Measures stereo correlation, width and per-channel level over each buffer of channels 0 and 1.
 * prepare() sets the decay from the sample rate and clears the correlation sums. process() updates
 * the running sums sample by sample, then publishes the results to the atomics.
 */
#include "CorrelationMeter.h"

#include <algorithm>
#include <cmath>

void CorrelationMeter::prepare (double sampleRate) noexcept
{
    // The time constant is 0.1 * sampleRate samples; at 48 kHz, k = exp(-1/4800) ≈ 0.99979.
    const auto k = std::exp (-1.0 / (0.1 * sampleRate));
    coeff = (float) k;
    levelCoeff = k;
    reset();
}

void CorrelationMeter::reset() noexcept
{
    avgLR = avgLL = avgRR = 0.0;
    midPower = sidePower = 0.0;
    publishMono();
}

void CorrelationMeter::publishMono() noexcept
{
    correlation.store (1.0f);
    widthPercent.store (0.0f);
    absCorrelation.store (1.0f);
}

void CorrelationMeter::process (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto n = buffer.getNumSamples();

    if (n <= 0)
        return;

    if (buffer.getNumChannels() < 2)
    {
        // The running sums are left as they are, so they resume when a stereo buffer comes back.
        publishMono();
        return;
    }

    juce::ScopedNoDenormals noDenormals;

    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (1);
    const auto k = (double) coeff;
    const auto a = levelCoeff;
    const auto b = 1.0 - a;
    // lr, ll and rr are leaky sums with no (1 - k) factor, which cancels in the correlation ratio.
    // The powers are true one-pole averages, so they read as mean squares.
    auto lr = avgLR, ll = avgLL, rr = avgRR;
    auto mp = midPower, sp = sidePower, lp = leftPower, rp = rightPower;

    for (int i = 0; i < n; ++i)
    {
        const auto l = left[i];
        const auto r = right[i];
        const auto mid = (double) ((l + r) * 0.5f);
        const auto side = (double) ((l - r) * 0.5f);
        const auto ld = (double) l, rd = (double) r;

        lr = k * lr + ld * rd;
        ll = k * ll + ld * ld;
        rr = k * rr + rd * rd;
        mp = b * mid * mid + a * mp;
        sp = b * side * side + a * sp;
        lp = b * ld * ld + a * lp;
        rp = b * rd * rd + a * rp;
    }

    // A non-finite input would otherwise stay in the sums for good.
    if (! std::isfinite (lr + ll + rr + mp + sp + lp + rp))
        lr = ll = rr = mp = sp = lp = rp = 0.0;

    avgLR = lr; avgLL = ll; avgRR = rr;
    midPower = mp; sidePower = sp; leftPower = lp; rightPower = rp;

    // Powers at or below 1e-12, which is -120 dB, read as the -120 dB floor.
    leftLevelDb.store (leftPower > 1.0e-12 ? (float) (10.0 * std::log10 (leftPower)) : -120.0f);
    rightLevelDb.store (rightPower > 1.0e-12 ? (float) (10.0 * std::log10 (rightPower)) : -120.0f);

    // Below -70 dB on both sides the correlation keeps its last value.
    if (leftPower > 1.0e-7 || rightPower > 1.0e-7)
    {
        // The max keeps the division finite when one channel is silent, and the clamp absorbs
        // rounding past ±1.
        const auto r = std::clamp (avgLR / std::sqrt (std::max (avgLL * avgRR, 1.0e-18)), -1.0, 1.0);
        correlation.store ((float) r);
        absCorrelation.store ((float) std::min (std::abs (r), 1.0));
    }

    const auto total = midPower + sidePower;
    // Side-only signal gives 200, and l = r gives 0. A single channel alone has equal mid and
    // side, which gives 100.
    widthPercent.store (total > 1.0e-12 ? (float) std::clamp (sidePower * 200.0 / total, 0.0, 200.0) : 0.0f);
}
