#include <gtest/gtest.h>

#include "editor/graph/EQGraphComponent.h"
#include "processor/ParameterLayout.h"

#include <cmath>
#include <memory>

// The graph drawn from kept layers must look as it does drawn directly, at the
// editor's scales and at sub-pixel offsets, and kept layers are redrawn only when
// what they show changes.
namespace
{
    struct Rig
    {
        Rig()
        {
            graph->stopTimer();
            graph->setSize (1024, 454);
            graph->getPaintLayers().clockMs = [this] { return nowMs; };

            for (int b = 0; b < numBands; ++b)
                set (b, "on", 0.0f);

            band (0, 3, 40.0f, 0.0f, 0);
            band (1, 0, 120.0f, 6.0f, 0);
            band (2, 0, 400.0f, -5.0f, 4);
            band (3, 1, 900.0f, 3.0f, 3);
            band (4, 0, 3000.0f, -4.0f, 0);
            band (5, 2, 9000.0f, 2.5f, 1);
            set (4, "dyn", 1.0f);
            set (2, "solo", 1.0f);
            graph->selectBand (3);
            graph->hoverPosition = { 700.0f, 120.0f };
            graph->refreshBandView();
        }

        void set (int b, const char* suffix, float plain)
        {
            auto* parameter = processor->apvts.getParameter (bandParamID (b, suffix));
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        }

        void band (int b, int type, float hz, float gainDb, int channel)
        {
            set (b, "on", 1.0f);
            set (b, "type", (float) type);
            set (b, "freq", hz);
            set (b, "gain", gainDb);
            set (b, "chan", (float) channel);
        }

        // Split clip: two rectangles side by side, which the frame cannot be drawn in place under.
        juce::Image render (float scale, juce::Point<float> offset, bool keep, bool splitClip = false)
        {
            graph->getPaintLayers().keepLayers = keep;
            juce::Image image (juce::Image::ARGB, (int) std::ceil (1024.0f * scale + 2.0f), (int) std::ceil (454.0f * scale + 2.0f),
                               true, juce::SoftwareImageType());
            juce::Graphics g (image);

            if (splitClip)
            {
                juce::RectangleList<int> halves;
                halves.add (image.getBounds().withWidth (image.getWidth() / 2));
                halves.add (image.getBounds().withLeft (image.getWidth() / 2));
                g.reduceClipRegion (halves);
            }

            const auto transform = juce::AffineTransform::scale (scale).translated (offset);
            g.addTransform (transform);
            // The renderer does not tell an image's grid: the painter declares it.
            const DeviceGrid::Known known (g, *DeviceGrid::fromTransform (transform));
            graph->paint (g);
            return image;
        }

        std::unique_ptr<BrelkEQAudioProcessor> processor = std::make_unique<BrelkEQAudioProcessor>();
        std::unique_ptr<EQGraphComponent> graph = std::make_unique<EQGraphComponent> (*processor);
        double nowMs = 1000.0;
    };

    // Largest difference of any channel of any pixel, and how many pixels differ by more than 2.
    struct Difference { int largest = 0; int over2 = 0; };

    Difference compare (const juce::Image& a, const juce::Image& b)
    {
        Difference d;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                const auto most = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                              std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
                d.largest = std::max (d.largest, most);
                d.over2 += most > 2 ? 1 : 0;
            }
        return d;
    }
}

TEST (GraphKeptLayers, LookTheSameAsDrawnDirectly)
{
    struct Case { float scale; juce::Point<float> offset; };
    const Case cases[] = { { 1.0f, {} }, { 7.0f / 6.0f, { 0.0f, 65.333f } }, { 7.0f / 6.0f, { 0.4f, 0.7f } }, { 2.0f, { 1.0f, 112.0f } } };

    for (const auto& c : cases)
    {
        Rig rig;
        const auto direct = rig.render (c.scale, c.offset, false);
        rig.render (c.scale, c.offset, true);   // draws the kept layers
        const auto kept = rig.render (c.scale, c.offset, true);
        const auto d = compare (direct, kept);
        const auto dir = juce::SystemStats::getEnvironmentVariable ("BRELK_SNAPSHOT_DIR", {});
        if (dir.isNotEmpty())
            for (auto [name, image] : { std::pair<const char*, juce::Image> { "direct", direct }, { "kept", kept } })
            {
                auto file = juce::File (dir).getChildFile ("kept-" + juce::String (c.scale, 2) + "-" + juce::String (c.offset.y, 1) + "-" + juce::String (name) + ".png");
                file.deleteFile();
                juce::FileOutputStream out (file);
                juce::PNGImageFormat().writeImageToStream (image, out);
            }
        // Translucent layers composited in another order round differently by a few
        // levels, in a few hundred pixels where many of them overlap (node glows over curves).
        EXPECT_LE (d.largest, 16) << "scale " << c.scale << " offset " << c.offset.toString();
        EXPECT_LE (d.over2, direct.getWidth() * direct.getHeight() / 4000) << "scale " << c.scale << " offset " << c.offset.toString();
    }
}

