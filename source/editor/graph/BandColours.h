#pragma once

#include <juce_graphics/juce_graphics.h>

// A band's own colour: five colours by band index, repeating.
juce::Colour getBandColour (int band);

// The colour of a filter shape, by type index (Bell for anything out of range).
juce::Colour getFilterTypeColour (int type);
