#pragma once

#include <juce_graphics/juce_graphics.h>

// Text that reads on a coloured fill: dark on light fills, light on dark ones, by the
// fill's lightness as the eye weighs it (relative luminance and contrast ratio as the
// web's accessibility guidelines define them).
namespace TextContrast
{
    // 0 for black to 1 for white (the alpha is ignored).
    double relativeLuminance (juce::Colour colour) noexcept;

    // (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
    double contrastRatio (juce::Colour a, juce::Colour b) noexcept;

    // White or the palette's near black, whichever contrasts more with the fill. Every
    // colour reads at least about 4.6 : 1 with one of the two.
    juce::Colour textOn (juce::Colour fill) noexcept;

    // Whether textOn gives the dark text for this fill.
    bool takesDarkText (juce::Colour fill) noexcept;
}
