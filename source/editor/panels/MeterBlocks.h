#pragma once

#include "MeterSmoothing.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

// The meter panel's blocks, top to bottom. Each is repainted on its own, and only when
// what it shows changes by a step that can be seen.
namespace MeterBlocks
{
    enum Block { loudness, truePeak, correlation, eqPhase, phaseFix, numBlocks };
    using Keys = std::array<uint64_t, numBlocks>;

    // What each block shows: its texts, its bars' lit segments and shown hold segment (the
    // bars' ranges given), and the correlation values at steps finer than a pixel.
    Keys keysOf (const MeterDisplay& display, juce::Range<float> loudnessRange, juce::Range<float> truePeakRange,
                 bool phaseWarning, bool phaseFixOn);

    // The area a block paints in a panel of w x h, its glows included.
    juce::Rectangle<int> areaOf (Block block, int w, int h) noexcept;
}
