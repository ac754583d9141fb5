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
    // Repaints of the traces alone cover a different area every frame: the pixels are
    // kept in one image as large as the largest frame yet, and each frame is a part of it.
    const auto width = std::max (1, deviceArea.getWidth()), height = std::max (1, deviceArea.getHeight());

    if (! storage.isValid() || storage.getWidth() < width || storage.getHeight() < height)
        storage = juce::Image (juce::Image::ARGB, std::max (width, storage.isValid() ? storage.getWidth() : 0),
                               std::max (height, storage.isValid() ? storage.getHeight() : 0), false, juce::SoftwareImageType());

    if (storage.getWidth() == width && storage.getHeight() == height)
        image = storage;
    else if (! image.isValid() || image.getWidth() != width || image.getHeight() != height)
        image = storage.getClippedImage ({ 0, 0, width, height });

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
