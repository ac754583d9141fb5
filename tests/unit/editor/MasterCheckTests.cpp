/*
 * Tests the master check: its verdicts against four loudness targets, the headroom and true-peak
 * texts and colours, the status dots MasterCheckPanel paints, how it treats meter readings, and
 * its layout at full and cramped sizes. One table of readings, with the expected verdict and
 * colour for each target, drives both the pure-function test and the painted-dot test. The fixture
 * stores the readings in the processor's meters and calls timerCallback directly, so the panel
 * picks them up without a running timer.
 */
#include <gtest/gtest.h>

#include "editor/panels/MasterCheckLayout.h"
#include "editor/panels/MasterCheckPanel.h"
#include "editor/panels/MasterCheckVerdicts.h"
#include "editor/panels/MeterText.h"

namespace
{
    // Written as literal ARGB so painted pixels can be compared to them exactly.
    const juce::Colour green (0xff7bd88f), amber (0xffffc24b), orange (0xffff6b35);

    struct CheckCase
    {
        float integrated, truePeak;
        const char* truePeakText;
        const char* headroom;
        bool pass[4];
        juce::Colour colour[4];
        juce::Colour truePeakColour;
    };

    // Headroom is the -1 dBTP ceiling minus the peak: -1.2 leaves 0.2 and -0.5 leaves -0.5. A peak
    // of -0.5 fails every target, even at a loudness that passes in the row above.
    const CheckCase cases[] = {
        { -60.0f, -60.0f, "-60.0", "59.0", { false, false, false, false }, { amber, amber, amber, amber }, green },
        { -14.8f, -1.2f, "-1.2", "0.2", { true, false, true, false }, { green, amber, green, amber }, green },
        { -14.8f, -0.5f, "-0.5", "-0.5", { false, false, false, false }, { amber, orange, amber, orange }, orange },
        { -15.0f, -1.0f, "-1.0", "0.0", { true, true, true, false }, { green, green, green, amber }, green },
    };

    struct MasterCheckFixture : ::testing::Test
    {
        BrelkEQAudioProcessor processor;
        MasterCheckPanel panel { processor };

        // Calls timerCallback only after both meters are written, so the panel reads both new
        // values in the same pass.
        void setMeters (float integrated, float truePeak)
        {
            processor.loudnessMeter.integratedLufs.store (integrated);
            processor.truePeakMeter.heldPeakDb.store (truePeak);
            panel.timerCallback();
        }
    };
}

TEST (MasterCheck, VerdictsHeadroomAndPeakColour)
{
    for (const auto& c : cases)
    {
        // Labels every failure inside the loop with the readings that caused it.
        SCOPED_TRACE (juce::String (c.integrated) + " LUFS, " + juce::String (c.truePeak) + " dBTP");
        EXPECT_EQ (MeterText::oneDecimal (c.truePeak), c.truePeakText);
        EXPECT_EQ (MasterCheck::headroomText (c.truePeak), juce::String ("Headroom to -1 dBTP ceiling: ") + c.headroom + " dB");
        EXPECT_EQ (MasterCheck::truePeakColour (c.truePeak), c.truePeakColour);

        for (size_t i = 0; i < 4; ++i)
        {
            const auto v = MasterCheck::judge (c.integrated, c.truePeak, MasterCheck::targets[i].lufs);
            EXPECT_EQ (v.passed, c.pass[i]) << MasterCheck::targets[i].name;
            EXPECT_EQ (v.status, c.pass[i] ? "PASS" : "FAIL") << MasterCheck::targets[i].name;
            EXPECT_EQ (v.colour, c.colour[i]) << MasterCheck::targets[i].name;
        }
    }
}

TEST (MasterCheck, TargetTexts)
{
    EXPECT_EQ (MasterCheck::targetText (-14.0f), "-14 LUFS");
    EXPECT_EQ (MasterCheck::targetText (-8.0f), "-8 LUFS");
    EXPECT_STREQ (MasterCheck::targets[3].name, "Club / DJ");
}

TEST_F (MasterCheckFixture, DrawnStatusDotsCarryTheVerdictColours)
{
    panel.setSize (460, 340);
    const auto layout = computeMasterCheckLayout (460.0f, 340.0f);

    for (const auto& c : cases)
    {
        setMeters (c.integrated, c.truePeak);
        EXPECT_FLOAT_EQ (panel.getIntegratedLufs(), c.integrated);
        EXPECT_FLOAT_EQ (panel.getTruePeakDb(), c.truePeak);

        const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
        for (size_t i = 0; i < 4; ++i)
        {
            const auto centre = computeTargetRowLayout (layout.targetRows[i]).dot.getCentre().roundToInt();
            // Alpha is forced to 255 so that only the dot's colour is compared.
            EXPECT_EQ (image.getPixelAt (centre.x, centre.y).withAlpha ((juce::uint8) 255), c.colour[i])
                << c.integrated << " / " << c.truePeak << ", row " << i;
        }
    }
}

