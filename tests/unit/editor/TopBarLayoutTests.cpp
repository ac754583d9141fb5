/*
 * Checks the layout and status helpers without any components. computeTopBarLayout is fed bar
 * sizes and its rectangles are compared with expected ones. makeTopBarStatus is fed a mode, an
 * oversampling factor, a latency and a sample rate, and its text and colour are compared case by
 * case.
 */
#include <gtest/gtest.h>

#include "editor/topbar/TopBarLayout.h"
#include "editor/topbar/TopBarStatus.h"

namespace juce
{
    // GoogleTest finds this printer by argument-dependent lookup, so a failed rectangle comparison
    // prints readable coordinates instead of raw bytes.
    inline void PrintTo (const Rectangle<int>& r, std::ostream* os) { *os << r.toString(); }
}

namespace
{
    using Rect = juce::Rectangle<int>;

    // Pairs a layout field, as a pointer to member, with the rectangle it should hold, so one loop
    // checks every control and names the one that fails.
    struct Placed { const char* name; Rect TopBarLayout::* member; Rect expected; };
}

TEST (TopBarLayout, DesignSizePlacesEveryControl)
{
    const auto layout = computeTopBarLayout (1200, 56);

    // At height 56 the buttons take y 12 and height 32, leaving 12 px above and below. save ends
    // 10 px short of the right edge, since 1138 + 52 = 1190.
    const Placed cases[] = {
        { "title",      &TopBarLayout::title,      { 140, 10, 44, 36 } },
        { "prevPreset", &TopBarLayout::prevPreset, { 194, 12, 24, 32 } },
        { "presetBox",  &TopBarLayout::presetBox,  { 220, 12, 170, 32 } },
        { "nextPreset", &TopBarLayout::nextPreset, { 392, 12, 24, 32 } },
        { "ab",         &TopBarLayout::ab,         { 424, 12, 44, 32 } },
        { "copy",       &TopBarLayout::copy,       { 474, 12, 50, 32 } },
        { "osMode",     &TopBarLayout::osMode,     { 722, 12, 54, 32 } },
        { "status",     &TopBarLayout::status,     { 776, 10, 96, 36 } },
        { "undo",       &TopBarLayout::undo,       { 882, 12, 48, 32 } },
        { "redo",       &TopBarLayout::redo,       { 934, 12, 48, 32 } },
        { "bypass",     &TopBarLayout::bypass,     { 992, 12, 70, 32 } },
        { "check",      &TopBarLayout::check,      { 1072, 12, 56, 32 } },
        { "save",       &TopBarLayout::save,       { 1138, 12, 52, 32 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (layout.*(c.member), c.expected) << c.name;

    // Only 190 px are left for the mode block.
    const Rect modes[] = { { 526, 12, 59, 32 }, { 591, 12, 59, 32 }, { 656, 12, 59, 32 } };
    // Each mode button is 59 wide with 6 px gaps, giving 526 to 585, 591 to 650 and 656 to 715.
    // That uses 189 of the 190 px before osMode starts at 722.
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ (layout.modeButtons[k], modes[k]) << "mode button " << k;
}

TEST (TopBarLayout, WideBarGivesTheModeBlockItsFullWidth)
{
    const auto layout = computeTopBarLayout (2000, 80);

    for (size_t k = 0; k < 3; ++k)
    {
        // At height 80 the buttons are 80 - 24 = 56 tall. Three 84-px buttons plus two 6-px gaps
        // make the 264-px block, followed by a 6-px gap to osMode.
        EXPECT_EQ (layout.modeButtons[k].getWidth(), 84) << k;
        EXPECT_EQ (layout.modeButtons[k].getHeight(), 56) << k;
    }

    EXPECT_EQ (layout.modeButtons[1].getX() - layout.modeButtons[0].getRight(), 6);
    EXPECT_EQ (layout.osMode.getX() - 6, layout.modeButtons[0].getX() + 264);
    // save keeps its 52-px width 10 px from the right edge: 2000 - 10 - 52 = 1938.
    EXPECT_EQ (layout.save, Rect (1938, 12, 52, 56));
}

TEST (TopBarLayout, NarrowBarLeavesRoomOnTheRightOnlyForSave)
{
    const auto layout = computeTopBarLayout (600, 40);

    // At 600 x 40 the left-hand controls keep their design x, the height becomes 40 - 24 = 16, and
    // save sits at 600 - 10 - 52 = 538.
    EXPECT_EQ (layout.copy, Rect (474, 12, 50, 16));
    EXPECT_EQ (layout.save, Rect (538, 12, 52, 16));

    const Rect TopBarLayout::* starved[] = { &TopBarLayout::check, &TopBarLayout::bypass, &TopBarLayout::redo,
                                             &TopBarLayout::undo, &TopBarLayout::status, &TopBarLayout::osMode };
    // Every control between copy and save collapses to zero width instead of overlapping save or
    // its neighbours.
    for (auto member : starved)
        EXPECT_EQ ((layout.*member).getWidth(), 0) << (layout.*member).toString();

    for (const auto& button : layout.modeButtons)
        EXPECT_EQ (button.getWidth(), 0) << button.toString();
}

TEST (TopBarLayout, TinyBarClampsEverythingAtZero)
{
    const auto layout = computeTopBarLayout (10, 5);

    // At 10 x 5 the room left inside the margins would be negative, and each rectangle must clamp
    // to zero instead.
    for (auto r : { layout.title, layout.presetBox, layout.copy, layout.save, layout.status, layout.modeButtons[2] })
    {
        EXPECT_GE (r.getWidth(), 0) << r.toString();
        EXPECT_GE (r.getHeight(), 0) << r.toString();
    }
}

//==============================================================================
TEST (TopBarStatus, TextAndColourForEveryModeAndFactor)
{
    const juce::Colour plain (0xff9a8d72), warning (0xffff6b35);

    struct Case { int mode, factor, latency; double rate; const char* text; juce::Colour colour; };
    // The warning colour marks mode 2 at any factor and factors 4 and 8 in any mode, and only
    // factors 4 and 8 add CPU!. Mode 0 and an unknown mode show 0 ms whatever the latency. Other
    // modes show latency divided by rate in ms to one decimal, e.g. 1089 / 44100 gives 24.7 and
    // 2113 / 96000 gives 22.0. A rate of zero or below gives 0.0 ms.
    const Case cases[] = {
        { 0, 1, 0,     48000.0, "0 ms",                      plain },
        { 0, 2, 49,    48000.0, "0 ms  2x",                  plain },   // oversampling delay is not shown
        { 0, 4, 61,    48000.0, "0 ms  4x CPU!",             warning },
        { 0, 8, 65,    48000.0, "0 ms  8x CPU!",             warning },
        { 1, 1, 256,   48000.0, "NAT 5.3 ms",                plain },
        { 1, 2, 305,   48000.0, "NAT 6.4 ms  2x",            plain },
        { 1, 4, 573,   48000.0, "NAT 11.9 ms  4x CPU!",      warning },
        { 1, 8, 1089,  44100.0, "NAT 24.7 ms  8x CPU!",      warning },
        { 2, 1, 2048,  48000.0, "LIN 42.7 ms",               warning },
        { 2, 2, 2097,  48000.0, "LIN 43.7 ms  2x",           warning },
        { 2, 4, 2109,  48000.0, "LIN 43.9 ms  4x CPU!",      warning },
        { 2, 8, 2113,  96000.0, "LIN 22.0 ms  8x CPU!",      warning },
        { 1, 1, 0,     48000.0, "NAT 0.0 ms",                plain },
        { 2, 1, 2048,  0.0,     "LIN 0.0 ms",                warning }, // no sample rate yet
        { 1, 2, 300,   -1.0,    "NAT 0.0 ms  2x",            plain },
        { 7, 1, 100,   48000.0, "0 ms",                      plain },   // unknown mode
    };

    for (const auto& c : cases)
    {
        const auto status = makeTopBarStatus (c.mode, c.factor, c.latency, c.rate);
        EXPECT_EQ (status.text, juce::String (c.text)) << c.mode << " " << c.factor;
        EXPECT_EQ (status.colour, c.colour) << c.text;
    }
}
