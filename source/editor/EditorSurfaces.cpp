/*
 * Caches the editor's backdrop and frame as images at device resolution, and redraws one only when
 * the editor size or device scale differs from what it was drawn for. paintBackground and
 * paintFrame both go through blit, which reads the context's physical pixel scale and asks imageOf
 * for a matching image. frameImage hands the same frame cache to a panel that blends it itself.
 * frameClearMiddle and coveredPixels give rectangles the editor can leave out of painting, and
 * clear drops both caches so the next paint redraws them.
 */
#include "EditorSurfaces.h"

#include "EditorBackdrop.h"

#include <cmath>
#include <utility>

// The image is sized in device pixels but drawn through a scale transform, so the draw callback
// works in editor pixels: 1400 x 820 at scale 1.5 gives a 2100 x 1230 image.
template <typename Draw>
const juce::Image& EditorSurfaces::imageOf (Surface& surface, juce::Image::PixelFormat format, int width, int height, float scale,
                                           Draw&& draw)
{
    if (! surface.fits (width, height, scale))
    {
        // Rounding up covers a last partial device pixel (701 x 1.25 = 876.25 gives 877), and the
        // floor of 1 keeps the image size positive.
        const auto w = std::max (1, (int) std::ceil ((float) width * scale));
        const auto h = std::max (1, (int) std::ceil ((float) height * scale));
        surface.image = juce::Image (format, w, h, true, juce::SoftwareImageType());
        surface.width = width;
        surface.height = height;
        surface.scale = scale;

        juce::Graphics target (surface.image);
        target.addTransform (juce::AffineTransform::scale (scale));
        draw (target);
    }

    return surface.image;
}

template <typename Draw>
void EditorSurfaces::blit (juce::Graphics& g, Surface& surface, juce::Image::PixelFormat format, int width, int height, Draw&& draw)
{
    if (width <= 0 || height <= 0)
        return;

    // Taking the scale from the context makes the cached image match whichever display the window
    // is on.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto& image = imageOf (surface, format, width, height, scale, std::forward<Draw> (draw));

    // At the scale it was drawn for, one image pixel lands on one device pixel.
    const juce::Graphics::ScopedSaveState saved (g);
    // Reset inside the saved state, so an opacity the caller left on g does not dim the copy.
    g.setOpacity (1.0f);

    // Scaling by 1 / scale maps each image pixel back onto one device pixel.
    if (scale == 1.0f)
        g.drawImageAt (image, 0, 0);
    else
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale));
}

void EditorSurfaces::paintBackground (juce::Graphics& g, int width, int height, const juce::Image& grain)
{
    blit (g, background, juce::Image::RGB, width, height,
          [&] (juce::Graphics& target) { paintEditorBackground (target, width, height, grain); });
}

void EditorSurfaces::paintFrame (juce::Graphics& g, int width, int height)
{
    const juce::Graphics::ScopedSaveState saved (g);
    // No frame pixels fall in the middle, so clipping it out skips copying them; the saved state
    // restores the clip afterwards.
    const auto middle = frameClearMiddle (width, height);

    if (! middle.isEmpty())
        g.excludeClipRegion (middle);

    blit (g, frame, juce::Image::ARGB, width, height,
          [&] (juce::Graphics& target) { paintEditorFrame (target, width, height); });
}

// Shares the frame cache with paintFrame, so a call at another scale replaces that image and the
// next paintFrame redraws it.
juce::Image EditorSurfaces::frameImage (int width, int height, float scale)
{
    if (width <= 0 || height <= 0)
        return {};

    return imageOf (frame, juce::Image::ARGB, width, height, scale,
                    [&] (juce::Graphics& target) { paintEditorFrame (target, width, height); });
}

juce::Rectangle<int> EditorSurfaces::frameClearMiddle (int width, int height) noexcept
{
    // The frame's band, outline and highlight keep to the edges and the vignette to the
    // outer 18 % on every side.
    const auto e = (float) std::max (width - 2, 0), f = (float) std::max (height - 2, 0);
    // For 1200 x 700: e = 1198 and f = 698 give about (216.6, 126.6, 766.7, 446.7), which reduces
    // to (217.6, 127.6, 764.7, 444.7); the containing integers (217, 127, 766, 446) reduced by 1
    // give (218, 128, 764, 444).
    const auto middle = juce::Rectangle<float> (1.0f + 0.18f * e, 1.0f + 0.18f * f, 0.64f * e, 0.64f * f).reduced (1.0f);
    return middle.isEmpty() ? juce::Rectangle<int>() : middle.getSmallestIntegerContainer().reduced (1);
}

juce::Rectangle<int> EditorSurfaces::coveredPixels (const juce::Component& panel) noexcept
{
    if (! panel.isVisible())
        return {};

    // Rounding the left and top up and the right and bottom down keeps only whole pixels: x from
    // 10.4 to 110.6 gives left 12 and right 109 once the margin is added.
    const auto shown = panel.getBounds().toFloat().transformedBy (panel.getTransform());
    // A pixel more on every side: the renderer's own rounding at other scales.
    const auto left = (int) std::ceil (shown.getX()) + 1, top = (int) std::ceil (shown.getY()) + 1;
    const auto right = (int) std::floor (shown.getRight()) - 1, bottom = (int) std::floor (shown.getBottom()) - 1;
    return right > left && bottom > top ? juce::Rectangle<int> (left, top, right - left, bottom - top) : juce::Rectangle<int>();
}

void EditorSurfaces::clear() noexcept
{
    // An invalid image makes fits fail, so the next paint redraws both surfaces.
    background = {};
    frame = {};
}
