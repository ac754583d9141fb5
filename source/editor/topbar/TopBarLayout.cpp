/*
 * Computes every top-bar control's rectangle from the bar's size alone, with no reference to the
 * components, so it can be checked in isolation. Cuts run left to right, then right to left.
 */
#include "TopBarLayout.h"

namespace
{
    // Controls keep 2 px clear above and below; buttons drawn as boxes also keep 2 px at the sides.
    juce::Rectangle<int> insetVertically (juce::Rectangle<int> r)  { return r.reduced (0, 2); }
    juce::Rectangle<int> insetAllRound (juce::Rectangle<int> r)    { return r.reduced (2, 2); }
}

TopBarLayout computeTopBarLayout (int width, int height)
{
    TopBarLayout layout;
    // 8 px margins at the sides and 10 px above and below, clamped at zero. A 1000 × 60 bar gives
    // a 984 × 40 area.
    juce::Rectangle<int> area (8, 10, juce::jmax (0, width - 16), juce::jmax (0, height - 20));

    area.removeFromLeft (132); // the painted logo
    layout.title = area.removeFromLeft (44);
    area.removeFromLeft (10);
    layout.prevPreset = insetVertically (area.removeFromLeft (24));
    area.removeFromLeft (2);
    layout.presetBox = insetVertically (area.removeFromLeft (170));
    area.removeFromLeft (2);
    layout.nextPreset = insetVertically (area.removeFromLeft (24));
    area.removeFromLeft (8);
    layout.ab = insetVertically (area.removeFromLeft (44));
    area.removeFromLeft (4);
    layout.copy = insetAllRound (area.removeFromLeft (54));

    // The right-hand cuts come after the left ones, so when space runs short, the right-hand group
    // and then the mode block are squeezed first. A bar 1274 px wide gives every control its full
    // size.
    layout.save = insetAllRound (area.removeFromRight (56));
    area.removeFromRight (6);
    layout.check = insetAllRound (area.removeFromRight (60));
    area.removeFromRight (6);
    layout.bypass = insetAllRound (area.removeFromRight (74));
    area.removeFromRight (6);
    layout.redo = insetAllRound (area.removeFromRight (52));
    layout.undo = insetAllRound (area.removeFromRight (52));
    area.removeFromRight (8);
    layout.status = area.removeFromRight (96);
    layout.osMode = insetVertically (area.removeFromRight (54));
    area.removeFromRight (6);

    const auto block = insetVertically (area.removeFromRight (juce::jlimit (198, 264, 264)));
    // Three buttons share the block with two 6 px gaps. A 264 px block gives (264 − 12) / 3 = 84
    // px per button, starting at offsets 0, 90 and 180.
    const int buttonWidth = juce::jmax (0, (block.getWidth() - 12) / 3);

    for (int k = 0; k < 3; ++k)
        layout.modeButtons[(size_t) k] = { block.getX() + k * (buttonWidth + 6), block.getY(), buttonWidth, block.getHeight() };

    return layout;
}
