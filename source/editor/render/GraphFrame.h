#pragma once

#include "DeviceGrid.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

// The graph's frame drawn into an image of its own at device resolution, then
// blitted to the component's context once, through the renderer: the kept layers are
// composited into it directly (FrameCompositor) instead of through the renderer, and
// everything else is drawn into it by the renderer through a Graphics on it. The
// renderer makes a fresh BitmapData of the image for each drawing operation, so writes
// of our own in between are seen by the next operation.
class GraphFrame
{
public:
    // Starts a frame for `g`, whose device grid is `grid`, covering what g's clip lets
    // through. Returns the context to draw the frame into.
    juce::Graphics& begin (juce::Graphics& g, const DeviceGrid& grid);

    // Blits the frame to `g` (the context given to begin) and ends it.
    void present (juce::Graphics& g);

    bool isDrawing (const juce::Graphics& g) const noexcept { return graphics.has_value() && &g == &*graphics; }

    // The frame's own grid: the target's, with the whole offset relative to the frame image.
    DeviceGrid getGrid() const noexcept { return frameGrid; }

    const juce::Image& getImage() const noexcept { return image; }

private:
    juce::Image storage;   // the pixels of the largest frame yet
    juce::Image image;     // this frame's part of them
    std::optional<juce::Graphics> graphics;
    std::optional<DeviceGrid::Known> known;   // declares graphics' grid while it draws
    DeviceGrid targetGrid, frameGrid;
    juce::Rectangle<int> deviceArea;   // the frame's pixels in the target's device space
};
