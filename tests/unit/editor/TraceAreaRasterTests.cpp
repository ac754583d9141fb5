#include <gtest/gtest.h>

#include "editor/render/TraceAreaRaster.h"

#include <vector>

// The areas under the traces, filled into the frame's pixels by TraceAreaRaster,
// against the renderer's fillPath of the same outline with the same gradient, on
// small images at the editor's scales and at sub-pixel offsets.
namespace
{
    juce::Image background()
    {
        juce::Image image (juce::Image::ARGB, 48, 40, false, juce::SoftwareImageType());
        image.clear (image.getBounds(), juce::Colour (0xff10141a));
        return image;
    }

    juce::Path outline (const std::vector<TraceAreaRaster::Point>& points)
    {
        juce::Path p;
        p.startNewSubPath (points.front().x, points.front().top);
        for (const auto& q : points)
            p.lineTo (q.x, q.top);
        for (auto q = points.rbegin(); q != points.rend(); ++q)
            p.lineTo (q->x, q->bottom);
        p.closeSubPath();
        return p;
    }
}

TEST (TraceAreaRaster, FillsAsTheRendererFillsTheOutline)
{
    using P = TraceAreaRaster::Point;
    struct Case { const char* name; std::vector<P> points; };
    const Case cases[] = {
        { "flat, to the bottom", { { 2.0f, 10.0f, 30.0f }, { 30.0f, 10.0f, 30.0f } } },
        { "sloped, fractional ends", { { 1.3f, 4.2f, 30.0f }, { 12.7f, 20.9f, 30.0f }, { 31.1f, 8.4f, 30.0f } } },
        { "steep", { { 3.0f, 28.0f, 30.0f }, { 4.0f, 2.0f, 30.0f }, { 5.0f, 25.0f, 30.0f }, { 20.0f, 24.5f, 30.0f } } },
        { "between two lines", { { 2.0f, 5.0f, 12.0f }, { 9.0f, 14.0f, 14.5f }, { 16.0f, 3.0f, 20.0f }, { 25.0f, 11.0f, 11.0f }, { 33.0f, 6.0f, 9.0f } } },
        { "columns one unit apart", { { 0.5f, 12.0f, 26.0f }, { 1.5f, 13.5f, 26.0f }, { 2.5f, 11.0f, 26.0f }, { 3.5f, 15.0f, 26.0f }, { 4.5f, 14.0f, 26.0f } } },
        // Tall runs of full rows that stop and start again along a row, and short ones between.
        { "pinched", { { 2.0f, 3.0f, 33.0f }, { 12.0f, 3.5f, 33.0f }, { 15.0f, 18.0f, 20.0f }, { 17.0f, 18.0f, 22.5f },
                       { 20.0f, 6.0f, 31.0f }, { 26.0f, 30.0f, 31.0f }, { 29.0f, 2.0f, 34.0f }, { 38.0f, 9.0f, 34.0f } } },
    };
    struct Grid { float scale; juce::Point<float> offset; };
    const Grid grids[] = { { 1.0f, {} }, { 7.0f / 6.0f, { 0.4f, 0.7f } }, { 2.0f / 3.0f, { 0.25f, 0.5f } } };

    juce::ColourGradient gradient (juce::Colour (0x57ffc857), 0.0f, 2.0f, juce::Colour (0x03d9a441), 0.0f, 30.0f, false);
    gradient.addColour (0.4, juce::Colour (0x29d9a441));
    TraceAreaRaster raster;   // one for all, as the graph keeps it: nothing of a fill may stay for the next

    for (const auto& grid : grids)
    {
        for (const auto& c : cases)
        {
            const auto transform = juce::AffineTransform::scale (grid.scale).translated (grid.offset);
            auto expected = background();
            {
                juce::Graphics g (expected);
                g.addTransform (transform);
                g.setGradientFill (gradient);
                g.fillPath (outline (c.points));
            }

            auto actual = background();
            auto device = *DeviceGrid::fromTransform (transform);
            device.frame = &actual;
            raster.fill (device, c.points, (int) c.points.size(), gradient);

            int largest = 0, differing = 0;
            for (int y = 0; y < actual.getHeight(); ++y)
                for (int x = 0; x < actual.getWidth(); ++x)
                {
                    const auto p = actual.getPixelAt (x, y), q = expected.getPixelAt (x, y);
                    const auto d = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                               std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
                    largest = std::max (largest, d);
                    differing += d > 0 ? 1 : 0;
                }

            // Only edge pixels may differ: the renderer cuts a sloped edge into a few vertical
            // steps per row, which puts its coverage a few percent off the exact area.
            EXPECT_LE (largest, 6) << c.name << " at scale " << grid.scale;
            EXPECT_LE (differing, 80) << c.name << " at scale " << grid.scale;
        }
    }
}

