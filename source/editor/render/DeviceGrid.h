#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// The device pixel grid a Graphics context draws onto: the transform from the
// painting component's coordinates to device pixels. Known for the software
// renderer when that transform is a uniform scale plus a translation; layers kept
// as images are drawn at exactly these pixels, so a kept layer blits 1:1.
struct DeviceGrid
{
    float scale = 1.0f;
    // Device position of the component's origin: whole pixels and the fraction left over.
    juce::Point<int> whole;
    juce::Point<float> fraction;
    // The image holding these device pixels when the graph draws its frame into an image
    // of its own (whole offset relative to it): kept layers are composited into it directly.
    const juce::Image* frame = nullptr;
    // The frame is the target's own pixels, drawn into directly: the layer under all
    // others blends over what the target holds instead of replacing it.
    bool frameIsTarget = false;

    // Component coordinates to device pixels.
    juce::AffineTransform getTransform() const noexcept;

    // The same grid with the origin on a different whole pixel (the fraction kept):
    // how a kept image's own pixels are addressed when drawing into it.
    DeviceGrid withWholeOffset (juce::Point<int> newWhole) const noexcept;

    // The component x nearest to `x` that lies on a device pixel's edge.
    float snapX (float x) const noexcept;

    // Device pixels that `area` (component coordinates) touches.
    juce::Rectangle<int> deviceBounds (juce::Rectangle<float> area) const noexcept;

    // Whether pixels drawn for one grid are the same pixels for the other (whole offsets aside).
    bool sameSubPixelGrid (const DeviceGrid& other) const noexcept
    {
        return scale == other.scale && fraction == other.fraction;
    }

    // The grid of `g`, or nothing for renderers and transforms it cannot follow
    // (rotations, shears, unequal scales, other renderers): draw directly then.
    static std::optional<DeviceGrid> of (juce::Graphics& g);
    // The image the software renderer of `g` draws into and its clip (device pixels),
    // when that clip is a list of rectangles: pixels can then be written there directly.
    static bool targetPixels (juce::Graphics& g, juce::Image& image, juce::RectangleList<int>& clip);
    static std::optional<DeviceGrid> fromTransform (const juce::AffineTransform& t);
};