TEST (GraphKeptLayers, RedrawnOnlyWhenWhatTheyShowChanges)
{
    Rig rig;
    auto& layers = rig.graph->getPaintLayers();
    const auto scale = 7.0f / 6.0f;
    rig.render (scale, { 0.0f, 65.333f }, true);

    struct Counts { int backdrop, groups, node1, node4, keyboard; };
    const auto counts = [&]
    {
        int groups = 0;
        for (auto& group : layers.bandGroups)
            groups += group.getRedrawCount();
        return Counts { layers.backdrop.getRedrawCount(), groups, layers.nodeSprites[1].getRedrawCount(),
                        layers.nodeSprites[4].getRedrawCount(), layers.keyboard.getRedrawCount() };
    };

    const auto first = counts();
    EXPECT_EQ (first.backdrop, 1);
    EXPECT_EQ (first.node1, 1);

    // Nothing changed; the window moved by whole pixels.
    rig.nowMs += 16.0;
    rig.render (scale, { 3.0f, 66.333f }, true);
    auto now = counts();
    EXPECT_EQ (now.backdrop, first.backdrop);
    EXPECT_EQ (now.groups, first.groups);
    EXPECT_EQ (now.node1, first.node1);
    EXPECT_EQ (now.keyboard, first.keyboard);

    // Band 2's gain changes: its run of bands and its node are redrawn; the keyboard
    // (markers by frequency) and the other nodes are not.
    rig.set (1, "gain", -3.0f);
    rig.graph->refreshBandView();
    rig.nowMs += 1000.0;
    rig.render (scale, { 3.0f, 66.333f }, true);
    now = counts();
    EXPECT_EQ (now.backdrop, first.backdrop);
    EXPECT_GT (now.groups, first.groups);
    EXPECT_EQ (now.node1, first.node1 + 1);
    EXPECT_EQ (now.node4, first.node4);
    EXPECT_EQ (now.keyboard, first.keyboard);

    // A new sub-pixel offset or scale redraws everything kept.
    rig.nowMs += 1000.0;
    rig.render (scale, { 3.5f, 66.333f }, true);
    EXPECT_EQ (counts().backdrop, first.backdrop + 1);
    rig.nowMs += 1000.0;
    rig.render (2.0f, { 3.5f, 66.333f }, true);
    EXPECT_EQ (counts().backdrop, first.backdrop + 2);

    // So does a new size.
    rig.graph->setSize (900, 400);
    rig.nowMs += 1000.0;
    rig.render (2.0f, { 3.5f, 66.333f }, true);
    EXPECT_EQ (counts().backdrop, first.backdrop + 3);
}

TEST (GraphKeptLayers, BandThatKeepsChangingIsDrawnLiveBetweenKeptRuns)
{
    Rig rig;
    auto& layers = rig.graph->getPaintLayers();
    rig.render (1.0f, {}, true);

    // Band 3 (index 2) dragged about: after its second change in quick succession it is
    // drawn live, and the runs either side of it are kept and stop being redrawn.
    for (int frame = 0; frame < 6; ++frame)
    {
        rig.set (2, "freq", 400.0f + 20.0f * (float) frame);
        rig.graph->refreshBandView();
        rig.nowMs += 16.0;
        rig.render (1.0f, {}, true);
    }

    EXPECT_TRUE (layers.settling.isLive (2));
    int before = 0;
    for (auto& group : layers.bandGroups)
        before += group.getRedrawCount();

    rig.set (2, "freq", 700.0f);
    rig.graph->refreshBandView();
    rig.nowMs += 16.0;
    const auto kept = rig.render (1.0f, {}, true);
    int after = 0;
    for (auto& group : layers.bandGroups)
        after += group.getRedrawCount();
    EXPECT_EQ (after, before);
    EXPECT_TRUE (layers.bandGroups[0].isKept());
    EXPECT_TRUE (layers.bandGroups[1].isKept());

    // And the picture is the one drawn directly.
    const auto direct = rig.render (1.0f, {}, false);
    const auto d = compare (direct, kept);
    EXPECT_LE (d.largest, 16);
    EXPECT_LE (d.over2, direct.getWidth() * direct.getHeight() / 4000);

    // Once it has stood still for a while it joins the kept images again.
    rig.nowMs += 1000.0;
    rig.render (1.0f, {}, true);
    EXPECT_FALSE (layers.settling.isLive (2));
}

TEST (GraphKeptLayers, FrameLooksTheSameUnderOneClipRectangleOrTwo)
{
    for (const auto scale : { 1.0f, 7.0f / 6.0f })
    {
        Rig rig;
        rig.render (scale, {}, true);
        const auto whole = rig.render (scale, {}, true);
        const auto split = rig.render (scale, {}, true, true);
        const auto d = compare (whole, split);
        EXPECT_EQ (d.largest, 0) << "scale " << scale;
    }
}

TEST (GraphKeptLayers, HoverPreviewFollowsThePointer)
{
    Rig moved, fresh;
    const auto before = moved.render (7.0f / 6.0f, {}, true);
    moved.graph->hoverPosition = { 300.0f, 260.0f };
    fresh.graph->hoverPosition = { 300.0f, 260.0f };
    const auto after = moved.render (7.0f / 6.0f, {}, true);
    EXPECT_GT (compare (before, after).largest, 0);
    EXPECT_EQ (compare (after, fresh.render (7.0f / 6.0f, {}, true)).largest, 0);
}
