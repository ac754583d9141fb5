#include <gtest/gtest.h>

#include "editor/render/ColumnStroke.h"

#include <cmath>

// Strokes of lines whose x only grows, drawn column by column by ColumnStroke, against
// the renderer's strokePath of the same line with the joints the graph uses.
namespace
{
    juce::Image background()
    {
        juce::Image image (juce::Image::ARGB, 72, 44, false, juce::SoftwareImageType());
        image.clear (image.getBounds(), juce::Colour (0xff10141a));
        return image;
    }

    struct Difference { int largest = 0, differing = 0; };

    // Columns [from, to): butt ends, square to the line rather than to x, are left out.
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
                d.differing += level > 16 ? 1 : 0;
            }
        return d;
    }

    // One point per unit of x from 4 to 56.
    juce::Path line (float (*y) (float))
    {
        juce::Path p;
        p.startNewSubPath (4.0f, y (0.0f));
        for (int k = 1; k <= 52; ++k)
            p.lineTo (4.0f + (float) k, y ((float) k));
        return p;
    }
}

TEST (ColumnStroke, DrawsAsTheRendererStrokes)
{
    struct Limit { int largest, differing; };
    struct Case
    {
        const char* name;
        float (*y) (float);
        // Measured, with a little margin, for widths up to 1.2 and for 3 and 6: the largest
        // difference (levels) and the pixels differing by more than 16 levels, of about
        // 300 to 1500 that the strokes touch. Straight runs differ by rounding only. Where
        // the line bends tighter than the stroke is wide (the waves at width 6, the peaks,
        // the drop) the joints differ: the renderer's mitred, bevelled and curved joints
        // differ there among themselves, and it leaves a seam inside a sharp peak.
        Limit thin, wide;
    };
    const Case cases[] = {
        { "flat", [] (float) { return 20.3f; }, { 3, 0 }, { 3, 0 } },
        { "gentle slope", [] (float k) { return 8.0f + 0.4f * k; }, { 10, 0 }, { 10, 0 } },
        { "slope with a drop", [] (float k) { return 2.0f + 0.75f * std::fmod (k, 50.0f); }, { 135, 55 }, { 125, 20 } },
        { "gentle waves", [] (float k) { return 20.0f + 6.0f * std::sin (k * 0.25f); }, { 32, 20 }, { 140, 110 } },
        { "peaks", [] (float k) { return 24.0f - 14.0f * std::exp (-0.5f * (k - 14.0f) * (k - 14.0f)) - 10.0f * std::exp (-0.08f * (k - 38.0f) * (k - 38.0f)); },
          { 185, 40 }, { 220, 220 } },
    };
    const juce::PathStrokeType::JointStyle joints[] = { juce::PathStrokeType::mitered, juce::PathStrokeType::beveled, juce::PathStrokeType::curved };
    const float widths[] = { 1.0f, 1.2f, 3.0f, 6.0f };
    const juce::AffineTransform transforms[] = { {}, juce::AffineTransform::scale (7.0f / 6.0f).translated (0.4f, 0.3f) };
    const auto colour = juce::Colour (0xfffff0c2).withAlpha ((juce::uint8) 0xe6);

    for (const auto& transform : transforms)
        for (const auto joint : joints)
            for (const auto& c : cases)
                for (const auto w : widths)
                {
                    const auto path = line (c.y);
                    auto expected = background();
                    {
                        juce::Graphics g (expected);
                        g.addTransform (transform);
                        g.setColour (colour);
                        g.strokePath (path, juce::PathStrokeType (w, joint, juce::PathStrokeType::butt));
                    }

                    auto actual = background();
                    auto device = *DeviceGrid::fromTransform (transform);
                    device.frame = &actual;
                    ColumnStroke stroke;
                    ASSERT_TRUE (stroke.stroke (path, device, { { w, colour } }, ColumnStroke::Ends::butt));

                    const auto capWidth = (int) std::ceil (w * transform.mat00) + 1;
                    const auto d = compare (actual, expected, (int) (4.0f * transform.mat00) + capWidth, (int) (56.0f * transform.mat00) - capWidth);
                    const auto& limit = w < 2.0f ? c.thin : c.wide;
                    EXPECT_LE (d.largest, limit.largest) << c.name << ", joint " << (int) joint << ", width " << w << ", scale " << transform.mat00;
                    EXPECT_LE (d.differing, limit.differing) << c.name << ", joint " << (int) joint << ", width " << w << ", scale " << transform.mat00;
                }
}

TEST (ColumnStroke, RefusesWhatIsNotALineAlongX)
{
    const auto grid = *DeviceGrid::fromTransform ({});
    ColumnStroke stroke;

    juce::Path back;
    back.startNewSubPath (10.0f, 5.0f);
    back.lineTo (20.0f, 8.0f);
    back.lineTo (15.0f, 9.0f);

    juce::Path curved;
    curved.startNewSubPath (10.0f, 5.0f);
    curved.quadraticTo (15.0f, 0.0f, 20.0f, 5.0f);

    juce::Path twoParts;
    twoParts.startNewSubPath (10.0f, 5.0f);
    twoParts.lineTo (20.0f, 8.0f);
    twoParts.startNewSubPath (30.0f, 5.0f);
    twoParts.lineTo (40.0f, 8.0f);

    juce::Path point;
    point.startNewSubPath (10.0f, 5.0f);

    for (const auto* path : { &back, &curved, &twoParts, &point })
        EXPECT_FALSE (stroke.setLine (*path, grid));

    // A repeated point is no turn back.
    juce::Path repeated;
    repeated.startNewSubPath (10.0f, 5.0f);
    repeated.lineTo (20.0f, 8.0f);
    repeated.lineTo (20.0f, 8.0f);
    repeated.lineTo (30.0f, 2.0f);
    EXPECT_TRUE (stroke.setLine (repeated, grid));

    // Without a frame nothing is drawn, and the caller strokes through the renderer.
    EXPECT_FALSE (stroke.stroke (repeated, grid, { { 1.0f, juce::Colours::white } }, ColumnStroke::Ends::butt));
}

