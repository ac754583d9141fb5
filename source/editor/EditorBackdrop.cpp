#include "EditorBackdrop.h"

namespace
{
    juce::ColourGradient vertical (juce::Colour top, juce::Colour bottom, float x, float y0, float y1)
    {
        return juce::ColourGradient (top, x, y0, bottom, x, y1, false);
    }
}

void paintEditorBackground (juce::Graphics& g, int width, int height, const juce::Image& grain)
{
    const auto w = (float) width;
    const auto h = (float) height;

    g.setGradientFill (vertical (juce::Colour (0xff0a0b0e), juce::Colour (0xff060709), w * 0.5f, 0.0f, h));
    g.fillRect (0, 0, width, height);

    // Warm light from above, gone by mid-height.
    g.setGradientFill (vertical (juce::Colour (0x14ffbe5a), juce::Colours::transparentBlack, w * 0.5f, 0.0f, h * 0.5f));
    g.fillRect (0, 0, width, height);

    if (grain.isValid())
    {
        g.setOpacity (1.0f);
        g.drawImageAt (grain, 0, 0);
    }
}

void paintEditorFrame (juce::Graphics& g, int width, int height)
{
    const auto e = (float) juce::jmax (width - 2, 0);
    const auto f = (float) juce::jmax (height - 2, 0);

    juce::Path band;
    band.addRoundedRectangle (1.0f, 1.0f, e, f, 17.0f);
    band.addRoundedRectangle (11.0f, 11.0f, juce::jmax (e - 20.0f, 0.0f), juce::jmax (f - 20.0f, 0.0f), 13.0f);
    band.setUsingNonZeroWinding (false);
    g.setColour (juce::Colour (0x14ffbe5a));
    g.fillPath (band);

    juce::Path vignette;
    vignette.addRoundedRectangle (1.0f, 1.0f, e, f, 17.0f);
    vignette.addRectangle (1.0f + 0.18f * e, 1.0f + 0.18f * f, juce::jmax (0.64f * e, 0.0f), juce::jmax (0.64f * f, 0.0f));
    vignette.setUsingNonZeroWinding (false);
    g.setColour (juce::Colours::black.withAlpha (0.28f));
    g.fillPath (vignette);

    g.setColour (juce::Colour (0xff7a531f));
    g.drawRoundedRectangle (1.0f, 1.0f, e, f, 17.0f, 2.2f);

    g.setGradientFill (vertical (juce::Colour (0xfffff0c2), juce::Colour (0xffd9a441), e * 0.5f + 1.0f, 1.0f, f + 1.0f));
    g.drawRoundedRectangle (2.6f, 2.6f, juce::jmax (e - 3.2f, 0.0f), juce::jmax (f - 3.2f, 0.0f), 15.5f, 1.0f);
}
