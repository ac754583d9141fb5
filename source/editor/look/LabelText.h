#pragma once

#include <juce_graphics/juce_graphics.h>

// How a label's text goes into its area at its own font size, never squeezed sideways:
// on one line when it fits; else, when it may wrap, wrapped at blanks, when every line
// then fits and the area is tall enough for all of them; else one line cut with an
// ellipsis, keeping a trailing marker (" " and a bullet, the unsaved-changes dot) after
// the ellipsis.
juce::StringArray layOutLabelText (const juce::Font& font, const juce::String& text, float width, float height,
                                   bool mayWrap = true);

// Draws those lines, as a block placed in the area by the justification's vertical part,
// each line placed by its horizontal part.
void drawLabelText (juce::Graphics& g, const juce::Font& font, const juce::String& text,
                    juce::Rectangle<int> area, juce::Justification justification, bool mayWrap = true);
