#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's two font helpers: headings (bold, widely spaced) and plain text in the
// default sans-serif face.
juce::Font makeHeadingFont (float height);
juce::Font makeFont (float height, int styleFlags = juce::Font::plain);
