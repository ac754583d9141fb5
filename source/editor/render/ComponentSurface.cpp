#include "ComponentSurface.h"

#include "FrameCompositor.h"
#include "PaintPasses.h"

#include <cstring>
#include <vector>

namespace
{
    // Invalidated areas kept apart beyond this many are taken as their bounds.
    constexpr int maxInvalidAreas = 64;

    ComponentSurface::Cover relativeTo (ComponentSurface::Cover cover, juce::Point<int> origin)
    {
        cover.origin -= origin;
        cover.region.offsetAll (-origin);
        return cover;
    }
}

ComponentSurface::ComponentSurface (juce::Component& c, std::function<Cover()> cover)
    : component (c), coverOf (std::move (cover))
{
}

void ComponentSurface::paint (juce::Graphics& g)
{
    const auto grid = DeviceGrid::of (g, component);

    // Drawing into another image of ours already, or onto pixels whose grid is not known.
    if (! grid || grid->frame != nullptr)
    {
        coverBlended = false;
        component.paintEntireComponent (g, false);
        return;
    }

    const auto bounds = grid->deviceBounds (component.getLocalBounds().toFloat());

    if (bounds.isEmpty())
        return;

    // In the image's own pixels: the cover, and the component's grid.
    const auto cover = relativeTo (coverOf != nullptr ? coverOf() : Cover(), bounds.getPosition());
    const auto imageGrid = grid->withWholeOffset (grid->whole - bounds.getPosition());

    if (! pixels.isValid() || pixels.getWidth() != bounds.getWidth() || pixels.getHeight() != bounds.getHeight())
    {
        pixels = juce::Image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), false, juce::SoftwareImageType());
        allInvalid = true;
    }

    if (! grid->sameSubPixelGrid (keptGrid) || ! (cover == keptCover))
        allInvalid = true;

    keptGrid = *grid;
    keptCover = cover;

    std::vector<juce::Rectangle<int>> areas;

    if (allInvalid)
        areas.push_back (pixels.getBounds());
    else
        for (const auto& area : invalid)
            areas.push_back (imageGrid.deviceBounds (area.toFloat()).getIntersection (pixels.getBounds()));

    // Taken before rendering: a repaint asked for while it runs is kept for the next one.
    invalid.clear();
    allInvalid = false;

    const auto passes = PaintPasses::merge (std::move (areas));
    lastPasses = (int) passes.size();
    lastRenderedPixels = 0;

    for (const auto& pass : passes)
    {
        render (pass, imageGrid);
        blendCover (pass, cover);
        lastRenderedPixels += (int64_t) pass.getWidth() * pass.getHeight();
    }

    coverBlended = cover.image.isValid();

    // Whole device pixels, low resampling quality: the renderer copies each row across,
    // blending only where the component's edge pixels are partly covered.
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setColour (juce::Colours::black.withAlpha (component.getAlpha()));
    g.drawImageTransformed (pixels, juce::AffineTransform::translation ((float) bounds.getX(), (float) bounds.getY())
                                        .followedBy (grid->getTransform().inverted()));
}

void ComponentSurface::render (juce::Rectangle<int> area, const DeviceGrid& imageGrid)
{
    auto part = pixels.getClippedImage (area);

    {
        // From clear, as a fresh image would be: edge pixels keep only the coverage drawn.
        const juce::Image::BitmapData data (part, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < data.height; ++y)
            std::memset (data.getLinePointer (y), 0, (size_t) (data.width * data.pixelStride));
    }

    auto partGrid = imageGrid.withWholeOffset (imageGrid.whole - area.getPosition());
    partGrid.frame = &part;

    juce::Graphics target (part);
    target.addTransform (partGrid.getTransform());
    const DeviceGrid::Known known (target, partGrid);
    component.paintEntireComponent (target, true);
}

void ComponentSurface::blendCover (juce::Rectangle<int> area, const Cover& cover)
{
    if (! cover.image.isValid())
        return;

    const juce::Image::BitmapData target (pixels, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData source (cover.image, juce::Image::BitmapData::readOnly);

    for (const auto& part : cover.region)
    {
        const auto overlap = part.getIntersection (area);

        if (! overlap.isEmpty())
            FrameCompositor::blendArea (target, overlap.getPosition(), source, overlap - cover.origin);
    }
}

bool ComponentSurface::invalidateAll()
{
    allInvalid = true;
    invalid.clear();
    return true;
}

bool ComponentSurface::invalidate (const juce::Rectangle<int>& area)
{
    invalid.add (area.getIntersection (component.getLocalBounds()));

    if (invalid.getNumRectangles() > maxInvalidAreas)
    {
        const auto all = invalid.getBounds();
        invalid.clear();
        invalid.add (all);
    }

    return true;
}

void ComponentSurface::releaseResources()
{
    pixels = {};
    allInvalid = true;
}
