#pragma once

// One biquad stage of the K-weighting filter, normalised so that a0 = 1.
struct KWeightingStage
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// First K-weighting stage: the analogue high-pass (numerator s^2) mapped by the
// bilinear transform, so that its numerator is exactly 1, -2, 1.
KWeightingStage makeKWeightingHighPass (double sampleRate, double frequency, double q);

// Second K-weighting stage: the analogue high shelf mapped by the bilinear transform.
KWeightingStage makeKWeightingShelf (double sampleRate, double frequency, double gainDb, double q);

// The loudness pre-filter of one channel: high-pass then high shelf, both in
// transposed direct form II. Double precision: the low-frequency poles sit very
// close to the unit circle, where single precision costs accuracy.
struct KWeightingFilter
{
    static constexpr double highPassFrequency = 38.13547087602444;
    static constexpr double highPassQ = 0.5003270373238773;
    static constexpr double shelfFrequency = 1681.974450955533;
    static constexpr double shelfGainDb = 3.999843853973347;
    static constexpr double shelfQ = 0.7071752369554196;

    KWeightingStage highPass, shelf;
    double hpZ1 = 0.0, hpZ2 = 0.0;
    double shelfZ1 = 0.0, shelfZ2 = 0.0;

    void design (double sampleRate);
    void clearState() noexcept { hpZ1 = hpZ2 = shelfZ1 = shelfZ2 = 0.0; }

    double processSample (double x) noexcept
    {
        const auto h = highPass.b0 * x + hpZ1;
        hpZ1 = highPass.b1 * x - highPass.a1 * h + hpZ2;
        hpZ2 = highPass.b2 * x - highPass.a2 * h;

        const auto y = shelf.b0 * h + shelfZ1;
        shelfZ1 = shelf.b1 * h - shelf.a1 * y + shelfZ2;
        shelfZ2 = shelf.b2 * h - shelf.a2 * y;
        return y;
    }

    // Filters n samples and returns the sum of the squared outputs.
    double processAndSumSquares (const float* input, int n) noexcept;
};
