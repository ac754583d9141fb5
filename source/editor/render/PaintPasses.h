#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The rectangles a repaint is rendered in, one pass each: the areas asked for, joined
// wherever rendering the pixels between them costs less than another pass would (every
// pass draws all of a component's layers, clipped), and never more than maxPasses.
namespace PaintPasses
{
    // About what a pass costs beyond its pixels, as pixels.
    inline constexpr int passCostInPixels = 16384;
    inline constexpr int maxPasses = 32;

    // The passes covering every one of `areas` (which may overlap).
    std::vector<juce::Rectangle<int>> merge (std::vector<juce::Rectangle<int>> areas);
}
