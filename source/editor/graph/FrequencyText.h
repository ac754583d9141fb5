#pragma once

#include <juce_core/juce_core.h>

// "440 Hz· A4", "1.00 kHz· B5", "12.3 kHz· G9": a frequency and its nearest note.
juce::String formatFrequency (float frequencyHz);

// The nearest MIDI note to a frequency, 0..127.
int nearestNote (float frequencyHz) noexcept;
