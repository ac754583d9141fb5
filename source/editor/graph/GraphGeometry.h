#pragma once

#include <juce_graphics/juce_graphics.h>

// The graph's layout and its coordinate maps for a component of a given size:
// a logarithmic 20 Hz..20 kHz axis across the plot and +-30 dB down it, with the
// zone strip and the keyboard strip below the plot sharing its horizontal axis.
class GraphGeometry
{
public:
    static constexpr float minFrequency = 20.0f;
    static constexpr float maxFrequency = 20000.0f;
    static constexpr float gainRangeDb = 30.0f;

    GraphGeometry() = default;
    GraphGeometry (float componentWidth, float componentHeight) noexcept;

    // Plot margins: 40 px left, 12 right, 12 top, 62 bottom, each shrinking to what is available.
    juce::Rectangle<float> getPlotArea() const noexcept { return plot; }
    // The bottom 24 px of the component.
    juce::Rectangle<float> getKeyboardArea() const noexcept;
    // Up to 16 px directly above the keyboard strip.
    juce::Rectangle<float> getZoneStripArea() const noexcept;

    float frequencyToX (float frequencyHz) const noexcept;
    float xToFrequency (float x) const noexcept;
    // A non-finite gain counts as 0 dB.
    float gainToY (float gainDb) const noexcept;
    float yToGain (float y) const noexcept;

    // Height of a level given as a linear magnitude (non-finite counts as 1, floor -80 dB).
    float magnitudeToY (double magnitude) const noexcept;

    float getWidth() const noexcept { return width; }
    float getHeight() const noexcept { return height; }

private:
    float width = 0.0f, height = 0.0f;
    juce::Rectangle<float> plot;
};

// Shapes whose node sits at the band's gain (Bell, shelves, Tilt); the others sit on their own curve.
bool hasGainNode (int type) noexcept;
// Low Cut and High Cut.
bool isCutType (int type) noexcept;
