#pragma once

#include <juce_graphics/juce_graphics.h>

// The logo: the mark and the word "BRELK EQ", opaque white on transparent, drawn in
// a 1343 x 248 design space and scaled to the image it is drawn into.
inline constexpr int logoDesignWidth = 1343;
inline constexpr int logoDesignHeight = 248;
juce::Image drawLogo (int width, int height);

// A knob film strip: frames of frameSize x frameSize stacked top to bottom, the
// pointer sweeping JUCE's default rotary range.
inline constexpr int knobFrameCount = 128;
juce::Image drawKnobStrip (int frameSize, int numFrames);
