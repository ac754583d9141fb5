#pragma once

#include "KnobGeometry.h"

// Draws a knob: LED ring or centre arc, the film-strip frame (or a plain circle when no
// frame is available) and the hover rings. Only the red, green and blue of bandColour
// are used.
void paintKnob (juce::Graphics& g, const KnobGeometry& knob, float rotaryStart, float rotaryEnd,
                juce::Colour bandColour, const juce::Image& frame);
