#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A 64-bit hash of the whole parameter state, as XML text. Equal settings give equal
// hashes, so the preset box can tell when the settings return to a loaded preset.
juce::int64 hashParameterState (juce::AudioProcessorValueTreeState& state);
