/*
 * Pins the meter panel's layout at its 176 × 454 design size and the text of its readouts.
 * computeMeterPanelLayout gives integer section heights and child rectangles, and
 * computeMeterSections gives the same sections in floats. computePhaseFixSectionShape gives the
 * outlined box that the phase-fix controls must sit inside. The tests check that these agree, and
 * that tiny or zero panel sizes give no negative sizes. The MeterText tests fix the rounding and
 * sign rules of the readouts and the percent text of the amount knob.
 */
#include <gtest/gtest.h>

#include "editor/panels/MeterPanelLayout.h"
#include "editor/panels/MeterText.h"

using R = juce::Rectangle<int>;

TEST (MeterPanelLayout, DesignSizeRectangles)
{
    const auto l = computeMeterPanelLayout (176, 454);

    // The bottom section is 124 tall, starts at 322 and ends 8 px above the panel's bottom (322 +
    // 124 = 446). That leaves 314 above it for the upper meters.
    EXPECT_EQ (l.upperHeight, 314);
    // The float loudness height is 125.6 and the true-peak height 0.46 × 188.4 ≈ 86.66, so the
    // integer heights are these values rounded down.
    EXPECT_EQ (l.loudnessHeight, 125);
    EXPECT_EQ (l.truePeakHeight, 86);
    EXPECT_EQ (l.correlationHeight, 69);
    EXPECT_EQ (l.bottomTop, 322);
    EXPECT_EQ (l.bottomHeight, 124);

    // Inside the section's box (12, 326, 152, 116), clear of its outline.
    EXPECT_EQ (l.phaseFixButton, R (18, 344, 140, 20));
    EXPECT_EQ (l.amountSlider, R (58, 366, 60, 49));
    EXPECT_EQ (l.modeButtons[0], R (18, 417, 44, 20));
    EXPECT_EQ (l.modeButtons[1], R (66, 417, 44, 20));
    EXPECT_EQ (l.modeButtons[2], R (114, 417, 44, 20));
    EXPECT_EQ (l.polarityButtons[0], R (44, 264, 38, 22));
    EXPECT_EQ (l.polarityButtons[1], R (86, 264, 38, 22));
    EXPECT_EQ (l.polarityButtons[2], R (128, 264, 38, 22));

    // The restart area spans the panel inside its 8 px margins, down to y 234. Its bottom edge is
    // exclusive, so y 234 itself is outside, which the click test in MeterPanelTests relies on.
    EXPECT_EQ (getRestartArea (176, 454), R::leftTopRightBottom (8, 8, 168, 234));
}

TEST (MeterPanelLayout, PhaseFixControlsStayInsideTheSectionBox)
{
    const auto l = computeMeterPanelLayout (176, 454);
    const auto shape = computePhaseFixSectionShape (176.0f, (float) l.bottomTop, (float) l.bottomHeight);

    EXPECT_EQ (shape.box, juce::Rectangle<float> (12.0f, 326.0f, 152.0f, 116.0f));
    EXPECT_EQ (shape.caption, juce::Rectangle<float> (12.0f, 328.0f, 152.0f, 15.0f));
    EXPECT_EQ (shape.statusLight.getCentre(), juce::Point<float> (153.0f, 335.5f));

    // Reduced by 4 px, the box becomes (16, 330, 144, 108), and every checked control must fit
    // inside it, clear of the outline.
    const auto inner = shape.box.reduced (4.0f).toNearestInt();
    for (const auto& r : { l.phaseFixButton, l.amountSlider, l.modeButtons[0], l.modeButtons[2] })
        EXPECT_TRUE (inner.contains (r)) << r.toString();

    // The button's top at 344 is below the caption's bottom at 328 + 15 = 343.
    EXPECT_GE ((float) l.phaseFixButton.getY(), shape.caption.getBottom());
    EXPECT_TRUE (shape.caption.contains (shape.statusLight));
}

