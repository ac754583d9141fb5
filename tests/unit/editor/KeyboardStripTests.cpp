#include "editor/graph/GraphGeometry.h"
#include "editor/graph/KeyboardKeys.h"
#include "editor/graph/SeverityColours.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (KeyboardKeys, BlackKeysByPitchClass)
{
    const bool black[12] { false, true, false, true, false, false, true, false, true, false, true, false };
    for (int pc = 0; pc < 12; ++pc)
        EXPECT_EQ (isBlackKey (pc), black[pc]) << pc;
}

TEST (KeyboardKeys, OctaveLabelsRunFromC1ToC10AtTheLeftOfTheirKeys)
{
    juce::StringArray labels;
    for (int note = KeyboardKeys::firstNote; note <= KeyboardKeys::lastNote; ++note)
        if (KeyboardKeys::octaveLabel (note).isNotEmpty())
            labels.add (KeyboardKeys::octaveLabel (note));

    EXPECT_EQ (labels.joinIntoString (" "), "C1 C2 C3 C4 C5 C6 C7 C8 C9 C10");
    EXPECT_NEAR (KeyboardKeys::keySpan (24).lowHz, 32.70, 0.01);
    EXPECT_NEAR (KeyboardKeys::keySpan (132).lowHz, 16744.0, 1.0);
    EXPECT_EQ (KeyboardKeys::octaveLabel (25), juce::String());
}

TEST (KeyboardKeys, LastKeyEndsAtTheTwentyKilohertzEdge)
{
    const GraphGeometry geometry (1000.0f, 500.0f);
    const auto last = KeyboardKeys::keySpan (KeyboardKeys::lastNote);

    EXPECT_NEAR (last.lowHz, 19912.0, 1.0);
    EXPECT_GT (last.highHz, 20000.0);
    EXPECT_TRUE (KeyboardKeys::isOnAxis (KeyboardKeys::lastNote));
    // Cut at 20 kHz: its right edge is the plot's right edge.
    EXPECT_FLOAT_EQ (geometry.frequencyToX ((float) std::min (last.highHz, 20000.0)), geometry.getPlotArea().getRight());
    // Every key lies on the axis; the lowest starts at 27.5 Hz, above the 20 Hz edge.
    EXPECT_NEAR (KeyboardKeys::keySpan (KeyboardKeys::firstNote).lowHz, 27.5, 1e-9);
    EXPECT_FALSE (KeyboardKeys::isOnAxis (137));
}

TEST (SeverityColours, GreenYellowOrangeClampedAtBothEnds)
{
    struct Case { int severity; juce::uint32 argb; };
    const Case cases[] { { -1, 0xff7bd88f }, { 0, 0xff7bd88f }, { 1, 0xffffc24b }, { 2, 0xffff6b35 }, { 7, 0xffff6b35 } };

    for (const auto& c : cases)
        EXPECT_EQ (getSeverityColour (c.severity).getARGB(), c.argb) << c.severity;
}

TEST (KeyboardKeys, WhiteKeysReachHalfwayUnderTheirBlackNeighbours)
{
    const auto pitch = [] (double n) { return 440.0 * std::pow (2.0, (n - 69.0) / 12.0); };
    struct Case { int note; double low, high; };
    const Case cases[] {
        { 60, 60.0, 61.5 },   // C: black above only
        { 62, 61.5, 63.5 },   // D: black either side
        { 64, 63.5, 65.0 },   // E
        { 65, 65.0, 66.5 },   // F
        { 71, 70.5, 72.0 },   // B
        { 21, 21.0, 22.5 },   // the first key: nothing drawn below it
        { 61, 61.0, 62.0 },   // a black key keeps its semitone
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (KeyboardKeys::drawnSpan (c.note).lowHz, pitch (c.low), 1e-9) << c.note;
        EXPECT_NEAR (KeyboardKeys::drawnSpan (c.note).highHz, pitch (c.high), 1e-9) << c.note;
    }

    // The white keys tile the axis: each ends where the next begins.
    int previous = -1;
    for (int note = KeyboardKeys::firstNote; note <= KeyboardKeys::lastNote; ++note)
    {
        if (isBlackKey (note % 12))
            continue;
        if (previous >= 0)
        {
            EXPECT_DOUBLE_EQ (KeyboardKeys::drawnSpan (previous).highHz, KeyboardKeys::drawnSpan (note).lowHz) << note;
        }
        previous = note;
    }
}
