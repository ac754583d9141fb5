#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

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

// The font made smaller, in half-point steps down to minHeight, until the text fits the
// width; the font as given when it fits already.
juce::Font shrinkFontToFit (const juce::Font& font, const juce::String& text, float width, float minHeight);

// The font for a text button's text: the control font, unless the button has an LED that
// centred text would run into and the text does not fit right of it; then smaller, down
// to a height that still reads at the smallest editor size, so that it fits beside the LED.
juce::Font getButtonTextFont (const juce::Font& font, const juce::String& text, int width, bool hasLed);

// One button of a row, as far as its text size goes.
struct ButtonTextFit
{
    juce::String text;
    int width = 0;
    bool hasLed = false;
};

// The one text height for a row of text buttons: the largest at which every button's
// text fits (beside its LED for a toggle), down to the same smallest height; texts that
// fit at none of them are left to their ellipsis.
float getSharedButtonTextHeight (const juce::Font& font, const std::vector<ButtonTextFit>& row);
