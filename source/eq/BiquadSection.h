#pragma once

#include <cmath>
#include <complex>

// One second-order section in transposed direct form II. The coefficients are
// normalised by a0; z1/z2 hold one state pair per channel slot.
struct BiquadSection
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    double a1 = 0.0, a2 = 0.0;
    double z1[2] { 0.0, 0.0 };
    double z2[2] { 0.0, 0.0 };

    void setIdentity() noexcept
    {
        b0 = 1.0;
        b1 = b2 = a1 = a2 = 0.0;
    }

    void clearState() noexcept
    {
        z1[0] = z1[1] = z2[0] = z2[1] = 0.0;
    }

    // Zeroes a state slot that no longer holds finite numbers.
    bool clearNonFiniteState (int slot) noexcept;

    // Filters samples in place through this one section with state slot `slot`.
    void process (float* samples, int numSamples, int slot) noexcept;

    // Complex response at the normalised angular frequency omega (radians per sample).
    std::complex<double> getResponseAt (double omega) const noexcept;
    // The same, given z^-1 = e^(-j omega) (unitDelay) for omega.
    std::complex<double> getResponseAtDelay (std::complex<double> unitDelay) const noexcept;
    static std::complex<double> unitDelay (double omega) noexcept { return { std::cos (omega), -std::sin (omega) }; }
};
