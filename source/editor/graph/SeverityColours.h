#pragma once

#include <juce_graphics/juce_graphics.h>

// Zone state and status severity colours: 0 green, 1 yellow, 2 orange (higher
// values as 2, negative as 0).
juce::Colour getSeverityColour (int severity);
