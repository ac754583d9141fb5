/*
 * Button and combo-box shapes and text fitting, computed from sizes and fonts alone without a
 * Graphics. The button-text helpers share two constants: ledClearance, the space left of the text
 * that the LED needs, and minButtonTextHeight, the smallest text height. getButtonTextFont shrinks
 * text only when centred text would run into the LED, getButtonTextArea then chooses the area it
 * is centred in, and getSharedButtonTextHeight takes the smallest fitted height across a row.
 */
#include "ControlShapes.h"

juce::Path makeComboArrow (int width, int height)
{
    const auto w = (float) width;
    const auto h = (float) height;

    juce::Path arrow;
    // For a 100 by 30 area the points are (80, 13), (88, 13) and (84, 18): an 8 by 5 triangle
    // pointing down.
    arrow.addTriangle (w - 20.0f, h * 0.5f - 2.0f,
                       w - 12.0f, h * 0.5f - 2.0f,
                       w - 16.0f, h * 0.5f + 3.0f);
    return arrow;
}

juce::String fitTextWithEllipsis (const juce::Font& font, const juce::String& text, float width)
{
    if (font.getStringWidthFloat (text) <= width)
        return text;

    // The same cut that Graphics::drawText makes when asked for an ellipsis.
    juce::GlyphArrangement glyphs;
    // The final true asks for an ellipsis; the kept glyphs are read back into a string.
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, width, true);

    juce::String fitted;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        fitted += glyphs.getGlyph (i).getCharacter();

    return fitted;
}

juce::Rectangle<float> getButtonLedBounds (int height, bool on)
{
    const auto h = juce::jmax ((float) height - 2.0f, 0.0f);
    // Example: height 30, on: h = 28 and remaining = 25.6, so top = 10.8 and the LED's centre is
    // at 13.8; off, top = 12 and the centre is at 15.
    const auto remaining = on ? h - juce::jmin (h, 2.4f) : h;
    const auto top = 1.0f + remaining * 0.5f - 3.0f;
    return { 8.0f, top, 6.0f, 6.0f };
}

namespace
{
    // The LED ends 14 pixels from the left; text keeps a few pixels clear of it.
    constexpr int ledClearance = 18;

    // 11 units are 8.25 px on screen at the smallest editor size.
    constexpr float minButtonTextHeight = 11.0f;
}

juce::Font shrinkFontToFit (const juce::Font& font, const juce::String& text, float width, float minHeight)
{
    auto fitted = font;
    // Half-point steps that never go below minHeight: 13 with a minimum of 11 tries 12.5, 12, 11.5
    // and 11, stopping at the first that fits.
    while (fitted.getStringWidthFloat (text) > width && fitted.getHeight() - 0.5f >= minHeight)
        fitted = fitted.withHeight (fitted.getHeight() - 0.5f);

    // Text that does not fit even at the smallest height keeps the original font and is left to
    // its ellipsis.
    return fitted.getStringWidthFloat (text) <= width ? fitted : font;
}

juce::Font getButtonTextFont (const juce::Font& font, const juce::String& text, int width, bool hasLed)
{
    const auto textWidth = font.getStringWidthFloat (text);
    // Checks the gap on each side of centred text. Width 100 with text 60 leaves 20 ≥ 18, so the
    // font is unchanged; text 70 leaves 15, so it shrinks to fit 80.
    if (! hasLed || ((float) width - textWidth) * 0.5f >= (float) ledClearance)
        return font;

    // The same width as rightOfLed in getButtonTextArea.
    return shrinkFontToFit (font, text, (float) (width - ledClearance - 2), minButtonTextHeight);
}

juce::Rectangle<int> getButtonTextArea (int width, int height, bool hasLed, float textWidth)
{
    const juce::Rectangle<int> whole (0, 0, width, height);

    const auto rightOfLed = whole.withTrimmedLeft (ledClearance).withTrimmedRight (2);

    // Too narrow for both: the text matters more than the LED, so it keeps the whole width.
    if (! hasLed || ((float) width - textWidth) * 0.5f >= (float) ledClearance
                 || (float) rightOfLed.getWidth() < textWidth)
        return whole;

    return rightOfLed;
}

float getSharedButtonTextHeight (const juce::Font& font, const std::vector<ButtonTextFit>& row)
{
    auto height = font.getHeight();

    for (const auto& button : row)
    {
        // A button without an LED fits its text within its width less 2 pixels per side.
        const auto fitted = button.hasLed ? getButtonTextFont (font, button.text, button.width, true)
                                          : shrinkFontToFit (font, button.text, (float) button.width - 4.0f, minButtonTextHeight);
        // The minimum across the row. A button whose text fits at no height gets back the original
        // font, so it does not lower the row's height. An empty row keeps the font's height.
        height = std::min (height, fitted.getHeight());
    }

    return height;
}
