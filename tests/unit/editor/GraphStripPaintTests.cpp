#include "editor/graph/EQGraphComponent.h"
#include "editor/graph/SeverityColours.h"
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
    // A pixel wholly inside a zone chip's dot and clear of its highlight, so it
    // shows the dot's own colour.
    juce::Colour dotColour (const juce::Image& image, float cx, float cy)
    {
        for (int y = (int) cy - 3; y <= (int) cy + 3; ++y)
            for (int x = (int) cx - 3; x <= (int) cx + 3; ++x)
            {
                bool inside = (float) y > cy + 0.5f;
                for (int corner = 0; corner < 4; ++corner)
                    inside = inside && std::hypot ((float) (x + corner % 2) - cx, (float) (y + corner / 2) - cy) < 2.5f;
                if (inside)
                    return image.getPixelAt (x, y);
            }
        return {};
    }

    // The software renderer's edge coverage may be off by a step or two.
    ::testing::AssertionResult looksLike (juce::Colour actual, juce::Colour expected)
    {
        const int d = std::max ({ std::abs (actual.getRed() - expected.getRed()),
                                  std::abs (actual.getGreen() - expected.getGreen()),
                                  std::abs (actual.getBlue() - expected.getBlue()) });
        if (d <= 3)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << actual.toDisplayString (false) << " is not " << expected.toDisplayString (false);
    }
}

TEST (GraphStripPaint, ZoneChipsInTheirSeverityColours)
{
    ProcessorRig rig;
    EQGraphComponent graph (*rig.processor);
    graph.setSize (1000, 500);
    graph.zones[2].state = 1;   // MUD
    graph.zones[4].state = 2;   // HARSH

    const auto strip = graph.getZoneStripArea();
    juce::Image image (juce::Image::ARGB, 1000, 500, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        graph.drawProblemZones (g, strip);
    }

    const float cy = strip.getCentreY();
    EXPECT_TRUE (looksLike (dotColour (image, graph.frequencyToX (300.0f), cy), getSeverityColour (1)));
    EXPECT_TRUE (looksLike (dotColour (image, graph.frequencyToX (3000.0f), cy), getSeverityColour (2)));

    // Unflagged: a dim muted dot, nowhere near a severity colour.
    EXPECT_TRUE (looksLike (dotColour (image, graph.frequencyToX (100.0f), cy),
                            juce::Colours::black.interpolatedWith (juce::Colour (0xff9a8d72), 0x66 / 255.0f)));
}
