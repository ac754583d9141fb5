#include "editor/panels/BandPanelLayout.h"

#include <gtest/gtest.h>

namespace
{
    using Rect = juce::Rectangle<int>;
}

TEST (BandPanelLayout, DesignSizePlacesEveryControl)
{
    const auto l = computeBandPanelLayout (1200, 190);

    const std::pair<Rect, Rect> cases[] = {
        { l.bandLabel, { 10, 2, 240, 14 } },
        { l.frequencyCaption, { 24, 16, 159, 14 } }, { l.frequencyKnob, { 24, 32, 159, 82 } },
        { l.gainCaption, { 203, 16, 110, 14 } },     { l.gainKnob, { 203, 32, 110, 82 } },
        { l.qCaption, { 329, 16, 110, 14 } },        { l.qKnob, { 329, 32, 110, 82 } },
        { l.typeCaption, { 465, 16, 268, 14 } },
        { l.typeButtons[0], { 465, 32, 61, 32 } },   { l.typeButtons[1], { 534, 32, 61, 32 } },
        { l.typeButtons[2], { 603, 32, 61, 32 } },   { l.typeButtons[3], { 672, 32, 61, 32 } },
        { l.typeButtons[4], { 465, 72, 61, 32 } },   { l.typeButtons[5], { 534, 72, 61, 32 } },
        { l.typeButtons[6], { 603, 72, 61, 32 } },   { l.typeButtons[7], { 672, 72, 61, 32 } },
        { l.slopeCaption, { 755, 16, 149, 14 } },    { l.slopeBox, { 755, 32, 149, 28 } },
        { l.modeCaption, { 755, 66, 149, 14 } },     { l.channelBox, { 755, 82, 149, 28 } },
        { l.soloButton, { 920, 32, 151, 30 } },      { l.bandOffButton, { 920, 68, 151, 30 } },
        { l.dynamicButton, { 101, 138, 106, 28 } },
        { l.thresholdCaption, { 219, 122, 77, 12 } }, { l.thresholdKnob, { 219, 134, 77, 48 } },
        { l.ratioCaption, { 308, 122, 77, 12 } },    { l.ratioKnob, { 308, 134, 77, 48 } },
        { l.attackCaption, { 397, 122, 77, 12 } },   { l.attackKnob, { 397, 134, 77, 48 } },
        { l.releaseCaption, { 486, 122, 77, 12 } },  { l.releaseKnob, { 486, 134, 77, 48 } },
        { l.analyserCaption, { 575, 122, 101, 12 } }, { l.analyserSpeedKnob, { 575, 134, 101, 48 } },
        { l.freezeButton, { 688, 124, 96, 27 } },    { l.tiltBox, { 688, 153, 96, 27 } },
        { l.inputCaption, { 796, 122, 101, 12 } },   { l.inputTrimKnob, { 796, 134, 101, 48 } },
        { l.outputCaption, { 909, 122, 101, 12 } },  { l.outputTrimKnob, { 909, 134, 101, 48 } },
        { l.matchButton, { 1022, 138, 78, 28 } },
    };

    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (cases[i].first, cases[i].second) << "row " << i << ": " << cases[i].first.toString();
}

TEST (BandPanelLayout, NarrowPanelKeepsTheMinimumContentWidth)
{
    const auto l = computeBandPanelLayout (1000, 190);

    EXPECT_EQ (l.frequencyCaption.getX(), -50);
    EXPECT_EQ (l.frequencyKnob.getX(), -50);
    EXPECT_EQ (l.bandOffButton.getRight(), 954);
    EXPECT_EQ (l.dynamicButton.getX(), 21);
    EXPECT_EQ (l.bandLabel, Rect (10, 2, 240, 14));
}

TEST (BandPanelLayout, WidthsStopGrowingAtTheMaximumContentWidth)
{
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

TEST (BandPanelLayout, TallerPanelGivesTheExtraHeightToTheUpperRowAndUpToTenToTheLower)
{
    const auto l = computeBandPanelLayout (1200, 300);
    EXPECT_EQ (l.frequencyKnob.getHeight(), 300 - 16 - 8 - 70 - 8 - 16);
    EXPECT_EQ (l.gainKnob.getHeight(), 112);
    EXPECT_EQ (l.thresholdKnob.getHeight(), 70 - 12);
    EXPECT_EQ (l.thresholdKnob.getBottom(), 300 - 8);
}

TEST (BandPanelLayout, DynamicsBoxNeedsMoreThan168Pixels)
{
    EXPECT_FALSE (bandPanelHasDynamicsBox (168.0f));
    EXPECT_TRUE (bandPanelHasDynamicsBox (169.0f));
    EXPECT_FLOAT_EQ (bandPanelSeparatorX (1200.0f, 0), 191.0f);
    EXPECT_FLOAT_EQ (bandPanelSeparatorX (1200.0f, 3), 806.0f);
}
