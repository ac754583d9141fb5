#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small icon of an alert: a disc in the accent colour with its sign ("!", "?", "i")
// cut out in ink, whole inside the space JUCE keeps for it left of the alert's text.

// Where the icon goes in an alert whose text area is given (JUCE's layout starts the
// text 80 px from the alert's left edge when it has an icon).
juce::Rectangle<float> alertIconBounds (juce::Rectangle<int> textArea) noexcept;

// Where the text starts in such an alert.
float alertTextLeft (juce::Rectangle<int> textArea) noexcept;

void drawAlertIcon (juce::Graphics& g, juce::MessageBoxIconType type, juce::Rectangle<float> bounds,
                    juce::Colour accent, juce::Colour ink);
