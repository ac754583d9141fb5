#pragma once

#include <juce_core/juce_core.h>

// Texts shown under the band panel's knobs, and their readings back into values.
// Each pair is installed on a knob as its textFromValueFunction / valueFromTextFunction.
// A text without a leading number reads as 0; the knob then limits it to its range.

juce::String frequencyToText (double hz);
double textToFrequency (const juce::String& text);

juce::String gainToText (double db);
double textToGain (const juce::String& text);

juce::String qToText (double q);
double textToQ (const juce::String& text);

juce::String msToText (double ms);
double textToMs (const juce::String& text);

juce::String ratioToText (double ratio);
double textToRatio (const juce::String& text);

// Values 0..1 shown as whole percent.
juce::String percentToText (double proportion);
double textToPercent (const juce::String& text);
