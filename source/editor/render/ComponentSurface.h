#pragma once

#include "DeviceGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

// A component's pixels, kept at its window's device resolution between repaints: it
// is installed as the component's cached image. A repaint renders again only what was
// invalidated (the component and its children painting straight into these pixels, its
// device grid declared, so that its PlotCanvas layers write them directly), in as few
// rectangles as stay cheap (PaintPasses); what its parent draws over it there (a cover)
// is blended in, and the window gets the component's pixels in one blit. Where the
// device grid is not known (another renderer, a snapshot at another scale) the
// component paints as it would without it.
class ComponentSurface : public juce::CachedComponentImage
{
public:
    // What the parent draws over the component after its children: premultiplied ARGB in
    // the window's device pixels, the image's top left at `origin`, blended here within
    // `region` (window device pixels), which the parent then leaves out of its own drawing.
    struct Cover
    {
        juce::Image image;
        juce::Point<int> origin;
        juce::RectangleList<int> region;

        bool operator== (const Cover& other) const noexcept
        {
            if (! (image == other.image && origin == other.origin && region.getNumRectangles() == other.region.getNumRectangles()))
                return false;

            for (int i = 0; i < region.getNumRectangles(); ++i)
                if (region.getRectangle (i) != other.region.getRectangle (i))
                    return false;

            return true;
        }
    };

    ComponentSurface (juce::Component& component, std::function<Cover()> coverOf);

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    // Whether the last paint blended the cover in (else the parent draws it as usual).
    bool blendedCover() const noexcept { return coverBlended; }

    // How many rectangles the last repaint rendered, and their pixels (tests, benchmarks).
    int getLastPasses() const noexcept { return lastPasses; }
    int64_t getLastRenderedPixels() const noexcept { return lastRenderedPixels; }

private:
    void render (juce::Rectangle<int> area, const DeviceGrid& imageGrid);
    void blendCover (juce::Rectangle<int> area, const Cover& cover);   // cover in image pixels

    juce::Component& component;
    std::function<Cover()> coverOf;
    juce::Image pixels;             // the component's device bounds in its window
    DeviceGrid keptGrid;
    Cover keptCover;                // in image pixels
    juce::RectangleList<int> invalid;   // component coordinates
    bool allInvalid = true, coverBlended = false;
    int lastPasses = 0;
    int64_t lastRenderedPixels = 0;
};