TEST (MeterPanelLayout, FloatSectionsMatchTheIntegerOnes)
{
    const auto s = computeMeterSections (176.0f, 454.0f);
    EXPECT_FLOAT_EQ (s.bottomHeight, 124.0f);
    EXPECT_FLOAT_EQ (s.upperHeight, 314.0f);
    EXPECT_NEAR (s.loudnessHeight, 125.6f, 1.0e-4f);
    // 0.46 and 0.54 split the 314 − 125.6 = 188.4 px under the loudness section. Correlation takes
    // a fixed 69 px of the 0.54 share and eq-phase takes the rest.
    EXPECT_NEAR (s.truePeakHeight, 0.46f * 188.4f, 1.0e-3f);
    EXPECT_FLOAT_EQ (s.correlationHeight, 69.0f);
    EXPECT_NEAR (s.eqPhaseHeight, 0.54f * 188.4f - 69.0f, 1.0e-3f);
    EXPECT_GE (s.eqPhaseHeight, 2.0f + 14.0f + 16.0f);   // caption and a readout row that holds the light
    // The eq-phase section ends exactly where the bottom section begins: 454 − 8 − 124 = 322.
    EXPECT_NEAR (s.eqPhaseTop() + s.eqPhaseHeight, 454.0f - 8.0f - 124.0f, 1.0e-3f);
}

TEST (MeterPanelLayout, SmallPanelsGiveNoNegativeSizes)
{
    // The sizes include a panel narrower than the 176 design width, one too short for the bottom
    // section, and a zero size.
    for (const auto size : { juce::Point<int> (176, 200), { 176, 130 }, { 60, 454 }, { 16, 16 }, { 10, 5 }, { 0, 0 } })
    {
        const auto l = computeMeterPanelLayout (size.x, size.y);
        std::vector<R> all { l.phaseFixButton, l.amountSlider };
        all.insert (all.end(), l.modeButtons.begin(), l.modeButtons.end());
        all.insert (all.end(), l.polarityButtons.begin(), l.polarityButtons.end());

        for (const auto& r : all)
        {
            EXPECT_GE (r.getWidth(), 0) << size.toString();
            EXPECT_GE (r.getHeight(), 0) << size.toString();
        }

        EXPECT_GE (l.upperHeight, 0);
        EXPECT_TRUE (getRestartArea (size.x, size.y).getWidth() >= 0);
    }

    // At 16 px wide, the two 8 px margins leave no room for a restart area.
    EXPECT_TRUE (getRestartArea (16, 454).isEmpty());
    EXPECT_TRUE (getRestartArea (176, 140).isEmpty());   // everything is phase-fix section
}

TEST (MeterText, Readouts)
{
    // A value that rounds to zero shows as 0.0 without a minus sign, as -0.04 does. -0.05 goes to
    // -0.1.
    const std::pair<float, const char*> oneDecimal[] = {
        { -23.04f, "-23.0" }, { -0.04f, "0.0" }, { 0.049f, "0.0" }, { -0.05f, "-0.1" }, { 1.26f, "1.3" }, { -60.0f, "-60.0" },
    };
    for (const auto& [value, text] : oneDecimal)
        EXPECT_EQ (MeterText::oneDecimal (value), text) << value;

    // The delta always carries a sign. Zero, negative zero and a negative value too small to show
    // all read +0.00.
    const std::pair<float, const char*> signedDelta[] = {
        { 0.0f, "+0.00" }, { -0.0f, "+0.00" }, { 0.123f, "+0.12" }, { -0.2f, "-0.20" }, { -0.001f, "+0.00" },
    };
    for (const auto& [value, text] : signedDelta)
        EXPECT_EQ (MeterText::signedTwoDecimals (value), text) << value;
}

TEST (MeterText, AmountInPercent)
{
    EXPECT_EQ (MeterText::percentFromAmount (0.25), "25%");
    EXPECT_EQ (MeterText::percentFromAmount (1.0), "100%");
    EXPECT_EQ (MeterText::percentFromAmount (0.0), "0%");
    // Parsing accepts the number with or without a percent sign and with surrounding spaces, and
    // divides by 100.
    EXPECT_DOUBLE_EQ (MeterText::amountFromPercent ("25"), 0.25);
    EXPECT_DOUBLE_EQ (MeterText::amountFromPercent ("25%"), 0.25);
    EXPECT_DOUBLE_EQ (MeterText::amountFromPercent (" 50 % "), 0.5);
}
