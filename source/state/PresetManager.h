#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "FactoryPresets.h"

// Turns the sound-shaping parameters into preset JSON and back, applies the
// factory presets and resets the parameters. Message thread only; sets values
// with setValueNotifyingHost and leaves undo transactions to the caller.
class PresetManager
{
public:
    explicit PresetManager (juce::AudioProcessorValueTreeState& state);

    juce::var createPresetJson (const juce::String& presetName) const;
    bool savePresetFile (const juce::File& file, const juce::String& presetName) const;
    bool loadPresetFile (const juce::File& file);
    bool applyPresetJson (const juce::var& preset);
    void resetToDefaults();

    float getParameterPlainValue (const juce::String& parameterID) const;
    void setParameterPlainValue (const juce::String& parameterID, float plainValue);
    void clearAllBands();

    // Factory presets, parsed afresh from the embedded texts on every call.
    static juce::Array<juce::var> loadFactoryPresets (juce::StringArray& names);
    static juce::Array<FactoryPresetInfo> getFactoryPresetList();
    bool applyFactoryPreset (int index);

    juce::AudioProcessorValueTreeState& apvts;

private:
    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
