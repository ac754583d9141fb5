/*
 * Closed-form curve shapes and dynamics measures, evaluated point by point without designing any
 * filter.
 */
#include "GraphShapes.h"

#include <cmath>

namespace GraphShapes
{
float bellLevel (float f, float f0, float gainDb, float q) noexcept
{
    const auto u = std::log2 (std::max (f, 1.0e-6f) / std::max (f0, 1.0e-6f));
    return gainDb * std::exp (-2.77f * u * u * q * q);
}

float bandwidthOctaves (float q) noexcept
{
    return 2.0f * std::asinh (0.5f / std::max (q, 0.1f)) / std::log (2.0f);
}

BandEdges bandEdges (float f0, float q) noexcept
{
    const auto half = std::exp2 (bandwidthOctaves (q) * 0.5f);
    // A Q of 1.41 gives about one octave, so the edges sit half an octave on each side of f0.
    return { std::max (f0 / half, 20.0f), std::min (f0 * half, 20000.0f) };
}

float thresholdToGraphDb (float thresholdDb) noexcept
{
    // For example, -24 dB lands at +6 dB on the graph.
    return (thresholdDb + 60.0f) * 60.0f / 60.0f - 30.0f;
}
}
