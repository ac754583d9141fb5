#include "GraphFrame.h"

#include <cmath>
#include <limits>

juce::Graphics& GraphFrame::begin (juce::Graphics& g, const DeviceGrid& grid)
{
    jassert (! graphics.has_value());
    targetGrid = grid;
    // g's clip in component coordinates is its device clip rounded outwards to whole
    // units; the device pixels it came from lie within its corners rounded inwards. Past
    // the target's last pixel the frame would keep the faintest edges a target clips.
    // No device has pixels left of or above its origin; kept there, the frame's grid has
    // the target's own offsets and rounds its edges exactly as the target would.
    const auto clip = g.getClipBounds().toFloat();
    const auto topLeft = clip.getTopLeft().transformedBy (grid.getTransform());
    const auto bottomRight = clip.getBottomRight().transformedBy (grid.getTransform());
    constexpr auto slack = 1.0e-3f;
    deviceArea = juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (topLeft.x - slack), (int) std::ceil (topLeft.y - slack),
                                                           (int) std::floor (bottomRight.x + slack), (int) std::floor (bottomRight.y + slack))
                     .getIntersection ({ 0, 0, std::numeric_limits<int>::max() / 2, std::numeric_limits<int>::max() / 2 });

    // Premultiplied ARGB: the component's edge pixels, partly covered at fractional
    // scales, keep their coverage and blend with what lies below when presented.
    if (! image.isValid() || image.getWidth() != deviceArea.getWidth() || image.getHeight() != deviceArea.getHeight())
        image = juce::Image (juce::Image::ARGB, std::max (1, deviceArea.getWidth()), std::max (1, deviceArea.getHeight()), false,
                             juce::SoftwareImageType());

    frameGrid = grid.withWholeOffset (grid.whole - deviceArea.getPosition());
    frameGrid.frame = &image;

    graphics.emplace (image);
    graphics->addTransform (frameGrid.getTransform());
    known.emplace (*graphics, frameGrid);
    return *graphics;
}

void GraphFrame::present (juce::Graphics& g)
{
    if (! graphics.has_value())
        return;

    known.reset();
    graphics.reset();

    // Whole device pixels, low resampling quality: the renderer copies each row of
    // the frame across (blending only where the frame is not opaque).
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setColour (juce::Colours::black);
    g.drawImageTransformed (image, juce::AffineTransform::translation ((float) deviceArea.getX(), (float) deviceArea.getY())
                                       .followedBy (targetGrid.getTransform().inverted()));
}
