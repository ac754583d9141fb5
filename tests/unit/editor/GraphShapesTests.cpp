#include <gtest/gtest.h>

#include "editor/graph/GraphShapes.h"
#include "editor/graph/LinkedMarkers.h"
#include "editor/graph/NodeStyle.h"
#include "editor/graph/BandColours.h"

TEST (NodeStyle, RadiusFollowsTheInteractionState)
{
    struct Case { bool dragged, selected, hovered; float radius; };
    const Case cases[] = {
        { true, true, true, 14.0f }, { false, true, true, 13.0f },
        { false, false, true, 12.5f }, { false, false, false, 11.0f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (NodeStyle::nodeRadius (c.dragged, c.selected, c.hovered), c.radius);
}

TEST (NodeStyle, ChannelRoutingPullsTheBandColourTowardsTheChannel)
{
    EXPECT_EQ (NodeStyle::nodeColour (2, 0), getBandColour (2));
    EXPECT_EQ (NodeStyle::nodeColour (2, 7), getBandColour (2));

    const auto mid = NodeStyle::nodeColour (0, 3);
    EXPECT_NEAR (mid.getHue(), getBandColour (0).interpolatedWith (juce::Colour (0xff5fe6ff), 0.55f).getHue(), 0.01f);
    EXPECT_NE (mid, getBandColour (0));

    // Every routed band stays a vivid colour: green towards Side's pink, red towards
    // Mid's cyan would otherwise come out grey.
    for (int band = 0; band < 5; ++band)
        for (int channel = 1; channel <= 4; ++channel)
        {
            const auto c = NodeStyle::nodeColour (band, channel);
            EXPECT_GE (c.getSaturation(), 0.4f) << band << " " << channel;
            EXPECT_GE (c.getBrightness(), 0.9f) << band << " " << channel;
            EXPECT_EQ (c.getAlpha(), 0xff);
        }
    EXPECT_EQ (NodeStyle::dynamicBadgeWidth (true), 50.0f);
    EXPECT_EQ (NodeStyle::dynamicBadgeWidth (false), 32.0f);
}

TEST (GraphShapes, BellAndDynamicsMeasures)
{
    EXPECT_FLOAT_EQ (GraphShapes::bellLevel (1000.0f, 1000.0f, -6.0f, 2.0f), -6.0f);
    // Half level half a bandwidth (1 / q octaves wide) from the centre.
    EXPECT_NEAR (GraphShapes::bellLevel (1000.0f * std::exp2 (0.25f), 1000.0f, -6.0f, 2.0f), -3.0f, 0.01f);

    EXPECT_FLOAT_EQ (GraphShapes::thresholdToGraphDb (-24.0f), 6.0f);
    EXPECT_FLOAT_EQ (GraphShapes::thresholdToGraphDb (-60.0f), -30.0f);

    EXPECT_NEAR (GraphShapes::bandwidthOctaves (1.0f / std::sqrt (2.0f)), 1.9f, 0.01f);
    const auto edges = GraphShapes::bandEdges (30.0f, 0.5f);
    EXPECT_EQ (edges.low, 20.0f);
    EXPECT_GT (edges.high, 30.0f);
    EXPECT_EQ (GraphShapes::bandEdges (19000.0f, 0.5f).high, 20000.0f);
}

TEST (LinkedMarkers, EveryEnabledBandCountsButOnlyAudibleOnesAreMarked)
{
    std::vector<InstanceSnapshot> others (3);
    const auto enable = [] (InstanceSnapshot& s, int band, float hz)
    {
        s.bands[(size_t) band].enabled = true;
        s.bands[(size_t) band].frequency = hz;
    };
    enable (others[0], 0, 100.0f);
    enable (others[0], 5, 25000.0f);
    for (int b = 0; b < 5; ++b)
        enable (others[2], b, 200.0f * (float) (b + 1));
    others[2].bypassed = true;

    LinkedMarkerSet set;
    collectLinkedMarkers (others, set);

    EXPECT_EQ (set.instances, 3);
    EXPECT_EQ (set.bands, 7);
    ASSERT_EQ (set.markers.size(), 6u);
    EXPECT_FLOAT_EQ (set.markers[0].alpha, 0.45f);
    EXPECT_FLOAT_EQ (set.markers[5].alpha, 0.18f);

    collectLinkedMarkers ({}, set);
    EXPECT_TRUE (set.markers.empty());
    EXPECT_EQ (set.bands, 0);
}
