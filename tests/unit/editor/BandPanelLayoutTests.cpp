/*
 * Tests computeBandPanelLayout, which maps a panel's width and height to a rectangle for every
 * control, the separator positions and the dynamics box. The design size 1200 by 190 is pinned
 * exactly; the other tests check how width is clamped, where extra height goes, and that nothing
 * overlaps. They also check bandPanelValueTextArea, which places a knob's value text under it, and
 * bandPanelHasDynamicsBox, which decides whether the lower row shows.
 */
#include "editor/panels/BandPanelLayout.h"

#include <gtest/gtest.h>

namespace
{
    using Rect = juce::Rectangle<int>;
}

TEST (BandPanelLayout, DesignSizePlacesEveryControl)
{
    // At the design size every rectangle is compared exactly, so a change to any margin or gap
    // shows up as a failing row.
    const auto l = computeBandPanelLayout (1200, 190);

    const std::pair<Rect, Rect> cases[] = {
        { l.bandLabel, { 16, 2, 240, 14 } },
        { l.frequencyCaption, { 24, 16, 159, 14 } }, { l.frequencyKnob, { 24, 30, 159, 62 } },
        { l.gainCaption, { 203, 16, 110, 14 } },     { l.gainKnob, { 203, 30, 110, 62 } },
        { l.qCaption, { 329, 16, 110, 14 } },        { l.qKnob, { 329, 30, 110, 62 } },
        { l.typeCaption, { 465, 16, 268, 14 } },
        { l.typeButtons[0], { 465, 32, 61, 32 } },   { l.typeButtons[1], { 534, 32, 61, 32 } },
        { l.typeButtons[2], { 603, 32, 61, 32 } },   { l.typeButtons[3], { 672, 32, 61, 32 } },
        { l.typeButtons[4], { 465, 72, 61, 32 } },   { l.typeButtons[5], { 534, 72, 61, 32 } },
        { l.typeButtons[6], { 603, 72, 61, 32 } },   { l.typeButtons[7], { 672, 72, 61, 32 } },
        { l.slopeCaption, { 755, 16, 149, 14 } },    { l.slopeBox, { 755, 32, 149, 28 } },
        { l.modeCaption, { 755, 62, 149, 14 } },     { l.channelBox, { 755, 76, 149, 28 } },
        { l.soloButton, { 920, 32, 151, 32 } },      { l.bandOffButton, { 920, 72, 151, 32 } },
        { l.dynamicButton, { 101, 127, 106, 28 } },
        { l.thresholdCaption, { 213, 110, 89, 14 } }, { l.thresholdKnob, { 219, 123, 77, 37 } },
        { l.ratioCaption, { 302, 110, 89, 14 } },    { l.ratioKnob, { 308, 123, 77, 37 } },
        { l.attackCaption, { 391, 110, 89, 14 } },   { l.attackKnob, { 397, 123, 77, 37 } },
        { l.releaseCaption, { 480, 110, 89, 14 } },  { l.releaseKnob, { 486, 123, 77, 37 } },
        { l.analyserCaption, { 569, 110, 113, 14 } }, { l.analyserSpeedKnob, { 575, 123, 101, 37 } },
        { l.freezeButton, { 688, 112, 96, 28 } },    { l.tiltBox, { 688, 142, 96, 28 } },
        { l.inputCaption, { 790, 110, 113, 14 } },   { l.inputTrimKnob, { 796, 123, 101, 37 } },
        { l.outputCaption, { 903, 110, 113, 14 } },  { l.outputTrimKnob, { 909, 123, 101, 37 } },
        { l.matchButton, { 1022, 127, 78, 28 } },
        { l.dynamicsBox, { 12, 108, 1176, 66 } },
    };

    // The message carries the row index and the actual rectangle, so a mismatch names its entry in
    // the table.
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (cases[i].first, cases[i].second) << "row " << i << ": " << cases[i].first.toString();
}

TEST (BandPanelLayout, NarrowPanelKeepsTheMinimumContentWidth)
{
    // At width 1000 the content keeps its minimum width and spills past the left edge: the
    // frequency controls start at x -50 instead of 24. The band label stays where it is at the
    // design size.
    const auto l = computeBandPanelLayout (1000, 190);

    EXPECT_EQ (l.frequencyCaption.getX(), -50);
    EXPECT_EQ (l.frequencyKnob.getX(), -50);
    EXPECT_EQ (l.bandOffButton.getRight(), 954);
    EXPECT_EQ (l.dynamicButton.getX(), 21);
    EXPECT_EQ (l.bandLabel, Rect (16, 2, 240, 14));
}

