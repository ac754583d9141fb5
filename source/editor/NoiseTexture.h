#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's grain: sparse warm and dark specks on transparent, one random draw per
// pixel from a fixed seed, so one size always gives the same grain. Null for an empty size.
juce::Image makeNoiseTexture (int width, int height);
