/*
 * Chooses white or the palette's deep shadow as the text colour for a fill. It compares the two
 * contrast ratios computed from relative luminance. Each function is a pure calculation on the
 * colour's red, green and blue.
 */
#include "TextContrast.h"

#include "LookColours.h"

#include <cmath>

namespace TextContrast
{
namespace
{
    double linear (juce::uint8 channel) noexcept
    {
        // Maps a channel to 0..1 and undoes the sRGB curve. A channel of 0 gives 0 and a channel
        // of 255 gives 1. Dark values use the straight segment, and others use the power segment.
        const auto s = channel / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    }

    const juce::Colour lightText = juce::Colours::white;
    const juce::Colour darkText = LookColours::deepShadow;
}

double relativeLuminance (juce::Colour colour) noexcept
{
    return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) + 0.0722 * linear (colour.getBlue());
}

double contrastRatio (juce::Colour a, juce::Colour b) noexcept
{
    const auto la = relativeLuminance (a), lb = relativeLuminance (b);
    // The ratio is symmetric in a and b, because the lighter colour always goes on top.
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

bool takesDarkText (juce::Colour fill) noexcept
{
    // The strict comparison gives light text when both contrasts are equal.
    return contrastRatio (darkText, fill) > contrastRatio (lightText, fill);
}

juce::Colour textOn (juce::Colour fill) noexcept
{
    return takesDarkText (fill) ? darkText : lightText;
}
}
