#pragma once

#include <juce_core/juce_core.h>

// <application data>/Application Support/Brelk Audio/Brelk EQ/Presets, never created
// here. Without a home folder there is no user preset folder: an empty File.
juce::File getUserPresetFolder();

// The same path inside a given application-data folder; empty for an empty or root base.
juce::File getUserPresetFolderWithin (const juce::File& applicationDataFolder);

// Full paths of the *.json files directly inside the folder, in listing order.
juce::StringArray listUserPresetPaths (const juce::File& folder);

// The file a save writes and the preset name stored in it. A chosen name without the
// .json extension gets it appended ("Bright.Vocal" -> Bright.Vocal.json, "Bright.Vocal").
struct PresetSaveTarget
{
    juce::File file;
    juce::String presetName;
};

PresetSaveTarget getPresetSaveTarget (const juce::File& chosenFile);
