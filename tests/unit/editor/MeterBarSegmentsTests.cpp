/*
 * Checks the pure helpers that draw a segmented level bar: how many of its 36 segments a level
 * lights and which segment shows the hold, where each segment sits inside the bar's rectangle, and
 * what colour each segment gets. Each test passes fixed numbers and expects exact results, so a
 * change to the segment count, the gap size or the colour stops must be matched here.
 */
#include <gtest/gtest.h>

#include "editor/panels/MeterBarSegments.h"

namespace bar = MeterBarSegments;

namespace
{
    // One row of the range table: a level and a hold in dB, with the lit-segment count and the
    // hold index each should give.
    struct SegmentCase
    {
        float value, hold;
        int lit, holdIndex;
    };
}

TEST (MeterBarSegments, LitAndHoldSegmentsAcrossTheRange)
{
    // Range -24..0: 36 segments of 2/3 dB.
    const SegmentCase cases[] = {
        { -24.0f, -24.0f, 0, 0 },          // bottom end: hold clamps to the first segment
        { -40.0f, -30.0f, 0, 0 },          // below the range
        { -12.0f, -12.0f, 18, 17 },        // middle
        { -12.2f, -11.9f, 18, 17 },        // nearest segment
        { -0.1f, 0.0f, 36, 35 },           // top end
        { 6.0f, 12.0f, 36, 35 },           // above the range
        { -12.0f, -1.0e9f, 18, -1 },       // no hold
        { -12.0f, -1.0e8f, 18, -1 },
    };

    for (const auto& c : cases)
    {
        // Each segment covers 24 / 36 = 2/3 dB and the count is rounded to the nearest segment. So
        // -12 dB lights 12 / (2/3) = 18 segments, and -12.2 lights 11.8 / (2/3) ≈ 17.7, which also
        // rounds to 18.
        EXPECT_EQ (bar::litCount (c.value, -24.0f, 0.0f), c.lit) << c.value;
        // The hold index is one below the count for the hold's level (18 gives 17). A hold at or
        // under the bottom clamps to 0, while one as far down as -1e8 gives -1, which means no
        // hold.
        EXPECT_EQ (bar::holdIndex (c.hold, -24.0f, 0.0f), c.holdIndex) << c.hold;
    }
}

TEST (MeterBarSegments, TruePeakRangeReachesPlusThree)
{
    // With the top raised to +3 dB, the 27 dB span still has 36 segments, now of 0.75 dB each. So
    // 0 dB lights 24 / 0.75 = 32 segments and its hold sits at index 31.
    EXPECT_EQ (bar::litCount (3.0f, -24.0f, 3.0f), 36);
    EXPECT_EQ (bar::litCount (0.0f, -24.0f, 3.0f), 32);
    EXPECT_EQ (bar::holdIndex (0.0f, -24.0f, 3.0f), 31);
}

TEST (MeterBarSegments, SegmentsStackFromTheBottomOnePixelApart)
{
    const juce::Rectangle<float> area (10.0f, 20.0f, 40.0f, 107.0f);   // (107 - 35) / 36 = 2 px a segment
    // The 35 one-pixel gaps between the 36 segments come off the height. The width loses 2.5 px on
    // each side, so x moves from 10 to 12.5 and the width from 40 to 35.
    const auto first = bar::segmentBounds (area, 0);
    const auto last = bar::segmentBounds (area, 35);

    EXPECT_FLOAT_EQ (first.getBottom(), area.getBottom());
    EXPECT_FLOAT_EQ (first.getHeight(), 2.0f);
    EXPECT_FLOAT_EQ (first.getX(), 12.5f);
    EXPECT_FLOAT_EQ (first.getWidth(), 35.0f);
    // Segment 1's bottom sits one pixel above segment 0's top, which is the gap.
    EXPECT_FLOAT_EQ (bar::segmentBounds (area, 1).getBottom(), first.getY() - 1.0f);
    // Stacking from the bottom, 36 × 2 + 35 = 107 px, so the last segment's top meets the area's
    // top exactly.
    EXPECT_FLOAT_EQ (last.getY(), area.getY());
}

TEST (MeterBarSegments, ShortBarsDropTheGapsNotTheSegments)
{
    const juce::Rectangle<float> area (10.0f, 20.0f, 40.0f, 21.6f);   // the true-peak bar's height
    EXPECT_FLOAT_EQ (bar::segmentBounds (area, 0).getBottom(), area.getBottom());
    // At 21.6 px, one-pixel gaps would leave no room for the segments. The gaps drop to zero and
    // each segment takes 21.6 / 36 = 0.6 px, touching the next.
    EXPECT_FLOAT_EQ (bar::segmentBounds (area, 0).getHeight(), 0.6f);
    EXPECT_FLOAT_EQ (bar::segmentBounds (area, 1).getBottom(), bar::segmentBounds (area, 0).getY());
    EXPECT_NEAR (bar::segmentBounds (area, 35).getY(), area.getY(), 1.0e-4f);

    EXPECT_FLOAT_EQ (bar::segmentBounds (area.withHeight (53.0f), 0).getHeight(), 0.5f);   // gaps kept from here up
    // A zero-height area gives zero-height segments rather than negative ones.
    EXPECT_FLOAT_EQ (bar::segmentBounds (area.withHeight (0.0f), 3).getHeight(), 0.0f);
}

TEST (MeterBarSegments, ColoursRunGreenYellowRed)
{
    // colourAt maps a 0..1 position onto three stops, with the middle one at 0.6. segmentColour
    // uses index / 35 as that position, so the bottom and top segments take the end stops.
    EXPECT_EQ (bar::colourAt (0.0f), juce::Colour (0xff2ecc71));
    EXPECT_EQ (bar::colourAt (0.6f), juce::Colour (0xfff1c40f));
    EXPECT_EQ (bar::colourAt (1.0f), juce::Colour (0xffe74c3c));
    EXPECT_EQ (bar::segmentColour (0), juce::Colour (0xff2ecc71));
    EXPECT_EQ (bar::segmentColour (35), juce::Colour (0xffe74c3c));
    EXPECT_EQ (bar::segmentColour (21), juce::Colour (0xfff1c40f));   // 21 / 35 = 0.6

    const auto halfway = bar::colourAt (0.3f);
    // At 0.3, halfway to the 0.6 stop, each channel is the mean of the first two stops, allowing
    // one step for rounding.
    EXPECT_NEAR (halfway.getRed(), (0x2e + 0xf1) / 2, 1);
    EXPECT_NEAR (halfway.getGreen(), (0xcc + 0xc4) / 2, 1);
}

TEST (MeterBarSegments, LightenAndDarkenPerChannel)
{
    const juce::Colour c (0xff2ecc71);
    // lightened scales each channel's distance from 255 by the factor, so red 46 becomes 255 − 209
    // × 2/3 ≈ 116. darkened multiplies each channel by the factor, so 46 × 0.909 ≈ 42. A factor of
    // 1 leaves the colour as it is.
    EXPECT_EQ (bar::lightened (c, 2.0f / 3.0f), juce::Colour (0x74, 0xdd, 0xa0));
    EXPECT_EQ (bar::darkened (c, 0.9090909f), juce::Colour (0x2a, 0xb9, 0x67));
    EXPECT_EQ (bar::lightened (c, 1.0f), c);
}
