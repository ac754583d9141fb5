#pragma once

#include "BandState.h"

// The detector filter and envelope of one dynamic band, copied out of its record so
// that several bands' detectors can run side by side.
struct DetectorLane
{
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0, envelope = 0.0, attack = 0.0, release = 0.0;

    void load (const BandState& band) noexcept
    {
        const auto& d = band.detector;
        b0 = d.b0; b1 = d.b1; b2 = d.b2; a1 = d.a1; a2 = d.a2;
        z1 = d.z1[0]; z2 = d.z2[0];
        envelope = band.envelope;
        attack = band.attackCoeff;
        release = band.releaseCoeff;
    }

    void store (BandState& band) const noexcept
    {
        band.detector.z1[0] = z1;
        band.detector.z2[0] = z2;
        band.envelope = envelope;
    }
};
