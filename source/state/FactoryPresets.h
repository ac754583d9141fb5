#pragma once

#include <juce_core/juce_core.h>

// One entry of the factory preset list shown by the preset menu.
struct FactoryPresetInfo
{
    juce::String name;
    juce::String category;
    juce::String description;
};

inline constexpr int numFactoryPresets = 60;

// The list entry for one parsed factory preset: "category" falls back to "Presets",
// a missing name or description to empty text.
FactoryPresetInfo makeFactoryPresetInfo (const juce::var& preset);
