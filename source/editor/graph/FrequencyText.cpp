/*
 * Turns a frequency into its nearest MIDI note and formats a readout that joins the frequency text
 * and that note's name and octave.
 */
#include "FrequencyText.h"

#include "GraphTexts.h"

#include <cmath>

int nearestNote (float frequencyHz) noexcept
{
    // 12·log2(f/440)+69: 440 Hz gives 69, 1000 Hz gives 83.2, rounded to 83. Inputs below 1 Hz
    // count as 1 Hz, and the result is clamped to 0..127.
    const double semitones = 12.0 * std::log2 (std::max ((double) frequencyHz, 1.0) / 440.0) + 69.0;
    return juce::jlimit (0, 127, (int) std::lround (semitones));
}

juce::String formatFrequency (float frequencyHz)
{
    const auto text = GraphTexts::readoutFrequency (frequencyHz);
    static const char* const names[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const int note = nearestNote (frequencyHz);

    // Name from note % 12 and octave note/12 - 1: 69 gives A and 4, 83 gives B and 5, 0 gives C
    // and -1.
    return text + juce::String (juce::CharPointer_UTF8 ("\xc2\xb7 ")) + names[note % 12] + juce::String (note / 12 - 1);
}
