/*
 * Places and draws an alert's icon: fixed offsets from the text area give the icon's box and where
 * the text starts, and drawAlertIcon paints a halo, a disc and the sign on top.
 */
#include "AlertIcon.h"

#include "EditorFonts.h"

juce::Rectangle<float> alertIconBounds (juce::Rectangle<int> textArea) noexcept
{
    // A 34 px square 16 px right of the text area's left edge, ending at 50, so text starting at
    // 70 clears it by 20 px.
    return { (float) textArea.getX() + 16.0f, 26.0f, 34.0f, 34.0f };
}

float alertTextLeft (juce::Rectangle<int> textArea) noexcept
{
    return (float) textArea.getX() + 70.0f;
}

void drawAlertIcon (juce::Graphics& g, juce::MessageBoxIconType type, juce::Rectangle<float> bounds,
                    juce::Colour accent, juce::Colour ink)
{
    if (type == juce::MessageBoxIconType::NoIcon)
        return;

    // Any type other than warning or info gets "?".
    const auto sign = type == juce::MessageBoxIconType::WarningIcon ? "!"
                    : type == juce::MessageBoxIconType::InfoIcon    ? "i"
                                                                    : "?";
    g.setColour (accent.withAlpha ((juce::uint8) 0x33));
    g.fillEllipse (bounds.expanded (3.0f));
    g.setColour (accent);
    g.fillEllipse (bounds);
    g.setColour (ink);
    g.setFont (makeFont (bounds.getHeight() * 0.7f, juce::Font::bold));
    g.drawText (sign, bounds, juce::Justification::centred, false);
}
