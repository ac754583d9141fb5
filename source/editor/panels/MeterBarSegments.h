#pragma once

#include <juce_graphics/juce_graphics.h>

// Arithmetic of the segmented vertical meter bar: 36 segments from the bottom up,
// 1 px apart, lit up to the value, with one lighter segment for the hold.
namespace MeterBarSegments
{
    constexpr int numSegments = 36;
    constexpr float minSegmentHeight = 0.5f;

    // Segments lit for a value over lo..hi (0 to 36).
    int litCount (float value, float lo, float hi) noexcept;

    // Index of the hold segment, or -1 when there is none (hold at or below -1e8).
    int holdIndex (float hold, float lo, float hi) noexcept;

    // Segment i (0 at the bottom) inside the bar's area; in a bar under 53 px the
    // segments touch.
    juce::Rectangle<float> segmentBounds (juce::Rectangle<float> area, int i) noexcept;

    // Green to yellow over the lower 60 %, yellow to red above; f = i / 35.
    juce::Colour colourAt (float f) noexcept;
    juce::Colour segmentColour (int i) noexcept;

    // Each channel moved towards white (keep < 1) or black (keep = the fraction kept).
    juce::Colour lightened (juce::Colour c, float keep) noexcept;
    juce::Colour darkened (juce::Colour c, float keep) noexcept;
}
