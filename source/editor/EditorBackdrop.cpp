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

    // The outer 18 % on every side darkened over the panels, fading to nothing at that
    // line rather than stopping at it: a hard edge there would cut a visible seam
    // through the graph's curves and the band panel.
    {
        juce::Path outline;
        outline.addRoundedRectangle (1.0f, 1.0f, e, f, 17.0f);

        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (outline);

        const auto shade = juce::Colours::black.withAlpha (0.28f);
        const auto clear = shade.withAlpha (0.0f);
        const auto dx = 0.18f * e;
        const auto dy = 0.18f * f;
        const auto right = 1.0f + e;
        const auto bottom = 1.0f + f;

        g.setGradientFill (juce::ColourGradient (shade, 1.0f, 0.0f, clear, 1.0f + dx, 0.0f, false));
        g.fillRect (1.0f, 1.0f, dx, f);
        g.setGradientFill (juce::ColourGradient (shade, right, 0.0f, clear, right - dx, 0.0f, false));
        g.fillRect (right - dx, 1.0f, dx, f);
        g.setGradientFill (juce::ColourGradient (shade, 0.0f, 1.0f, clear, 0.0f, 1.0f + dy, false));
        g.fillRect (1.0f, 1.0f, e, dy);
        g.setGradientFill (juce::ColourGradient (shade, 0.0f, bottom, clear, 0.0f, bottom - dy, false));
        g.fillRect (1.0f, bottom - dy, e, dy);
    }

    g.setColour (juce::Colour (0xff7a531f));
    g.drawRoundedRectangle (1.0f, 1.0f, e, f, 17.0f, 2.2f);

    g.setGradientFill (vertical (juce::Colour (0xfffff0c2), juce::Colour (0xffd9a441), e * 0.5f + 1.0f, 1.0f, f + 1.0f));
    g.drawRoundedRectangle (2.6f, 2.6f, juce::jmax (e - 3.2f, 0.0f), juce::jmax (f - 3.2f, 0.0f), 15.5f, 1.0f);
}
