#pragma once

#include <juce_graphics/juce_graphics.h>

// The window's backdrop (gradients and grain) and its frame (edge band, vignette,
// outline), drawn once per size and device scale into images that paint and
// paintOverChildren then only blit: a repainted meter or graph costs a copy of the
// pixels under and over it, not the gradients again.
class EditorSurfaces
{
public:
    void paintBackground (juce::Graphics& g, int width, int height, const juce::Image& grain);
    void paintFrame (juce::Graphics& g, int width, int height);

    // The frame's image at `scale` device pixels per editor pixel (premultiplied ARGB),
    // for a panel that blends it over its own pixels.
    juce::Image frameImage (int width, int height, float scale);

    // The middle of the window (editor pixels), where the frame leaves every pixel clear.
    static juce::Rectangle<int> frameClearMiddle (int width, int height) noexcept;

    // Forgets both images (a new grain, for one).
    void clear() noexcept;

    // The whole pixels (editor coordinates) that `panel`, drawn with its transform,
    // covers entirely. JUCE paints a parent under a transformed child even when the
    // child is opaque, so the editor leaves these out of its backdrop itself.
    static juce::Rectangle<int> coveredPixels (const juce::Component& panel) noexcept;

private:
    struct Surface
    {
        juce::Image image;
        int width = 0, height = 0;
        float scale = 0.0f;

        bool fits (int w, int h, float s) const noexcept { return image.isValid() && w == width && h == height && s == scale; }
    };

    // The surface's image for this size and scale, drawn by draw (juce::Graphics&) if it has none.
    template <typename Draw>
    static const juce::Image& imageOf (Surface& surface, juce::Image::PixelFormat format, int width, int height, float scale, Draw&& draw);

    template <typename Draw>
    static void blit (juce::Graphics& g, Surface& surface, juce::Image::PixelFormat format, int width, int height, Draw&& draw);

    Surface background, frame;
};
