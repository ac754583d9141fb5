/*
 * Checks that GraphFrame draws onto its target only inside the Graphics clip, whatever shape the
 * clip has. Each case fills a blue image and adds a scale of 7/6 with an offset of (3, 2). It then
 * reduces the clip to one rectangle, two rectangles or an ellipse, presents a frame filled red,
 * and samples pixels inside and outside the clip.
 */
#include <gtest/gtest.h>

#include "editor/render/GraphFrame.h"

// The graph's own frame reaches the target only where the target's clip lets it,
// whatever the clip's shape: it is presented through the renderer.
namespace
{
    enum class Clip { oneRectangle, twoRectangles, ellipse };

    // Builds the grid from the same transform the test adds to g. If no grid results, it reports
    // failure instead of reading an empty optional.
    bool drawFrame (juce::Graphics& g)
    {
        GraphFrame frame;
        const auto grid = DeviceGrid::fromTransform (juce::AffineTransform::scale (7.0f / 6.0f).translated (3.0f, 2.0f));
        EXPECT_TRUE (grid.has_value());
        if (! grid.has_value())
            return false;
        auto& target = frame.begin (g, *grid);
        target.fillAll (juce::Colours::red);
        frame.present (g);
        return true;
    }
}

TEST (GraphFrame, PresentsOnlyInsideTheTargetsClip)
{
    struct Case { const char* name; Clip clip; };
    for (const auto& c : { Case { "one rectangle", Clip::oneRectangle }, Case { "two rectangles", Clip::twoRectangles },
                           Case { "an ellipse", Clip::ellipse } })
    {
        juce::Image image (juce::Image::ARGB, 120, 80, false, juce::SoftwareImageType());
        image.clear (image.getBounds(), juce::Colours::blue);
        auto drawn = false;
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (7.0f / 6.0f).translated (3.0f, 2.0f));

            if (c.clip == Clip::ellipse)
            {
                juce::Path ellipse;
                ellipse.addEllipse (20.0f, 10.0f, 60.0f, 40.0f);
                g.reduceClipRegion (ellipse);
            }
            else
            {
                juce::RectangleList<int> clip;
                if (c.clip == Clip::twoRectangles)
                    clip.add ({ 0, 0, 30, 20 });
                clip.add ({ 50, 30, 20, 20 });
                g.reduceClipRegion (clip);
            }

            drawn = drawFrame (g);
        }

        EXPECT_TRUE (drawn) << c.name;
        // Maps a design point to an image pixel through the same transform, truncating. For
        // example, (60, 40) maps to (73, 48).
        const auto at = [&] (float x, float y) { return image.getPixelAt ((int) (x * 7.0f / 6.0f + 3.0f), (int) (y * 7.0f / 6.0f + 2.0f)); };
        // Inside both clips, inside the rectangles only, inside neither.
        EXPECT_EQ (at (60.0f, 40.0f), juce::Colours::red) << c.name;
        // (10, 10) lies only in the extra rectangle, and outside the ellipse centred on (50, 30).
        // (40, 10) lies in none of the clips.
        EXPECT_EQ (at (10.0f, 10.0f), c.clip == Clip::twoRectangles ? juce::Colours::red : juce::Colours::blue) << c.name;
        EXPECT_EQ (at (40.0f, 10.0f), juce::Colours::blue) << c.name;
        EXPECT_EQ (image.getPixelAt (119, 79), juce::Colours::blue) << c.name;
    }
}
