/*
 * Lays out the plot inside a component and maps between screen positions and frequency or gain.
 * Each map clamps to the plot's range, so points outside it land on its edges.
 */
#include "GraphGeometry.h"

#include <cmath>

GraphGeometry::GraphGeometry (float componentWidth, float componentHeight) noexcept
    : width (componentWidth), height (componentHeight)
{
    const float left = std::min (width, 40.0f);
    const float top = std::min (height, 12.0f);
    // At 800 by 400 the plot is 748 wide and 326 high, starting at (40, 12). A component narrower
    // than 40 gets a zero-width plot.
    const float plotWidth = (width - left) - std::min (width - left, 12.0f);
    const float plotHeight = (height - top) - std::min (height - top, 62.0f);
    plot = { left, top, plotWidth, plotHeight };
}

juce::Rectangle<float> GraphGeometry::getKeyboardArea() const noexcept
{
    const float h = std::min (height, 24.0f);
    return { plot.getX(), height - h, plot.getWidth(), h };
}

juce::Rectangle<float> GraphGeometry::getZoneStripArea() const noexcept
{
    const float keyboardTop = height - std::min (height, 24.0f);
    const float h = std::min (keyboardTop, 16.0f);
    return { plot.getX(), keyboardTop - h, plot.getWidth(), h };
}

float GraphGeometry::frequencyToX (float frequencyHz) const noexcept
{
    const float f = juce::jlimit (minFrequency, maxFrequency, frequencyHz);
    // The axis spans 1000:1, so the position is a base-1000 logarithm: 2 kHz lies two thirds of
    // the way across the plot.
    return plot.getX() + std::log (f / minFrequency) / std::log (1000.0f) * plot.getWidth();
}

float GraphGeometry::xToFrequency (float x) const noexcept
{
    const float proportion = plot.getWidth() > 0.0f ? (x - plot.getX()) / plot.getWidth() : 0.0f;
    return minFrequency * std::pow (1000.0f, juce::jlimit (0.0f, 1.0f, proportion));
}

float GraphGeometry::gainToY (float gainDb) const noexcept
{
    const float g = std::isfinite (gainDb) ? gainDb : 0.0f;
    const float half = plot.getHeight() / 2.0f;
    // +15 dB sits a quarter of the plot's height below its top. Gains beyond 30 dB in size stop at
    // the plot's edge.
    return plot.getY() + half - half * juce::jlimit (-1.0f, 1.0f, g / gainRangeDb);
}

float GraphGeometry::yToGain (float y) const noexcept
{
    const float half = plot.getHeight() / 2.0f;
    // A zero-height plot gives 0 dB instead of dividing by zero.
    if (! (half > 0.0f))
        return 0.0f;

    return juce::jlimit (-gainRangeDb, gainRangeDb, (plot.getY() + half - y) / half * gainRangeDb);
}

float GraphGeometry::magnitudeToY (double magnitude) const noexcept
{
    const double m = std::isfinite (magnitude) ? magnitude : 1.0;
    // Magnitudes at or below 0.0001 give -80 dB, which the gain map then pins to the plot's
    // bottom.
    return gainToY ((float) (20.0 * std::log10 (std::max (m, 0.0001))));
}

bool hasGainNode (int type) noexcept
{
    return type == 0 || type == 1 || type == 2 || type == 7;
}

bool isCutType (int type) noexcept
{
    return type == 3 || type == 4;
}
