#include <gtest/gtest.h>

#include "editor/graph/DynamicsTextPlacement.h"
#include "editor/graph/EQGraphComponent.h"
#include "editor/graph/GraphGeometry.h"
#include "editor/graph/GraphShapes.h"
#include "state/PresetManager.h"

#include <vector>

// The dynamics overlay's texts (threshold label, live gain badge, gain reduction text)
// never cover each other, any node, a threshold line or an arrow, and stay on the plot.
namespace
{
    using Box = ReadoutPlacement::Box;

    // The graph at the editor's design size: every editor size shows this layout, scaled.
    const GraphGeometry geometry (1024.0f, 454.0f);

    struct Setting
    {
        float hz, gainDb, q, thresholdDb, liveGainDb;
    };

    // A dynamic Bell as the graph hands it to the placement; labelWidth is the label's
    // text width (about 50 at the design size, more where the font grows on small screens).
    DynamicsTextPlacement::Band dynamicBell (const Setting& s, float labelWidth)
    {
        DynamicsTextPlacement::Band band;
        const auto plot = geometry.getPlotArea();
        const auto x = geometry.frequencyToX (s.hz);
        const auto edges = GraphShapes::bandEdges (s.hz, s.q);
        band.enabled = true;
        band.dynamic = true;
        band.node = { x, geometry.gainToY (s.gainDb) };
        band.arrowFromY = band.node.y;
        band.arrowToY = geometry.gainToY (0.0f);
        band.lineLeft = std::max (geometry.frequencyToX (edges.low), plot.getX());
        band.lineRight = std::min (geometry.frequencyToX (edges.high), plot.getRight());
        band.lineY = geometry.gainToY (GraphShapes::thresholdToGraphDb (s.thresholdDb));
        band.labelSize = { labelWidth + 5.0f, 11.0f };

        if (std::abs (s.liveGainDb) >= 0.05f)
        {
            const auto liveY = geometry.gainToY (s.gainDb + s.liveGainDb);
            band.liveBadge = { x - 32.0f, liveY - 24.0f, 64.0f, 16.0f };
            band.badgeUpwardsFirst = s.liveGainDb >= 0.0f;
            band.gainReduction = { x - 27.0f, liveY + 10.0f, 54.0f, 12.0f };
        }
        return band;
    }

    // A band that is not dynamic: only its node.
    DynamicsTextPlacement::Band plainNode (float hz, float gainDb)
    {
        DynamicsTextPlacement::Band band;
        band.enabled = true;
        band.node = { geometry.frequencyToX (hz), geometry.gainToY (gainDb) };
        return band;
    }

    // Everything a node draws, with the box of its parts that the check names.
    std::vector<std::pair<Box, const char*>> nodeParts (const DynamicsTextPlacement::Band& band)
    {
        ReadoutPlacement::Obstacles footprint;
        ReadoutPlacement::addNodeFootprint (footprint, band.node, band.dynamic ? band.badgeWidth : 0.0f);
        std::vector<std::pair<Box, const char*>> parts;
        for (size_t i = 0; i < footprint.count; ++i)
            parts.push_back ({ footprint.boxes[i], "a node" });
        return parts;
    }

    // Checks one layout: each placed text against every other text, every node and every
    // threshold line and arrow; all inside the plot.
    void expectAllClear (const DynamicsTextPlacement::Bands& bands, const DynamicsTextPlacement::Layout& layout,
                         const std::string& what)
    {
        std::vector<std::pair<Box, std::string>> texts;
        std::vector<std::pair<Box, std::string>> marks;

        for (size_t i = 0; i < bands.size(); ++i)
        {
            if (! bands[i].enabled)
                continue;

            const auto band = "band " + std::to_string (i + 1) + " ";
            for (const auto& [box, part] : nodeParts (bands[i]))
                marks.push_back ({ box, band + part });

            if (! bands[i].dynamic)
                continue;

            texts.push_back ({ layout.thresholdLabels[i], band + "threshold label" });
            if (! layout.liveBadges[i].isEmpty())
                texts.push_back ({ layout.liveBadges[i], band + "live gain badge" });
            if (! layout.gainReductions[i].isEmpty())
                texts.push_back ({ layout.gainReductions[i], band + "gain reduction text" });

            marks.push_back ({ DynamicsTextPlacement::lineBox (bands[i]), band + "threshold line" });
            for (const auto& box : DynamicsTextPlacement::arrowBoxes (bands[i]))
                marks.push_back ({ box, band + "arrow" });
        }

        for (size_t a = 0; a < texts.size(); ++a)
        {
            EXPECT_TRUE (geometry.getPlotArea().contains (texts[a].first)) << what << ": " << texts[a].second << " off the plot";

            for (size_t b = a + 1; b < texts.size(); ++b)
                EXPECT_FALSE (texts[a].first.intersects (texts[b].first)) << what << ": " << texts[a].second << " on " << texts[b].second;

            for (const auto& mark : marks)
                EXPECT_FALSE (texts[a].first.intersects (mark.first)) << what << ": " << texts[a].second << " on " << mark.second;
        }
    }
}

