#include <gtest/gtest.h>

#include "editor/graph/BandStroke.h"

#include <cmath>
#include <vector>

// Strokes of polylines that are functions of x, drawn as bands by TraceAreaRaster,
// against the renderer's strokePath (bevelled joins, butt caps) of the same polyline.
namespace
{
    juce::Image background()
    {
        juce::Image image (juce::Image::ARGB, 64, 40, false, juce::SoftwareImageType());
        image.clear (image.getBounds(), juce::Colour (0xff10141a));
        return image;
    }

    struct Difference { int largest = 0, differing = 0; };

    // Columns [from, to): the butt caps, square to the line rather than to x, are left out.
    Difference compare (const juce::Image& a, const juce::Image& b, int from, int to)
    {
        Difference d;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = from; x < to; ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                const auto level = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                               std::abs (p.getBlue() - q.getBlue()) });
                d.largest = std::max (d.largest, level);
                d.differing += level > 0 ? 1 : 0;
            }
        return d;
    }

    // One point per unit of x from 4 to 56, heights from `y`.
    template <typename F>
    void columns (F y, std::vector<float>& xs, std::vector<float>& ys)
    {
        xs.clear();
        ys.clear();
        for (int k = 0; k <= 52; ++k)
        {
            xs.push_back (4.0f + (float) k);
            ys.push_back (y ((float) k));
        }
    }
}

TEST (BandStroke, EdgesAreTheStrokesAtEachPoint)
{
    std::vector<TraceAreaRaster::Point> edges;
    // A straight line of slope 0.75, 2 thick: cut vertically, 2.5 tall.
    const float lineXs[] = { 0.0f, 4.0f, 8.0f }, lineYs[] = { 10.0f, 13.0f, 16.0f };
    ASSERT_EQ (BandStroke().build (lineXs, lineYs, 3, 1, 2.0f, edges), 9);   // each segment taken at four places
    EXPECT_NEAR (edges[4].top, 13.0f - 1.25f, 1.0e-4f);
    EXPECT_NEAR (edges[4].bottom, 13.0f + 1.25f, 1.0e-4f);

    // A peak between slopes -1 and +1: the bevel above it, the inner corner below.
    const float peakXs[] = { -8.0f, 0.0f, 8.0f }, peakYs[] = { 18.0f, 10.0f, 18.0f };
    ASSERT_EQ (BandStroke().build (peakXs, peakYs, 3, 1, 2.0f, edges), 9);
    EXPECT_NEAR (edges[4].top, 10.0f - std::sqrt (0.5f), 1.0e-4f);
    EXPECT_NEAR (edges[4].bottom, 10.0f + std::sqrt (2.0f), 1.0e-4f);
}

TEST (BandStroke, DrawsAsTheRendererStrokes)
{
    struct Case
    {
        const char* name;
        float (*y) (float);
        // Measured, with a little margin: the largest difference (levels) and the pixels
        // differing at all (of about 2000 the strokes touch). Straight runs differ as the
        // fills do; where the line bends (waves of slope up to 1.5, peaks 14 units tall
        // and one wide) the outline's corners fall between the band's points.
        int largest, differing;
    };
    const Case cases[] = {
        { "flat", [] (float) { return 20.3f; }, 2, 120 },
        { "gentle slope", [] (float k) { return 8.0f + 0.4f * k; }, 8, 120 },
        { "gentle waves", [] (float k) { return 20.0f + 6.0f * std::sin (k * 0.25f); }, 48, 200 },
        { "peaks", [] (float k) { return 24.0f - 14.0f * std::exp (-0.5f * (k - 14.0f) * (k - 14.0f)) - 10.0f * std::exp (-0.08f * (k - 38.0f) * (k - 38.0f)); }, 20, 170 },
    };
    const float widths[] = { 1.0f, 1.2f, 3.0f, 6.0f };
    const juce::AffineTransform transforms[] = { {}, juce::AffineTransform::scale (7.0f / 6.0f).translated (0.4f, 0.3f) };
    const auto colour = juce::Colour (0xfffff0c2).withAlpha ((juce::uint8) 0xe6);

    std::vector<float> xs, ys;
    std::vector<TraceAreaRaster::Point> edges;

    for (const auto& transform : transforms)
        for (const auto& c : cases)
            for (const auto w : widths)
            {
                columns (c.y, xs, ys);
                juce::Path line;
                line.startNewSubPath (xs[0], ys[0]);
                for (size_t k = 1; k < xs.size(); ++k)
                    line.lineTo (xs[k], ys[k]);

                auto expected = background();
                {
                    juce::Graphics g (expected);
                    g.addTransform (transform);
                    g.setColour (colour);
                    g.strokePath (line, juce::PathStrokeType (w, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));
                }

                auto actual = background();
                auto device = *DeviceGrid::fromTransform (transform);
                device.frame = &actual;
                TraceAreaRaster raster;
                const auto n = BandStroke().build (xs.data(), ys.data(), (int) xs.size(), 1, w, edges);
                raster.fill (device, edges, n, colour);

                const auto capWidth = (int) std::ceil (w * transform.mat00) + 1;
                const auto d = compare (actual, expected, (int) (xs.front() * transform.mat00) + capWidth,
                                        (int) (xs.back() * transform.mat00) - capWidth);
                EXPECT_LE (d.largest, c.largest) << c.name << ", width " << w << ", scale " << transform.mat00;
                EXPECT_LE (d.differing, c.differing) << c.name << ", width " << w << ", scale " << transform.mat00;
            }
}
