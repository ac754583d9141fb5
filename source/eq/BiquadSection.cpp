/*
 * Runs one transposed direct form II section over a block in double precision, with a separate
 * state pair per channel slot, and evaluates its transfer function at a frequency given either as
 * an angle or as z^-1.
 */
#include "BiquadSection.h"

#include <cmath>

bool BiquadSection::clearNonFiniteState (int slot) noexcept
{
    if (std::isfinite (z1[slot]) && std::isfinite (z2[slot]))
        return false;

    z1[slot] = 0.0;
    z2[slot] = 0.0;
    return true;
}

void BiquadSection::process (float* samples, int numSamples, int slot) noexcept
{
    // The state and coefficients are held in locals for the loop, and the state is written back
    // once at the end, so the slot's memory carries over into the next block.
    double s1 = z1[slot], s2 = z2[slot];
    const double cb0 = b0, cb1 = b1, cb2 = b2, ca1 = a1, ca2 = a2;

    for (int i = 0; i < numSamples; ++i)
    {
        const double x = samples[i];
        const double y = cb0 * x + s1;
        s1 = cb1 * x - ca1 * y + s2;
        s2 = cb2 * x - ca2 * y;
        samples[i] = (float) y;
    }

    z1[slot] = s1;
    z2[slot] = s2;
}

std::complex<double> BiquadSection::getResponseAt (double omega) const noexcept
{
    return getResponseAtDelay (unitDelay (omega));
}

std::complex<double> BiquadSection::getResponseAtDelay (std::complex<double> z) const noexcept
{
    const auto zz = z * z;
    const auto numerator = b0 + b1 * z + b2 * zz;
    const auto denominator = 1.0 + a1 * z + a2 * zz;
    return numerator / denominator;
}