// The cases seen in use: a narrow Bell whose node sits on its label, a live gain text
// over the label, a threshold line through the live gain text, the arrow of a narrow cut
// through its label (-32 dB, -8 dB, Q 3.3), a plain band's node where the label would go;
// over the thresholds and static gains around them, narrow and wide, cut and boost, at the
// design size and with the larger label font of a small editor.
TEST (DynamicsTextPlacement, TextsKeepClearOfEachOtherEveryNodeTheLinesAndTheArrows)
{
    const float thresholds[] = { -30.0f, -32.0f, -36.0f, -40.0f, -42.0f };
    const float gains[] = { -12.0f, -10.0f, -8.0f, -2.0f, 0.0f, 3.0f };
    const float qs[] = { 3.3f, 1.0f };
    const float liveGains[] = { 0.0f, -0.1f, -2.5f };
    const float labelWidths[] = { 50.0f, 66.0f };

    for (const auto threshold : thresholds)
        for (const auto gain : gains)
            for (const auto q : qs)
                for (const auto live : liveGains)
                    for (const auto labelWidth : labelWidths)
                        for (const bool plainNodeOnTheLabel : { false, true })
                        {
                            DynamicsTextPlacement::Bands bands;
                            bands[4] = dynamicBell ({ 2000.0f, gain, q, threshold, live }, labelWidth);

                            // A shelf whose node lies where the label usually goes, just
                            // above the right end of the line.
                            if (plainNodeOnTheLabel)
                                bands[7] = plainNode (geometry.xToFrequency (bands[4].lineRight - 20.0f),
                                                      geometry.yToGain (bands[4].lineY - 6.0f));

                            const auto layout = DynamicsTextPlacement::place (bands, {}, geometry.getPlotArea());
                            expectAllClear (bands, layout, "threshold " + std::to_string (threshold) + " gain " + std::to_string (gain)
                                                               + " Q " + std::to_string (q) + " live " + std::to_string (live)
                                                               + " label " + std::to_string (labelWidth)
                                                               + (plainNodeOnTheLabel ? " with a plain node on the label" : ""));
                        }
}

// Two dynamic bands a third of an octave apart (the factory de-esser), and a band at the
// plot's right end where the label has no room beyond the line; with GHOST over the plot.
TEST (DynamicsTextPlacement, NeighboursAndThePlotEdges)
{
    ReadoutPlacement::Obstacles controls;
    controls.add ({ 46.0f, 18.0f, 58.0f, 20.0f });

    struct Case { const char* what; std::vector<std::pair<int, Setting>> bands; };
    const Case cases[] = {
        { "de-esser", { { 1, { 6500.0f, -1.5f, 2.5f, -28.0f, -0.1f } }, { 2, { 8500.0f, -1.0f, 3.0f, -30.0f, -0.6f } } } },
        { "at 20 kHz", { { 0, { 19500.0f, -6.0f, 2.0f, -42.0f, -0.1f } } } },
        { "at 20 Hz under GHOST", { { 0, { 22.0f, 26.0f, 4.0f, -2.0f, -0.1f } } } },
    };

    for (const auto& c : cases)
    {
        DynamicsTextPlacement::Bands bands;
        for (const auto& [index, setting] : c.bands)
            bands[(size_t) index] = dynamicBell (setting, 50.0f);

        const auto layout = DynamicsTextPlacement::place (bands, controls, geometry.getPlotArea());
        expectAllClear (bands, layout, c.what);

        for (size_t i = 0; i < bands.size(); ++i)
            for (const auto* box : { &layout.thresholdLabels[i], &layout.liveBadges[i], &layout.gainReductions[i] })
                EXPECT_FALSE (box->intersects (controls.boxes[0])) << c.what << ": band " << i + 1 << " under GHOST";
    }
}

