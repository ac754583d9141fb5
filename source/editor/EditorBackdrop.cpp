/*
 * Paints the editor's backdrop under the panels and its frame over them. Both are drawn straight
 * into the given Graphics from the window's width and height alone, and keep no state between
 * calls.
 */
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
        // Full opacity is set so that the grain is drawn whole, whatever alpha the gradients left
        // in the context.
        g.setOpacity (1.0f);
        g.drawImageAt (grain, 0, 0);
    }
}

void paintEditorFrame (juce::Graphics& g, int width, int height)
{
    // e and f are the outline's width and height, inset 1 px on each side. They are clamped at 0,
    // so a window under 2 px gives empty shapes rather than negative ones.
    const auto e = (float) juce::jmax (width - 2, 0);
    const auto f = (float) juce::jmax (height - 2, 0);

    juce::Path band;
    band.addRoundedRectangle (1.0f, 1.0f, e, f, 17.0f);
    band.addRoundedRectangle (11.0f, 11.0f, juce::jmax (e - 20.0f, 0.0f), juce::jmax (f - 20.0f, 0.0f), 13.0f);
    // Even-odd filling turns the two nested rounded rectangles into a ring about 10 px wide: for a
    // 1200 px wide window, from x 1 to 11 and from 1189 to 1199.
    band.setUsingNonZeroWinding (false);
    g.setColour (juce::Colour (0x14ffbe5a));
    g.fillPath (band);

    // Vignette: a darkening as strong as 0.28 black at the edges that fades out over the
    // outer 18 % on each side (a ring with a hard inner edge drew a lighter rectangle
    // across the graph and the panels).
    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path outline;
        outline.addRoundedRectangle (1.0f, 1.0f, e, f, 17.0f);
        // Clipped to the outline so that the vignette never darkens outside the rounded corners.
        g.reduceClipRegion (outline);

        const auto edge = juce::Colours::black.withAlpha (0.28f);
        const auto clear = juce::Colours::transparentBlack;
        // Example: e = 1198 gives fx of about 215.6 px of fade on the left and on the right.
        const auto fx = 0.18f * e, fy = 0.18f * f;
        g.setGradientFill (juce::ColourGradient (edge, 1.0f, 0.0f, clear, 1.0f + fx, 0.0f, false));
        g.fillRect (juce::Rectangle<float> (1.0f, 1.0f, fx, f));
        g.setGradientFill (juce::ColourGradient (edge, 1.0f + e, 0.0f, clear, 1.0f + e - fx, 0.0f, false));
        g.fillRect (juce::Rectangle<float> (1.0f + e - fx, 1.0f, fx, f));
        g.setGradientFill (vertical (edge, clear, 0.0f, 1.0f, 1.0f + fy));
        g.fillRect (juce::Rectangle<float> (1.0f, 1.0f, e, fy));
        g.setGradientFill (vertical (clear, edge, 0.0f, 1.0f + f - fy, 1.0f + f));
        g.fillRect (juce::Rectangle<float> (1.0f, 1.0f + f - fy, e, fy));
    }

    g.setColour (juce::Colour (0xff7a531f));
    g.drawRoundedRectangle (1.0f, 1.0f, e, f, 17.0f, 2.2f);

    g.setGradientFill (vertical (juce::Colour (0xfffff0c2), juce::Colour (0xffd9a441), e * 0.5f + 1.0f, 1.0f, f + 1.0f));
    g.drawRoundedRectangle (2.6f, 2.6f, juce::jmax (e - 3.2f, 0.0f), juce::jmax (f - 3.2f, 0.0f), 15.5f, 1.0f);
}
