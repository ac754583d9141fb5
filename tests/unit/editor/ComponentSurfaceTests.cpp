#include <gtest/gtest.h>

#include "editor/render/ComponentSurface.h"

#include <memory>

// A component whose pixels are kept: a repaint renders again only what was invalidated,
// the rest comes back as it was; its parent's cover is blended in only within the
// cover's region, as drawing it over the component there would; without a known device
// grid the component paints as usual.
namespace
{
    struct Swatch : juce::Component
    {
        Swatch()
        {
            setSize (100, 60);
            setVisible (true);
        }

        void paint (juce::Graphics& g) override
        {
            ++paints;
            lastClip = g.getClipBounds();
            g.setGradientFill (juce::ColourGradient (fill, 0.0f, 0.0f, fill.darker (0.8f), 100.0f, 60.0f, false));
            g.fillRect (getLocalBounds());
        }

        juce::Colour fill = juce::Colours::red;
        int paints = 0;
        juce::Rectangle<int> lastClip;
    };

    // The component at `grid` (declared) on a target of 120 x 80 cleared to green, through `draw`.
    template <typename Draw>
    juce::Image drawn (const DeviceGrid& grid, bool declare, Draw&& draw)
    {
        juce::Image target (juce::Image::ARGB, 120, 80, false, juce::SoftwareImageType());
        target.clear (target.getBounds(), juce::Colours::green);
        juce::Graphics g (target);
        g.addTransform (grid.getTransform());
        std::unique_ptr<DeviceGrid::Known> known;

        if (declare)
            known = std::make_unique<DeviceGrid::Known> (g, grid);

        draw (g);
        return target;
    }

    const DeviceGrid grid = *DeviceGrid::fromTransform (juce::AffineTransform::translation (7.0f, 5.0f));

    bool samePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }
}

TEST (ComponentSurface, RendersAgainOnlyWhatWasInvalidated)
{
    Swatch swatch;
    auto* surface = new ComponentSurface (swatch, {});
    swatch.setCachedComponentImage (surface);

    const auto red = drawn (grid, true, [&] (juce::Graphics& g) { surface->paint (g); });
    EXPECT_EQ (swatch.paints, 1);

    swatch.fill = juce::Colours::blue;
    swatch.repaint (10, 20, 30, 15);
    const auto partly = drawn (grid, true, [&] (juce::Graphics& g) { surface->paint (g); });
    EXPECT_EQ (swatch.paints, 2);
    EXPECT_TRUE (juce::Rectangle<int> (9, 19, 32, 17).contains (swatch.lastClip)) << swatch.lastClip.toString();
    EXPECT_EQ (surface->getLastPasses(), 1);
    EXPECT_LE (surface->getLastRenderedPixels(), 32 * 17);

    // Nothing invalidated: the pixels come back as they are.
    drawn (grid, true, [&] (juce::Graphics& g) { surface->paint (g); });
    EXPECT_EQ (swatch.paints, 2);

    const auto blue = drawn (grid, false, [&] (juce::Graphics& g) { swatch.paintEntireComponent (g, true); });
    const auto inside = juce::Rectangle<int> (10, 20, 30, 15) + grid.whole;
    EXPECT_TRUE (samePixels (partly, blue, inside));
    EXPECT_TRUE (samePixels (partly, red, { 7, 5, 100, 14 }));        // above the invalidated part
    EXPECT_TRUE (samePixels (partly, red, { 7 + 45, 5, 55, 60 }));    // right of it
    EXPECT_EQ (partly.getPixelAt (3, 3), juce::Colours::green);       // outside the component
}

TEST (ComponentSurface, BlendsTheCoverWithinItsRegionAsDrawingItOverThereWould)
{
    // A cover like the editor's frame: translucent, varying, in window pixels from (2, 1).
    juce::Image coverImage (juce::Image::ARGB, 118, 78, true, juce::SoftwareImageType());
    {
        juce::Graphics g (coverImage);
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.28f), 0.0f, 0.0f,
                                                 juce::Colour (0x14ffbe5a), 118.0f, 78.0f, false));
        g.fillAll();
    }

    const juce::Point<int> origin (2, 1);
    juce::RectangleList<int> region (juce::Rectangle<int> (12, 9, 50, 30));
    region.add ({ 70, 40, 30, 20 });

    Swatch swatch;
    auto* surface = new ComponentSurface (swatch, [&] { return ComponentSurface::Cover { coverImage, origin, region }; });
    swatch.setCachedComponentImage (surface);

    const auto covered = drawn (grid, true, [&] (juce::Graphics& g) { surface->paint (g); });
    EXPECT_TRUE (surface->blendedCover());

    const auto expected = drawn (grid, false, [&] (juce::Graphics& g)
    {
        swatch.paintEntireComponent (g, true);
        const juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (grid.getTransform().inverted());
        g.reduceClipRegion (region);
        g.drawImageAt (coverImage, origin.x, origin.y);
    });

    EXPECT_TRUE (samePixels (covered, expected, covered.getBounds()));
}

TEST (ComponentSurface, PaintsAsUsualWhereTheGridIsNotKnown)
{
    Swatch swatch;
    auto* surface = new ComponentSurface (swatch, [] { return ComponentSurface::Cover {}; });
    swatch.setCachedComponentImage (surface);

    // No window and no declared grid: nothing is kept.
    for (int i = 1; i <= 2; ++i)
    {
        const auto image = drawn (grid, false, [&] (juce::Graphics& g) { surface->paint (g); });
        EXPECT_EQ (swatch.paints, i);
        EXPECT_FALSE (surface->blendedCover());
        EXPECT_NE (image.getPixelAt (20, 20), juce::Colours::green);
    }
}