TEST (BandPanelLayout, WidthsStopGrowingAtTheMaximumContentWidth)
{
    // From 1668 upward the widths hold fixed, for example the frequency knob at 243 against 159 at
    // 1200. The check at 1650 shows the growth has not yet stopped just below that width.
    for (int width : { 1668, 2000, 3000 })
    {
        const auto l = computeBandPanelLayout (width, 190);
        EXPECT_EQ (l.frequencyKnob.getWidth(), 243) << width;
        EXPECT_EQ (l.gainKnob.getWidth(), 157) << width;
        EXPECT_EQ (l.qKnob.getWidth(), 157) << width;
        EXPECT_EQ (l.typeButtons[7].getWidth(), 74) << width;
    }

    EXPECT_LT (computeBandPanelLayout (1650, 190).frequencyKnob.getWidth(), 243);
}

TEST (BandPanelLayout, TallerPanelGivesTheExtraHeightToTheUpperRow)
{
    // The frequency knob's height is the panel height minus 128: 190 - 128 = 62 at the design size
    // and 172 here. The lower row keeps its knob height of 37, and the box stays 16 pixels above
    // the bottom.
    const auto l = computeBandPanelLayout (1200, 300);
    EXPECT_EQ (l.frequencyKnob.getHeight(), 300 - 128);
    EXPECT_EQ (l.gainKnob.getHeight(), 112);
    EXPECT_EQ (l.thresholdKnob.getHeight(), 37);
    EXPECT_EQ (l.dynamicsBox.getBottom(), 300 - 16);
    EXPECT_EQ (bandPanelValueTextArea (l.thresholdKnob).getBottom(), l.dynamicsBox.getBottom() - 2);
}

// Nothing may overlap: value texts sit under their knobs, inside the upper row or the
// lower row's box, and both rows stay clear of the window's frame along the bottom.
TEST (BandPanelLayout, ValueTextsAndRowsStayInsideTheirSections)
{
    const auto l = computeBandPanelLayout (1200, 190);
    const auto box = l.dynamicsBox;

    // A value text starts 2 pixels above its knob's bottom and must end at least 4 pixels above
    // the dynamics box.
    for (const auto& knob : { l.frequencyKnob, l.gainKnob, l.qKnob })
    {
        const auto text = bandPanelValueTextArea (knob);
        EXPECT_EQ (text.getY(), knob.getBottom() - 2);
        EXPECT_LE (text.getBottom(), box.getY() - 4) << knob.toString();
    }

    // The lower row's value texts must fit inside the box with 2 pixels left clear at its top and
    // bottom.
    for (const auto& knob : { l.thresholdKnob, l.analyserSpeedKnob, l.inputTrimKnob, l.outputTrimKnob })
        EXPECT_TRUE (box.reduced (0, 2).contains (bandPanelValueTextArea (knob))) << knob.toString();

    for (const auto& r : { l.typeButtons[7], l.channelBox, l.bandOffButton })
        EXPECT_LE (r.getBottom(), box.getY() - 4) << r.toString();

    for (const auto& r : { l.freezeButton, l.tiltBox, l.dynamicButton, l.matchButton, l.thresholdCaption })
        EXPECT_TRUE (box.contains (r)) << r.toString();

    // The 16-pixel bottom margin gives 174, which is 108 + 66 from the design table.
    EXPECT_EQ (box.getBottom(), 190 - 16);
}

TEST (BandPanelLayout, SeparatorsSitInTheGapsBetweenTheUpperGroups)
{
    const auto l = computeBandPanelLayout (1200, 190);
    // Each separator sits at the middle of its gap. For example, the frequency knob ends at 183
    // and the gain knob starts at 203, giving 193.
    const int expected[] = { 193, 452, 744, 912 };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (l.separatorX[i], expected[i]) << i;

    EXPECT_GT (l.separatorX[0], l.frequencyKnob.getRight());
    EXPECT_LT (l.separatorX[0], l.gainKnob.getX());
    EXPECT_GT (l.separatorX[3], l.channelBox.getRight());
    EXPECT_LT (l.separatorX[3], l.soloButton.getX());
    // The separators start at the knobs' top, 30, and end 4 pixels above the box, at 104 for the
    // design size.
    EXPECT_EQ (l.separatorTop, 30);
    EXPECT_EQ (l.separatorBottom, l.dynamicsBox.getY() - 4);
}

TEST (BandPanelLayout, DynamicsBoxNeedsMoreThan168Pixels)
{
    // The threshold is strict: 168 pixels of height shows no box and 169 does.
    EXPECT_FALSE (bandPanelHasDynamicsBox (168.0f));
    EXPECT_TRUE (bandPanelHasDynamicsBox (169.0f));

    // Heights up to 168, down to zero, must still give no negative heights.
    for (int height : { 0, 40, 100, 168 })
    {
        const auto l = computeBandPanelLayout (1200, height);
        for (const auto& r : { l.frequencyKnob, l.gainKnob, l.thresholdKnob, l.dynamicsBox })
            EXPECT_GE (r.getHeight(), 0) << height;
    }
}