// A response curve's line: long straight segments (flat along 0 dB, gently sloping
// tails) around a bell sampled every unit, with rounded ends, as a band's outline is.
TEST (ColumnStroke, LongStraightSegmentsDrawAsTheRendererStrokes)
{
    juce::Path path;
    path.startNewSubPath (6.0f, 30.0f);
    path.lineTo (60.0f, 30.0f);                  // flat

    for (int k = 1; k <= 40; ++k)                // a bell
        path.lineTo (60.0f + (float) k, 30.0f - 14.0f * std::exp (-0.01f * (float) ((k - 20) * (k - 20))));

    path.lineTo (150.0f, 30.2f);                 // a gentle slope
    path.lineTo (230.0f, 30.25f);                // nearly flat

    const juce::AffineTransform transforms[] = { {}, juce::AffineTransform::scale (7.0f / 6.0f).translated (0.4f, 0.3f) };
    const auto colour = juce::Colour (0xff8fd0ff).withAlpha ((juce::uint8) 0xc7);

    for (const auto& transform : transforms)
        for (const auto w : { 1.3f, 4.0f, 12.0f })
        {
            const auto blank = []
            {
                juce::Image image (juce::Image::ARGB, 290, 60, false, juce::SoftwareImageType());
                image.clear (image.getBounds(), juce::Colour (0xff10141a));
                return image;
            };

            auto expected = blank();
            {
                juce::Graphics g (expected);
                g.addTransform (transform);
                g.setColour (colour);
                g.strokePath (path, juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }

            auto actual = blank();
            auto device = *DeviceGrid::fromTransform (transform);
            device.frame = &actual;
            ColumnStroke stroke;
            ASSERT_TRUE (stroke.stroke (path, device, { { w, colour } }, ColumnStroke::Ends::rounded));

            // The bell's joints differ as in the table above (more where the stroke is wider
            // than the bell's bend); the straight runs by rounding only.
            const auto d = compare (actual, expected, 0, actual.getWidth());
            const auto flat = compare (actual, expected, (int) (10.0f * transform.mat00) + (int) w, (int) (50.0f * transform.mat00) - (int) w);
            const auto tail = compare (actual, expected, (int) (110.0f * transform.mat00) + (int) w, (int) (220.0f * transform.mat00) - (int) w);
            EXPECT_LE (flat.largest, 3) << "width " << w << ", scale " << transform.mat00;
            EXPECT_LE (tail.largest, 4) << "width " << w << ", scale " << transform.mat00;
            EXPECT_LE (d.differing, w > 6.0f ? 160 : 60) << "width " << w << ", scale " << transform.mat00;
        }
}

// A repaint draws a trace into a frame per part of the window it covers, each at its own
// whole offset, with the line read once: the parts together show what one frame over all
// of them shows, and a part the strokes do not reach stays as it was.
TEST (ColumnStroke, DrawnInPartsAsInOneFrame)
{
    const auto path = line ([] (float k) { return 22.0f + 14.0f * std::sin (k * 0.3f) * std::exp (-0.02f * k); });
    const ColumnStroke::Style styles[] = { { 6.0f, juce::Colour (0x1affc857) }, { 3.0f, juce::Colour (0x47d9a441) },
                                           { 1.2f, juce::Colour (0xe6fff0c2) } };
    const auto grid = *DeviceGrid::fromTransform (juce::AffineTransform::scale (7.0f / 6.0f).translated (2.4f, 1.3f));

    auto whole = background();
    auto inOne = grid;
    inOne.frame = &whole;
    ColumnStroke one;
    ASSERT_TRUE (one.stroke (path, inOne, styles, 3, ColumnStroke::Ends::butt));

    auto parts = background();
    ColumnStroke pieces;
    const juce::Rectangle<int> areas[] = { { 0, 0, 30, 20 }, { 30, 0, 42, 20 }, { 0, 20, 41, 24 }, { 41, 20, 31, 24 },
                                           { 60, 0, 12, 3 } };   // above the strokes

    for (const auto& area : areas)
    {
        auto part = parts.getClippedImage (area);
        auto inPart = grid.withWholeOffset (grid.whole - area.getPosition());
        inPart.frame = &part;
        ASSERT_TRUE (pieces.stroke (path, inPart, styles, 3, ColumnStroke::Ends::butt));
    }

    EXPECT_LE (compare (parts, whole, 0, whole.getWidth()).largest, 1);
    EXPECT_EQ (parts.getPixelAt (66, 1), background().getPixelAt (66, 1));
}
