#pragma once

#include <juce_graphics/juce_graphics.h>

// Shapes the graph draws without evaluating any filter: the Gaussian bell used for
// live dynamic curves and the hover preview, and the dynamics overlay's measures.
namespace GraphShapes
{
    // A bell over octaves, `gainDb` at f0, half its level 1/q octaves wide.
    float bellLevel (float f, float f0, float gainDb, float q) noexcept;

    // Bandwidth in octaves of a band of quality q (q below 0.1 counts as 0.1).
    float bandwidthOctaves (float q) noexcept;

    struct BandEdges { float low = 20.0f, high = 20000.0f; };

    // The band's edges in Hz, each kept within 20 Hz .. 20 kHz.
    BandEdges bandEdges (float f0, float q) noexcept;

    // Where a dynamics threshold of -60..0 dB sits on the graph's -30..+30 dB scale.
    float thresholdToGraphDb (float thresholdDb) noexcept;
}
