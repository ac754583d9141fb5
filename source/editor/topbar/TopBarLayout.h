#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where each control of the top bar sits for a given size of the bar.
struct TopBarLayout
{
    juce::Rectangle<int> title, prevPreset, presetBox, nextPreset, ab, copy;
    juce::Rectangle<int> save, check, bypass, redo, undo, status, osMode;
    std::array<juce::Rectangle<int>, 3> modeButtons;
};

// Controls are cut one after another from the left, then from the right; a cut never
// takes more than what remains, so controls that no longer fit get zero width.
TopBarLayout computeTopBarLayout (int width, int height);
