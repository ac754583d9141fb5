/*
 * Tests CentredAlert::place, which centres a dialog over the editor and keeps it on the screen
 * with a 12-pixel margin. In the first case the editor's centre (800, 450) less half the dialog
 * gives (600, 350).
 */
#include <gtest/gtest.h>

#include "editor/CentredAlert.h"

TEST (CentredAlert, OpensCentredOverTheEditorAndWhollyOnScreen)
{
    const juce::Rectangle<int> screen (0, 0, 1600, 1000), dialog (0, 0, 400, 200);

    struct Case { const char* what; juce::Rectangle<int> editor, expected; };
    // In the third case, x is held at 1600 - 12 - 400 = 1188; y is 663 - 100 = 563.
    const Case cases[] = {
        { "centred", { 200, 100, 1200, 700 }, { 600, 350, 400, 200 } },
        { "editor at the top: kept below the screen's top", { 0, -600, 900, 527 }, { 250, 12, 400, 200 } },
        { "editor off the right edge", { 1400, 400, 900, 527 }, { 1188, 563, 400, 200 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CentredAlert::place (dialog, c.editor, screen), c.expected) << c.what;

    // Larger than the screen: from its top left.
    EXPECT_EQ (CentredAlert::place ({ 0, 0, 2000, 300 }, { 0, 0, 900, 527 }, screen).getTopLeft(), juce::Point<int> (12, 113));
}
