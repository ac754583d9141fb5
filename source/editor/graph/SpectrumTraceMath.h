#pragma once

#include <juce_graphics/juce_graphics.h>

// The arithmetic of the analyser traces: their frequency axis, their own level scale
// (-96 dB at the plot's bottom edge to +6 dB at its top), the bin window each pixel
// column averages, the display tilt and the smoothing of a trace's levels.
namespace TraceMath
{
    constexpr float floorDb = -96.0f;
    constexpr float ceilingDb = 6.0f;
    constexpr int fftSize = 4096;
    constexpr int numBins = fftSize / 2;

    // The graph's logarithmic 20 Hz .. 20 kHz axis over `area`.
    float traceXToFrequency (float x, juce::Rectangle<float> area) noexcept;

    // A trace level's height in `area`; a non-finite level lies on the floor.
    float dbToTraceY (float levelDb, juce::Rectangle<float> area) noexcept;

    // Tilt in dB/oct for the raw "anaTilt" value (Flat, 3, 4.5 dB/oct).
    float tiltForChoice (float rawChoice) noexcept;

    // The bins a column at frequency f averages: +-1/48 octave, limited to 1..numBins-1
    // (DC is never used).
    struct BinRange { int lo = 1, hi = 1; };
    BinRange binRangeFor (double frequency, double binWidth) noexcept;

    // A column's level from the bins' linear amplitudes (non-finite bins already left
    // out: `amplitudes` holds 0 and `valid` false for them), then tilted about 1 kHz.
    float columnLevel (const double* amplitudes, const bool* valid, BinRange range,
                       double frequency, float tiltDbPerOctave) noexcept;
    // The same, with the column's distance from 1 kHz in octaves already known.
    float columnLevelAtOctave (const double* amplitudes, const bool* valid, BinRange range,
                               double octavesFrom1k, float tiltDbPerOctave) noexcept;

    // Linear amplitude of a bin level, and whether the bin counts at all.
    inline bool binAmplitude (float levelDb, double& amplitude) noexcept
    {
        if (! std::isfinite (levelDb))
        {
            amplitude = 0.0;
            return false;
        }

        // 10^(dB / 20), as exp: a few times cheaper than pow, for 2048 bins per trace and frame.
        amplitude = std::exp ((double) levelDb * 0.11512925464970228);
        return true;
    }

    // Two passes of the [1 4 6 4 1] / 16 kernel, the two values at each end kept;
    // `scratch` holds at least `count` values. Fewer than 5 values are left as they are.
    void smoothLevels (float* levels, float* scratch, int count) noexcept;
}
