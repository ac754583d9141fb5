#pragma once

#include <juce_graphics/juce_graphics.h>

// The combo box's arrow: a small downward triangle 12 to 20 pixels from the right edge,
// whatever button area JUCE passes in.
juce::Path makeComboArrow (int width, int height);

// The text as drawn into a line of the given width: unchanged when it fits, otherwise
// cut and ended with an ellipsis.
juce::String fitTextWithEllipsis (const juce::Font& font, const juce::String& text, float width);

// Where the LED of a toggle text button sits: left of the text, centred on the height
// that remains above the amber bar of a button that is on.
juce::Rectangle<float> getButtonLedBounds (int height, bool on);

// Where a text button's text is centred: the whole button, unless the button has an LED
// that text centred there would run into; then the part right of the LED, if the text
// fits there (if not, the whole button: the text matters more).
juce::Rectangle<int> getButtonTextArea (int width, int height, bool hasLed, float textWidth);
