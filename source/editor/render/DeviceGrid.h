#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The device pixel grid a Graphics context draws onto: the transform from the
// painting component's coordinates to device pixels, when it is a uniform scale plus a
// translation. Known, through JUCE's public API, for a component painted into its window
// by the software renderer (its place in the window and the window's scale) and for
// contexts whose maker declares it (images of our own); layers kept as images are drawn
// at exactly these pixels, so a kept layer blits 1:1. Elsewhere (other renderers, an
// attached OpenGL context, snapshots at other scales) it is not known and the plain JUCE
// drawing is used.
struct DeviceGrid
{
    float scale = 1.0f;
    // Device position of the component's origin: whole pixels and the fraction left over.
    juce::Point<int> whole;
    juce::Point<float> fraction;
    // The image holding these device pixels when the graph draws its frame into an image
    // of its own (whole offset relative to it): kept layers are composited into it directly.
    const juce::Image* frame = nullptr;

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

    // Declares the grid of a context whose maker set its transform up (an image of our
    // own, a test's image) for as long as it lives: the renderer does not tell it.
    class Known
    {
    public:
        Known (const juce::Graphics& g, const DeviceGrid& grid);
        ~Known();
        Known (const Known&) = delete;
        Known& operator= (const Known&) = delete;

    private:
        const juce::Graphics* graphics;
    };

    // The grid declared for `g` (Known), or nothing: draw directly then.
    static std::optional<DeviceGrid> of (const juce::Graphics& g);

    // The grid of `g` painting `component`: the declared one, else the component's place in
    // its window's top-level component (transforms included) and the window's scale.
    // Nothing when the component has no window, for renderers other than the software
    // one, for transforms it cannot follow (rotations, shears, unequal scales) and when
    // g's scale is not the window's (a snapshot): draw directly then.
    static std::optional<DeviceGrid> of (juce::Graphics& g, const juce::Component& component);

    // The component's place in its window's device pixels, whoever paints it: nothing
    // without a window or for transforms it cannot follow.
    static std::optional<DeviceGrid> inWindow (const juce::Component& component);
    static std::optional<DeviceGrid> fromTransform (const juce::AffineTransform& t);
};