// Where nothing is in the way the label keeps its usual place: just above the right end
// of its line.
TEST (DynamicsTextPlacement, AClearLabelSitsAboveTheRightEndOfItsLine)
{
    DynamicsTextPlacement::Bands bands;
    bands[0] = dynamicBell ({ 1000.0f, -12.0f, 0.7f, -24.0f, 0.0f }, 50.0f);
    const auto label = DynamicsTextPlacement::place (bands, {}, geometry.getPlotArea()).thresholdLabels[0];

    EXPECT_FLOAT_EQ (label.getRight(), bands[0].lineRight);
    EXPECT_LT (label.getBottom(), bands[0].lineY);
    EXPECT_GT (label.getBottom(), bands[0].lineY - 3.0f);
}

// The graph hands the placement what it draws, at the label sizes of the three editor
// sizes: the factory de-esser, whose band 3 label lay under band 4's plain shelf node,
// and narrow cuts whose arrows ran through their labels. No text is under a node or on
// an arrow.
TEST (DynamicsTextPlacement, TheGraphsTextsKeepClearOfEveryNodeAndArrow)
{
    struct Band { int index; float hz, gainDb, q, thresholdDb; };
    struct Case { const char* what; const char* factoryPreset; std::vector<Band> dynamicBells; };
    // One after the other on one processor: the preset sets every band it does not list to off.
    const Case cases[] = {
        { "narrow cuts at -30 to -42 dB", nullptr, { { 2, 700.0f, -8.0f, 3.3f, -32.0f }, { 5, 2500.0f, -8.0f, 3.3f, -30.0f },
                                                     { 9, 6000.0f, -6.0f, 3.3f, -36.0f }, { 11, 12000.0f, -10.0f, 3.3f, -42.0f } } },
        { "Vocal Sibilance Control", "Vocal Sibilance Control", {} },
    };

    BrelkEQAudioProcessor processor;
    PresetManager presets (processor.apvts);
    EQGraphComponent graph (processor);
    graph.stopTimer();
    graph.setSize (1024, 454);

    const auto set = [&] (int band, const char* suffix, float value)
    {
        auto* parameter = processor.apvts.getParameter (bandParamID (band, suffix));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    for (const auto& c : cases)
    {
        if (c.factoryPreset != nullptr)
        {
            juce::StringArray names;
            const auto factory = PresetManager::loadFactoryPresets (names);
            ASSERT_TRUE (names.contains (c.factoryPreset)) << c.what;
            presets.applyPresetJson (factory[names.indexOf (c.factoryPreset)]);
        }

        for (const auto& b : c.dynamicBells)
            for (const auto& [suffix, value] : { std::pair { "on", 1.0f }, { "type", 0.0f }, { "freq", b.hz }, { "gain", b.gainDb },
                                                 { "q", b.q }, { "dyn", 1.0f }, { "dthr", b.thresholdDb } })
                set (b.index, suffix, value);

        graph.refreshBandView();
        const auto plot = graph.getPlotArea();
        const auto& bandView = graph.getBandView();

        // What the graph draws, as the placement sees it.
        DynamicsTextPlacement::Bands drawn;
        for (int i = 0; i < numBands; ++i)
        {
            const auto& band = bandView.band (i);
            auto& d = drawn[(size_t) i];
            d.enabled = band.enabled;
            d.dynamic = band.enabled && band.dynamicEnabled;
            d.node = graph.getNodePosition (i);
            d.arrowFromY = graph.getGeometry().gainToY (band.gainDb);
            d.arrowToY = plot.getCentreY();
        }

        // 900 x 527, 1400 x 820 and 2390 x 1400.
        for (const auto scale : { 0.75f, 1400.0f / 1200.0f, 2390.0f / 1200.0f })
        {
            const auto layout = graph.layoutDynamicsTexts (plot, scale);

            for (int i = 0; i < numBands; ++i)
            {
                if (! drawn[(size_t) i].dynamic)
                    continue;

                const auto label = layout.thresholdLabels[(size_t) i];
                EXPECT_FALSE (label.isEmpty()) << c.what << ": band " << i + 1;

                for (int other = 0; other < numBands; ++other)
                {
                    if (! drawn[(size_t) other].enabled)
                        continue;

                    ReadoutPlacement::Obstacles marks;
                    ReadoutPlacement::addNodeFootprint (marks, drawn[(size_t) other].node, drawn[(size_t) other].dynamic ? 32.0f : 0.0f);
                    if (drawn[(size_t) other].dynamic)
                        for (const auto& box : DynamicsTextPlacement::arrowBoxes (drawn[(size_t) other]))
                            marks.add (box);

                    EXPECT_EQ (marks.hit (label), nullptr) << c.what << ": band " << i + 1 << "'s label under band "
                                                           << other + 1 << "'s node or arrow, scale " << scale;
                }
            }
        }
    }
}
