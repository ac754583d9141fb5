#include <gtest/gtest.h>

#include "editor/graph/EQGraphComponent.h"
#include "ProcessorRig.h"

#include <cstdlib>

// A new analyser frame repaints only where the traces were or are: the picture made of
// such partial repaints is the one a whole repaint would give.
namespace
{
    constexpr float scale = 7.0f / 6.0f;

    void paintGraph (EQGraphComponent& graph, juce::Image& image, const juce::RectangleList<int>& deviceClip)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (deviceClip);
        g.addTransform (juce::AffineTransform::scale (scale));
        const auto grid = DeviceGrid::fromTransform (juce::AffineTransform::scale (scale));
        ASSERT_TRUE (grid.has_value());
        const DeviceGrid::Known known (g, *grid);
        graph.paint (g);
    }

    // The largest difference of any channel of any pixel.
    int largestDifference (const juce::Image& a, const juce::Image& b)
    {
        int largest = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                for (const auto d : { p.getRed() - q.getRed(), p.getGreen() - q.getGreen(), p.getBlue() - q.getBlue(),
                                      p.getAlpha() - q.getAlpha() })
                    largest = std::max (largest, std::abs (d));
            }
        return largest;
    }
}

TEST (GraphTraceRepaint, NewFramesRepaintOnlyTheTracesAreasAndTheResultEqualsAWholeRepaint)
{
    ProcessorRig rig { 48000.0, 512 };
    rig.processor->analysisEnabled.store (true);
    juce::Random random (3);
    const auto noise = [&random] (int, int64_t) { return 0.2f * (random.nextFloat() * 2.0f - 1.0f); };

    EQGraphComponent graph (*rig.processor);
    graph.setSize (600, 300);
    const auto deviceBounds = (graph.getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
    juce::Image shown (juce::Image::ARGB, deviceBounds.getWidth(), deviceBounds.getHeight(), true, juce::SoftwareImageType());

    for (int i = 0; i < 40; ++i)
        rig.run (noise);

    paintGraph (graph, shown, deviceBounds);

    const auto plot = graph.getPlotArea();
    float changedArea = 0.0f;

    for (int step = 0; step < 5; ++step)
    {
        const auto frame = rig.processor->postAnalyser.frameCounter.load();
        while (rig.processor->postAnalyser.frameCounter.load() == frame)
            rig.run (noise);

        juce::RectangleList<float> changed;
        ASSERT_TRUE (graph.traces.advanceFrames (plot, changed));
        ASSERT_FALSE (changed.isEmpty());

        juce::RectangleList<int> deviceClip;
        for (const auto& r : changed)
        {
            deviceClip.add ((r * scale).getSmallestIntegerContainer());
            changedArea += r.getIntersection (plot).getWidth() * r.getIntersection (plot).getHeight();
        }

        paintGraph (graph, shown, deviceClip);
    }

    // Noise moves the traces by a few dB a frame: most of the plot stays as it was.
    EXPECT_LT (changedArea / 5.0f, 0.8f * plot.getWidth() * plot.getHeight());

    juce::Image whole (juce::Image::ARGB, shown.getWidth(), shown.getHeight(), true, juce::SoftwareImageType());
    paintGraph (graph, whole, deviceBounds);
    // A frame drawn over a smaller area rounds a few edge pixels of the strokes by one
    // step differently; nothing more.
    EXPECT_LE (largestDifference (shown, whole), 1);
}
