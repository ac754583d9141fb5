#pragma once

#include "state/FactoryPresets.h"

#include <vector>

// Item ids of the preset menu. Factory presets take 1..N in list order, user presets
// firstUserPresetItemId + their position in the user preset listing.
inline constexpr int resetPresetItemId = 8000;
inline constexpr int firstUserPresetItemId = 7000;
inline constexpr int loadPresetFileItemId = 9001;
inline constexpr int savePresetItemId = 9002;
inline constexpr int deleteUserPresetItemId = 9003;

struct PresetMenuEntry
{
    enum class Kind { item, heading, separator };

    Kind kind = Kind::item;
    juce::String text;
    int id = 0;

    bool operator== (const PresetMenuEntry& other) const
    {
        return kind == other.kind && text == other.text && id == other.id;
    }
};

// The menu from the top: "Default (Init)", the factory presets under FACTORY and their
// category headings, the user presets under USER, then the commands.
std::vector<PresetMenuEntry> buildPresetMenu (const juce::Array<FactoryPresetInfo>& factoryPresets,
                                              const juce::StringArray& userPresetPaths);

// The preset "<" (delta -1) or ">" (+1) moves to from currentId, wrapping at both ends;
// from an id that names no listed preset it starts at the first or the last one.
// 0 when nothing is listed.
int stepPresetId (int currentId, int factoryPresetCount, int userPresetCount, int delta);
