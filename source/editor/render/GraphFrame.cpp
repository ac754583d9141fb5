#include "GraphFrame.h"

#include "FrameCompositor.h"

juce::Graphics& GraphFrame::begin (juce::Graphics& g, const DeviceGrid& grid)
{
    jassert (! graphics.has_value());
    targetGrid = grid;

    // The pixels the target shows: usually the component's, all of them when its clip
    // lets through more (a test's image), so that nothing drawn past its edges is lost.
    const auto known = DeviceGrid::targetPixels (g, targetImage, targetClip);

    if (known)
        deviceArea = targetClip.getBounds();
    else
        deviceArea = grid.deviceBounds (g.getClipBounds().toFloat());

    // An ARGB target under a clip of one rectangle is drawn into directly: the frame is
    // that part of its pixels, and presenting it costs nothing.
    const auto direct = known && targetClip.getNumRectangles() == 1 && ! deviceArea.isEmpty()
                        && targetImage.getFormat() == juce::Image::ARGB;

    if (direct)
    {
        image = targetImage.getClippedImage (deviceArea);
    }
    else
    {
        // Premultiplied ARGB: the component's edge pixels, partly covered at fractional
        // scales, keep their coverage and blend with what lies below when presented.
        if (! ownImage.isValid() || ownImage.getWidth() != deviceArea.getWidth() || ownImage.getHeight() != deviceArea.getHeight())
            ownImage = juce::Image (juce::Image::ARGB, std::max (1, deviceArea.getWidth()), std::max (1, deviceArea.getHeight()), false,
                                    juce::SoftwareImageType());

        image = ownImage;
    }

    targetImage = {};

    frameGrid = grid.withWholeOffset (grid.whole - deviceArea.getPosition());
    frameGrid.frame = &image;
    frameGrid.frameIsTarget = direct;

    graphics.emplace (image);
    graphics->addTransform (frameGrid.getTransform());
    return *graphics;
}

void GraphFrame::present (juce::Graphics& g)
{
    if (! graphics.has_value())
        return;

    graphics.reset();

    if (frameGrid.frameIsTarget)
    {
        // Drawn in place: let go of the target's pixels.
        image = {};
        frameGrid.frame = nullptr;
        return;
    }

    // Into the target's pixels directly where its clip allows: the renderer's blit of an
    // ARGB image blends every pixel one by one, at several times the cost of these rows
    // (which copy four opaque pixels at a time and blend the component's edges alike).
    if (DeviceGrid::targetPixels (g, targetImage, targetClip) && targetImage.getFormat() == juce::Image::ARGB)
    {
        const juce::Image::BitmapData dst (targetImage, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData src (image, juce::Image::BitmapData::readOnly);

        if (dst.pixelStride == 4)
        {
            for (const auto& r : targetClip)
            {
                const auto area = r.getIntersection (deviceArea);
                FrameCompositor::blendArea (dst, area.getPosition(), src, area - deviceArea.getPosition());
            }

            targetImage = {};
            return;
        }
    }

    targetImage = {};

    // Whole device pixels, low resampling quality: the renderer copies each row of
    // the frame across (blending only where the frame is not opaque).
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setColour (juce::Colours::black);
    g.drawImageTransformed (image, juce::AffineTransform::translation ((float) deviceArea.getX(), (float) deviceArea.getY())
                                       .followedBy (targetGrid.getTransform().inverted()));
}
