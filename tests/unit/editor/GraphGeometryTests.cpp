/*
 * Tests how graph geometry and labels are worked out. It checks the areas' margins, the two-way
 * mappings between frequency and x and between gain and y, which filter types get which node
 * shapes, frequency labels, and the band colour palette. All mappings use one fixed 1000 x 500
 * geometry.
 */
#include "editor/graph/BandColours.h"
#include "editor/graph/FrequencyText.h"
#include "editor/graph/GraphGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // 1000 x 500: plot (40, 12, 948, 426).
    const GraphGeometry geometry (1000.0f, 500.0f);
}

TEST (GraphGeometry, AreasKeepTheirMarginsAndShrinkToWhatIsAvailable)
{
    // The margins are 40 left, 12 right and 12 top. The 62 px below the plot hold the zone strip
    // (y 460–476) and the keyboard (y 476–500).
    EXPECT_EQ (geometry.getPlotArea(), juce::Rectangle<float> (40.0f, 12.0f, 948.0f, 426.0f));
    EXPECT_EQ (geometry.getKeyboardArea(), juce::Rectangle<float> (40.0f, 476.0f, 948.0f, 24.0f));
    EXPECT_EQ (geometry.getZoneStripArea(), juce::Rectangle<float> (40.0f, 460.0f, 948.0f, 16.0f));

    const GraphGeometry tiny (30.0f, 20.0f);
    // In a 30 x 20 space the plot collapses to zero size, while the keyboard keeps the full height
    // at zero width.
    EXPECT_EQ (tiny.getPlotArea(), juce::Rectangle<float> (30.0f, 12.0f, 0.0f, 0.0f));
    EXPECT_EQ (tiny.getKeyboardArea(), juce::Rectangle<float> (30.0f, 0.0f, 0.0f, 20.0f));
    EXPECT_EQ (tiny.getZoneStripArea().getHeight(), 0.0f);
}

TEST (GraphGeometry, FrequencyMapsToTheLogAxisAndBack)
{
    struct Case { float hz, x; };
    // The axis is logarithmic from 20 Hz to 20 kHz over x 40–988. Their geometric mean, √(20 ×
    // 20000) ≈ 632.46, falls at the midpoint 514. Values outside the range clamp.
    const Case cases[] {
        { 20.0f, 40.0f }, { 632.46f, 514.0f }, { 20000.0f, 988.0f },
        { 5.0f, 40.0f }, { 96000.0f, 988.0f },   // clamped to the axis
    };

    for (const auto& c : cases)
        EXPECT_NEAR (geometry.frequencyToX (c.hz), c.x, 0.01f) << c.hz;

    EXPECT_NEAR (geometry.xToFrequency (40.0f), 20.0f, 1e-3f);
    EXPECT_NEAR (geometry.xToFrequency (514.0f), 632.456f, 0.01f);
    EXPECT_NEAR (geometry.xToFrequency (988.0f), 20000.0f, 0.5f);
    EXPECT_NEAR (geometry.xToFrequency (-100.0f), 20.0f, 1e-3f);
    EXPECT_NEAR (geometry.xToFrequency (5000.0f), 20000.0f, 0.5f);
}

TEST (GraphGeometry, GainMapsToTheDbAxisAndBack)
{
    struct Case { float db, y; };
    // +30 dB to −30 dB spans y 12–438, with 0 dB at 225. NaN and infinity land on the 0 dB line,
    // not at an end.
    const Case cases[] {
        { 30.0f, 12.0f }, { 0.0f, 225.0f }, { -30.0f, 438.0f },
        { 45.0f, 12.0f }, { -60.0f, 438.0f },
        { std::numeric_limits<float>::quiet_NaN(), 225.0f },
        { std::numeric_limits<float>::infinity(), 225.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (geometry.gainToY (c.db), c.y) << c.db;

    EXPECT_FLOAT_EQ (geometry.yToGain (12.0f), 30.0f);
    EXPECT_FLOAT_EQ (geometry.yToGain (225.0f), 0.0f);
    EXPECT_FLOAT_EQ (geometry.yToGain (438.0f), -30.0f);
    EXPECT_FLOAT_EQ (geometry.yToGain (480.0f), -30.0f);
    EXPECT_FLOAT_EQ (geometry.yToGain (0.0f), 30.0f);
}

TEST (GraphGeometry, NodeShapes)
{
    for (int type = 0; type < 8; ++type)
    {
        // Types 0, 1, 2 and 7 get a gain node, and types 3 and 4 count as cuts.
        EXPECT_EQ (hasGainNode (type), type == 0 || type == 1 || type == 2 || type == 7) << type;
        EXPECT_EQ (isCutType (type), type == 3 || type == 4) << type;
    }
}

TEST (FrequencyText, FrequencyAndNearestNote)
{
    struct Case { float hz; const char* text; };
    // Below 1 kHz a label shows whole hertz, so 999.4 gives "999 Hz"; from 1 kHz up it shows three
    // significant figures in kHz. The nearest note follows a separator, and 0 Hz gives the lowest
    // note, C-1.
    const Case cases[] {
        { 20.0f, "20 Hz\xc2\xb7 D#0" },
        { 440.0f, "440 Hz\xc2\xb7 A4" },
        { 1000.0f, "1.00 kHz\xc2\xb7 B5" },
        { 12345.0f, "12.3 kHz\xc2\xb7 G9" },
        { 20000.0f, "20.0 kHz\xc2\xb7 G9" },
        { 999.4f, "999 Hz\xc2\xb7 B5" },
        { 0.0f, "0 Hz\xc2\xb7 C-1" },       // lowest note
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatFrequency (c.hz), juce::String (juce::CharPointer_UTF8 (c.text))) << c.hz;
}

TEST (BandColours, PaletteRepeatsEveryFiveBandsAndHandlesNegatives)
{
    // Index 5 matches index 0, and -1 still gives a colour. An unknown filter type such as 42 also
    // gets a colour.
    EXPECT_EQ (getBandColour (-1).getARGB(), 0xffff5f5fu);
    EXPECT_EQ (getBandColour (5).getARGB(), 0xffb65cffu);
    EXPECT_EQ (getBandColour (0).getARGB(), 0xffb65cffu);
    EXPECT_EQ (getFilterTypeColour (3).getARGB(), 0xffff6b35u);
    EXPECT_EQ (getFilterTypeColour (42).getARGB(), 0xffffc857u);
}