TEST (TraceAreaRaster, DrawsNothingWithoutAFrameOrAnArea)
{
    auto image = background();
    const auto before = image.createCopy();
    const juce::ColourGradient gradient (juce::Colours::white, 0.0f, 0.0f, juce::Colours::black, 0.0f, 30.0f, false);
    const std::vector<TraceAreaRaster::Point> points { { 2.0f, 10.0f, 30.0f }, { 30.0f, 10.0f, 30.0f } };
    TraceAreaRaster raster;

    auto grid = *DeviceGrid::fromTransform ({});
    raster.fill (grid, points, 2, gradient);   // no frame
    grid.frame = &image;
    raster.fill (grid, points, 1, gradient);   // a single point

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getARGB(), before.getPixelAt (x, y).getARGB());
}

TEST (TraceAreaRaster, AreaToALineCrossedByTheCurveFillsAsTheOutline)
{
    // A band's area: the curve from the 0 dB line and back to it, crossing it three times.
    juce::Path area;
    area.startNewSubPath (2.0f, 20.0f);
    for (auto [x, y] : { std::pair { 2.0f, 24.0f }, { 7.5f, 9.0f }, { 13.0f, 31.0f }, { 21.0f, 14.5f }, { 33.0f, 19.0f } })
        area.lineTo (x, y);
    area.lineTo (36.0f, 20.0f);
    area.closeSubPath();

    const juce::ColourGradient gradient (juce::Colour (0xa0406080), 0.0f, 4.0f, juce::Colour (0x20406080), 0.0f, 36.0f, false);

    for (const auto dy : { 0.0f, 3.5f })
    {
        const auto transform = juce::AffineTransform::scale (7.0f / 6.0f).translated (0.3f, 0.6f);
        auto expected = background();
        {
            juce::Graphics g (expected);
            g.addTransform (transform);
            g.setGradientFill (gradient);
            g.fillPath (area, juce::AffineTransform::translation (0.0f, dy));
        }

        auto actual = background();
        auto device = *DeviceGrid::fromTransform (transform);
        device.frame = &actual;
        std::vector<TraceAreaRaster::Point> edges;
        const auto count = TraceAreaRaster::edgesToLine (area, 20.0f, dy, edges);
        EXPECT_EQ (count, 10) << "seven points and three crossings";
        TraceAreaRaster raster;
        raster.fill (device, edges, count, gradient);

        int largest = 0;
        for (int y = 0; y < actual.getHeight(); ++y)
            for (int x = 0; x < actual.getWidth(); ++x)
            {
                const auto p = actual.getPixelAt (x, y), q = expected.getPixelAt (x, y);
                largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()) });
            }

        EXPECT_LE (largest, 6) << "moved down by " << dy;
    }
}

// A repaint fills an area into a frame per part of the window it covers, each at its own
// whole offset: the parts together show what one frame over all of them shows, however
// the parts' edges cut the area's lines.
TEST (TraceAreaRaster, FilledInPartsAsInOneFrame)
{
    const std::vector<TraceAreaRaster::Point> points { { 1.3f, 4.2f, 30.0f }, { 4.0f, 28.0f, 30.0f }, { 5.0f, 2.0f, 30.0f },
                                                       { 12.7f, 20.9f, 33.0f }, { 22.0f, 6.0f, 12.0f }, { 31.1f, 8.4f, 30.0f } };
    juce::ColourGradient gradient (juce::Colour (0x57ffc857), 0.0f, 2.0f, juce::Colour (0x03d9a441), 0.0f, 30.0f, false);
    const auto grid = *DeviceGrid::fromTransform (juce::AffineTransform::scale (7.0f / 6.0f).translated (0.4f, 0.7f));

    auto whole = background();
    auto inOne = grid;
    inOne.frame = &whole;
    TraceAreaRaster raster;
    raster.fill (inOne, points, (int) points.size(), gradient);

    auto parts = background();
    for (const auto& area : { juce::Rectangle<int> (0, 0, 20, 13), juce::Rectangle<int> (20, 0, 28, 13),
                              juce::Rectangle<int> (0, 13, 48, 9), juce::Rectangle<int> (0, 22, 48, 18) })
    {
        auto part = parts.getClippedImage (area);
        auto inPart = grid.withWholeOffset (grid.whole - area.getPosition());
        inPart.frame = &part;
        raster.fill (inPart, points, (int) points.size(), gradient);
    }

    int largest = 0;
    for (int y = 0; y < whole.getHeight(); ++y)
        for (int x = 0; x < whole.getWidth(); ++x)
        {
            const auto p = parts.getPixelAt (x, y), q = whole.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()) });
        }

    EXPECT_LE (largest, 1);
}
