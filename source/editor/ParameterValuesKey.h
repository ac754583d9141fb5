#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

// A hash of every parameter's current value: equal keys, equal parameters. Reads one
// atomic per parameter, so a timer may take it every tick.
uint64_t parameterValuesKey (const juce::AudioProcessor& processor) noexcept;
