/*
 * Builds and runs the two-biquad loudness pre-filter. Each stage is designed by a prewarped
 * bilinear transform with a0 normalised to 1. design() computes both stages for a rate and clears
 * the filter history. processAndSumSquares() runs the same recursion as processSample() over a
 * block and returns the output energy.
 */
#include "KWeightingFilter.h"

#include <cmath>

namespace
{
    constexpr double pi = 3.14159265358979323846;

    // Splits the shelf's pass-band gain between the two s terms of its numerator, as
    // the published pre-filter does (the analogue prototype is not quite symmetric).
    constexpr double shelfMidGainExponent = 0.4996667741545416;
}

KWeightingStage makeKWeightingHighPass (double sampleRate, double frequency, double q)
{
    // tan(pi f / fs) prewarps the analogue corner so that it lands exactly at frequency after the
    // transform.
    const auto k = std::tan (pi * frequency / sampleRate);
    const auto a0 = 1.0 + k / q + k * k;

    KWeightingStage c;
    c.b0 = 1.0;
    c.b1 = -2.0;
    c.b2 = 1.0;
    c.a1 = 2.0 * (k * k - 1.0) / a0;
    c.a2 = (1.0 - k / q + k * k) / a0;
    return c;
}

KWeightingStage makeKWeightingShelf (double sampleRate, double frequency, double gainDb, double q)
{
    const auto k = std::tan (pi * frequency / sampleRate);
    // vh is the linear gain above the shelf and vb roughly its square root; at 4 dB, vh ≈ 1.585
    // and vb ≈ 1.259.
    const auto vh = std::pow (10.0, gainDb / 20.0);
    const auto vb = std::pow (vh, shelfMidGainExponent);
    const auto a0 = 1.0 + k / q + k * k;

    KWeightingStage c;
    c.b0 = (vh + vb * k / q + k * k) / a0;
    c.b1 = 2.0 * (k * k - vh) / a0;
    c.b2 = (vh - vb * k / q + k * k) / a0;
    c.a1 = 2.0 * (k * k - 1.0) / a0;
    c.a2 = (1.0 - k / q + k * k) / a0;
    return c;
}

void KWeightingFilter::design (double sampleRate)
{
    highPass = makeKWeightingHighPass (sampleRate, highPassFrequency, highPassQ);
    shelf = makeKWeightingShelf (sampleRate, shelfFrequency, shelfGainDb, shelfQ);
    // Clearing the state stops history built under the old coefficients from running through the
    // new ones.
    clearState();
}

double KWeightingFilter::processAndSumSquares (const float* input, int n) noexcept
{
    // Local copies keep the recursions in registers.
    const auto hp = highPass;
    const auto sh = shelf;
    auto h1 = hpZ1, h2 = hpZ2, s1 = shelfZ1, s2 = shelfZ2;
    double sumA = 0.0, sumB = 0.0;

    auto step = [&] (double x) noexcept
    {
        const auto h = hp.b0 * x + h1;
        h1 = hp.b1 * x - hp.a1 * h + h2;
        h2 = hp.b2 * x - hp.a2 * h;

        const auto y = sh.b0 * h + s1;
        s1 = sh.b1 * h - sh.a1 * y + s2;
        s2 = sh.b2 * h - sh.a2 * y;
        return y;
    };

    int i = 0;
    // Even and odd samples go to two accumulators. With n = 5, pairs 0–1 and 2–3 run here, and
    // sample 4 goes to sumA below.
    for (; i + 1 < n; i += 2)
    {
        const auto y0 = step ((double) input[i]);
        const auto y1 = step ((double) input[i + 1]);
        sumA += y0 * y0;
        sumB += y1 * y1;
    }

    if (i < n)
    {
        const auto y = step ((double) input[i]);
        sumA += y * y;
    }

    // Writing the state back lets the next block continue the same stream. With n <= 0 nothing
    // changes and the result is 0.
    hpZ1 = h1; hpZ2 = h2; shelfZ1 = s1; shelfZ2 = s2;
    return sumA + sumB;
}