TEST_F (MasterCheckFixture, ValuesFloorAtMinusSixtyAndIgnoreNonFiniteReadings)
{
    // Readings below -60 are shown as -60.
    setMeters (-120.0f, -120.0f);
    EXPECT_EQ (panel.getIntegratedLufs(), -60.0f);
    EXPECT_EQ (panel.getTruePeakDb(), -60.0f);

    setMeters (-18.0f, -3.0f);
    // NaN and infinity are ignored, so the earlier -18 and -3 remain.
    setMeters (std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity());
    EXPECT_EQ (panel.getIntegratedLufs(), -18.0f);
    EXPECT_EQ (panel.getTruePeakDb(), -3.0f);
}

TEST (MasterCheckLayout, RowsAtFullSize)
{
    const auto l = computeMasterCheckLayout (460.0f, 340.0f);
    // At 460 wide, a 14 px margin leaves 432; the two figure columns take 216 each, the second
    // starting at x = 230.
    EXPECT_EQ (l.title, juce::Rectangle<float> (14.0f, 14.0f, 432.0f, 22.0f));
    EXPECT_EQ (l.integratedLabel, juce::Rectangle<float> (14.0f, 42.0f, 216.0f, 14.0f));
    EXPECT_EQ (l.truePeakValue, juce::Rectangle<float> (230.0f, 56.0f, 216.0f, 26.0f));
    EXPECT_EQ (l.headroom, juce::Rectangle<float> (14.0f, 86.0f, 432.0f, 16.0f));
    EXPECT_EQ (l.targetRows[0], juce::Rectangle<float> (14.0f, 108.0f, 432.0f, 40.0f));
    EXPECT_EQ (l.targetRows[3].getBottom(), 108.0f + 4 * 40.0f);

    const auto row = computeTargetRowLayout (l.targetRows[0]);
    EXPECT_EQ (row.name.getWidth(), 90.0f);
    EXPECT_EQ (row.target.getX(), 104.0f);
    EXPECT_EQ (row.dotArea.getWidth(), 54.0f);
    // The 12 px dot is centred in the 54 px dot area at the row's right end, so x = 446 - 54 + 21.
    // It is centred in the 40 px row too, so y = 108 + 14 = 122.
    EXPECT_EQ (row.dot, juce::Rectangle<float> (446.0f - 54.0f + 21.0f, 122.0f, 12.0f, 12.0f));
    EXPECT_EQ (row.status.getRight(), row.dotArea.getX());
}

TEST (MasterCheckLayout, SmallPanelShrinksItsLastRowsToZeroHeight)
{
    for (const float h : { 100.0f, 80.0f, 60.0f, 28.0f, 10.0f })
    {
        const auto l = computeMasterCheckLayout (300.0f, h);
        // Content must end 14 px above the bottom, but never above y = 14.
        const auto bottom = std::max (h - 14.0f, 14.0f);
        EXPECT_LE (l.headroom.getBottom(), bottom) << h;

        float previousBottom = l.headroom.getBottom();
        for (const auto& row : l.targetRows)
        {
            EXPECT_EQ (row.getHeight(), 0.0f) << h;
            EXPECT_GE (row.getY(), previousBottom) << h;
            previousBottom = row.getBottom();
        }
    }

    // At 100 high the figures keep their 26 px, so the headroom line gets no height.
    const auto l = computeMasterCheckLayout (300.0f, 100.0f);   // 72 px of content: no room after the figures
    EXPECT_EQ (l.integratedValue.getHeight(), 26.0f);
    EXPECT_EQ (l.headroom.getHeight(), 0.0f);
}

TEST (MasterCheckLayout, SmallPanelPaintsNoDotOutsideItself)
{
    BrelkEQAudioProcessor processor;
    MasterCheckPanel panel (processor);
    panel.setSize (200, 90);
    // Loads the processor's current readings into the panel before the snapshot is taken.
    panel.timerCallback();

    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    int amberPixels = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            amberPixels += image.getPixelAt (x, y).withAlpha ((juce::uint8) 255) == amber ? 1 : 0;

    // At 90 px tall the target rows have zero height, so none of their amber dots may be painted.
    EXPECT_EQ (amberPixels, 0);   // the rows (and their amber FAIL dots) have no room
}
