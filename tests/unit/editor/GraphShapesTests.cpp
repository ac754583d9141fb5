/*
 * Tests the graph's pure style and shape functions: node radius for each interaction state, node
 * colour by band and channel routing, how far apart those colours are and how well text reads on
 * them, bell and dynamics measures, and the markers gathered from other linked instances. Colours
 * are compared in CIE L*a*b* through a local conversion from sRGB, so a threshold on the distance
 * stands for a difference the eye can see.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "editor/graph/GraphShapes.h"
#include "editor/graph/LinkedMarkers.h"
#include "editor/graph/NodeStyle.h"
#include "editor/graph/BandColours.h"
#include "editor/look/TextContrast.h"

TEST (NodeStyle, RadiusFollowsTheInteractionState)
{
    // The cases set which state wins: dragged 14, then selected 13, hovered 12.5, and 11 with none
    // set.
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
    // Routings 0 and 7 both leave the band colour unchanged.
    EXPECT_EQ (NodeStyle::nodeColour (2, 7), getBandColour (2));

    const auto mid = NodeStyle::nodeColour (0, 3);
    // Routing 3 keeps the hue of the band colour blended 55% toward a fixed colour, and differs
    // from the plain band colour.
    EXPECT_NEAR (mid.getHue(), getBandColour (0).interpolatedWith (juce::Colour (0xff5fe6ff), 0.55f).getHue(), 0.01f);
    EXPECT_NE (mid, getBandColour (0));

    // Every routed colour from 1 to 4 stays fully opaque, so nodes never show what is drawn behind
    // them.
    for (int band = 0; band < 5; ++band)
        for (int channel = 1; channel <= 4; ++channel)
            EXPECT_EQ (NodeStyle::nodeColour (band, channel).getAlpha(), 0xff);

    // The external sidechain badge is 50 wide and the internal one 32, the widths the badge
    // snapshot test measures.
    EXPECT_EQ (NodeStyle::dynamicBadgeWidth (true), 50.0f);
    EXPECT_EQ (NodeStyle::dynamicBadgeWidth (false), 32.0f);
}

namespace
{
    // CIE L*a*b* of an sRGB colour (D65), for colour differences as the eye sees them.
    std::array<double, 3> toLab (juce::Colour c)
    {
        // Removes the sRGB transfer curve: a linear segment for dark values, a 2.4 power above.
        const auto linear = [] (juce::uint8 v)
        {
            const auto s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };
        const auto r = linear (c.getRed()), g = linear (c.getGreen()), b = linear (c.getBlue());
        // Linear RGB to XYZ, with X and Z divided by the D65 white so the Lab steps below use
        // ratios to white.
        const double xyz[] { (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047, 0.2126 * r + 0.7152 * g + 0.0722 * b,
                             (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883 };
        // Cube root above the small threshold, with a linear segment below it so dark colours have
        // no infinite slope.
        const auto f = [] (double t) { return t > 0.008856 ? std::cbrt (t) : 7.787 * t + 16.0 / 116.0; };
        return { 116.0 * f (xyz[1]) - 16.0, 500.0 * (f (xyz[0]) - f (xyz[1])), 200.0 * (f (xyz[1]) - f (xyz[2])) };
    }

    double colourDifference (juce::Colour a, juce::Colour b)
    {
        const auto p = toLab (a), q = toLab (b);
        // Straight distance in Lab, the CIE76 colour difference.
        return std::hypot (p[0] - q[0], p[1] - q[1], p[2] - q[2]);
    }
}

// Two bands never share a look: over all 24 bands and 5 routings, any two whose band
// colour or routing differs are told apart at a glance (a difference of 15 in L*a*b*;
// about 2 is the smallest the eye notices).
TEST (NodeStyle, NoTwoBandsOnAnyRoutingsLookAlike)
{
    constexpr int numBands = 24, numRoutings = 5;

    for (int a = 0; a < numBands * numRoutings; ++a)
        for (int b = a + 1; b < numBands * numRoutings; ++b)
        {
            // Each index packs band and routing: a = 7 gives band 1, routing 2.
            const int bandA = a / numRoutings, routingA = a % numRoutings;
            const int bandB = b / numRoutings, routingB = b % numRoutings;

            if (routingA == routingB && getBandColour (bandA) == getBandColour (bandB))
                continue;   // one look by design: the palette repeats every five bands

            const auto colourA = NodeStyle::nodeColour (bandA, routingA), colourB = NodeStyle::nodeColour (bandB, routingB);
            EXPECT_GE (colourDifference (colourA, colourB), 15.0)
                << "band " << bandA + 1 << " routing " << routingA << " " << colourA.toDisplayString (false)
                << " and band " << bandB + 1 << " routing " << routingB << " " << colourB.toDisplayString (false);
        }
}

// A node's band number reads on its fill at 4.5 : 1 or better, for every band colour on
// every routing (pale ones too: mint, lavender, amber). So does the letter of the
// channel chip on its darker fill.
TEST (NodeStyle, BandNumbersReadOnEveryBandAndRoutingColour)
{
    constexpr int numBands = 24, numRoutings = 5;

    for (int band = 0; band < numBands; ++band)
        for (int routing = 0; routing < numRoutings; ++routing)
        {
            const auto fill = NodeStyle::nodeColour (band, routing);
            // The number colour is laid over the fill first, so any transparency in it counts
            // toward the contrast.
            const auto number = fill.overlaidWith (NodeStyle::numberColour (fill));
            EXPECT_GE (TextContrast::contrastRatio (number, fill), 4.5)
                << "band " << band + 1 << " routing " << routing << " fill " << fill.toDisplayString (false)
                << " number " << number.toDisplayString (false);

            // The chip uses the same darkening by 0.2 the graph test samples, and its letter is
            // checked on that fill.
            const auto chip = fill.darker (0.2f);
            EXPECT_GE (TextContrast::contrastRatio (chip.overlaidWith (NodeStyle::numberColour (chip)), chip), 4.5)
                << "band " << band + 1 << " routing " << routing << " chip " << chip.toDisplayString (false);
        }
}

TEST (GraphShapes, BellAndDynamicsMeasures)
{
    // At the centre frequency the bell reaches its full gain.
    EXPECT_FLOAT_EQ (GraphShapes::bellLevel (1000.0f, 1000.0f, -6.0f, 2.0f), -6.0f);
    // Half level half a bandwidth (1 / q octaves wide) from the centre.
    EXPECT_NEAR (GraphShapes::bellLevel (1000.0f * std::exp2 (0.25f), 1000.0f, -6.0f, 2.0f), -3.0f, 0.01f);

    EXPECT_FLOAT_EQ (GraphShapes::thresholdToGraphDb (-24.0f), 6.0f);
    // Both points fit the threshold plus 30: -24 gives 6 and -60 gives -30.
    EXPECT_FLOAT_EQ (GraphShapes::thresholdToGraphDb (-60.0f), -30.0f);

    EXPECT_NEAR (GraphShapes::bandwidthOctaves (1.0f / std::sqrt (2.0f)), 1.9f, 0.01f);
    // At 30 Hz the low edge is held at 20 Hz, and at 19000 Hz the high edge is held at 20000 Hz.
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
    // Instance 2 has five enabled bands but is bypassed; instance 1 has none.
    others[2].bypassed = true;

    LinkedMarkerSet set;
    collectLinkedMarkers (others, set);

    EXPECT_EQ (set.instances, 3);
    // All three instances count, and so do all seven enabled bands, including the 25000 Hz band
    // and the bypassed instance's five.
    EXPECT_EQ (set.bands, 7);
    // Only six are marked: the 25000 Hz band is dropped, while the bypassed instance's bands stay,
    // drawn fainter.
    ASSERT_EQ (set.markers.size(), 6u);
    EXPECT_FLOAT_EQ (set.markers[0].alpha, 0.45f);
    // Marker 0 is the active instance's 100 Hz band at 0.45; marker 5 is from the bypassed
    // instance at 0.18.
    EXPECT_FLOAT_EQ (set.markers[5].alpha, 0.18f);

    // Collecting from no instances empties the markers and resets the band count of the reused
    // set.
    collectLinkedMarkers ({}, set);
    EXPECT_TRUE (set.markers.empty());
    EXPECT_EQ (set.bands, 0);
}
