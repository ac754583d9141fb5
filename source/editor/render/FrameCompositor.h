#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// Pixel work the graph does itself on premultiplied ARGB images, outside the
// renderer: copies and source-over blends of kept layers into the frame. The blend
// rounds as juce::PixelARGB::blend does, so a layer composited here gives the same
// pixels as the renderer drawing the image.
namespace FrameCompositor
{
    // dst = src + ((dst * (256 - srcAlpha)) >> 8) per channel, clamped to 255.
    void blendRow (uint32_t* dst, const uint32_t* src, int count) noexcept;

    // Copies (or blends) the pixels of `from` (an area of src) to dst with their top left
    // at `to`, clipped to dst. Both images are ARGB.
    void copyArea (const juce::Image::BitmapData& dst, juce::Point<int> to,
                   const juce::Image::BitmapData& src, juce::Rectangle<int> from) noexcept;
    void blendArea (const juce::Image::BitmapData& dst, juce::Point<int> to,
                    const juce::Image::BitmapData& src, juce::Rectangle<int> from) noexcept;
}
