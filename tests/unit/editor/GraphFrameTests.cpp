#include <gtest/gtest.h>

#include "editor/graph/GraphFrame.h"

// The graph's own frame reaches the target only where the target's clip lets it:
// written directly for a clip of rectangles, through the renderer for other shapes.
namespace
{
    void drawFrame (juce::Graphics& g)
    {
        GraphFrame frame;
        const auto grid = DeviceGrid::of (g);
        ASSERT_TRUE (grid.has_value());
        auto& target = frame.begin (g, *grid);
        target.fillAll (juce::Colours::red);
        frame.present (g);
    }
}

TEST (GraphFrame, PresentsOnlyInsideTheTargetsClip)
{
    struct Case { const char* name; bool rectangles; };
    for (const auto& c : { Case { "two rectangles", true }, Case { "an ellipse", false } })
    {
        juce::Image image (juce::Image::ARGB, 120, 80, false, juce::SoftwareImageType());
        image.clear (image.getBounds(), juce::Colours::blue);
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (7.0f / 6.0f).translated (3.0f, 2.0f));

            if (c.rectangles)
            {
                juce::RectangleList<int> clip;
                clip.add ({ 0, 0, 30, 20 });
                clip.add ({ 50, 30, 20, 20 });
                g.reduceClipRegion (clip);
            }
            else
            {
                juce::Path ellipse;
                ellipse.addEllipse (20.0f, 10.0f, 60.0f, 40.0f);
                g.reduceClipRegion (ellipse);
            }

            drawFrame (g);
        }

        const auto at = [&] (float x, float y) { return image.getPixelAt ((int) (x * 7.0f / 6.0f + 3.0f), (int) (y * 7.0f / 6.0f + 2.0f)); };
        // Inside both clips, inside the rectangles only, inside neither.
        EXPECT_EQ (at (60.0f, 40.0f), juce::Colours::red) << c.name;
        EXPECT_EQ (at (10.0f, 10.0f), c.rectangles ? juce::Colours::red : juce::Colours::blue) << c.name;
        EXPECT_EQ (at (40.0f, 10.0f), juce::Colours::blue) << c.name;
        EXPECT_EQ (image.getPixelAt (119, 79), juce::Colours::blue) << c.name;
    }
}
