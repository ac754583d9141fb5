/*
 * Fonts in the platform's default sans-serif face; headings are bold with 0.22 extra kerning.
 */
#include "EditorFonts.h"

juce::Font makeHeadingFont (float height)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, juce::Font::bold)
        .withExtraKerningFactor (0.22f);
}

juce::Font makeFont (float height, int styleFlags)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, styleFlags);
}
