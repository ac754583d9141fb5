#pragma once

#include <juce_graphics/juce_graphics.h>

// The status line's text and colour: the latency of the phase modes and the
// oversampling factor, highlighted when it costs a lot of CPU or adds much delay.
struct TopBarStatus
{
    juce::String text;
    juce::Colour colour;
};

// processingMode 0 zero latency, 1 natural phase, 2 linear phase.
TopBarStatus makeTopBarStatus (int processingMode, int oversamplingFactor, int latencySamples, double sampleRate);
