#pragma once

#include <juce_graphics/juce_graphics.h>

// The window behind the panels: near-black with a warm glow at the top and the grain.
void paintEditorBackground (juce::Graphics& g, int width, int height, const juce::Image& grain);

// Drawn over the panels: a faint warm band along the edge, a vignette darkening the
// outer part of the window and a gold outline with a lighter inner line.
void paintEditorFrame (juce::Graphics& g, int width, int height);
