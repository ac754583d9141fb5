/*
 * Draws the two strips beside the plot. One is the problem-zone strip, with a dot and caption per
 * zone and an optional status text on the right. The other is the keyboard strip, whose keys line
 * up with the frequency axis and which carries a marker for each enabled band. The zone strip is
 * drawn every frame because its dots pulse with layers.clockMs; the keyboard is drawn inside the
 * kept layer set up by drawStrips. Key edges are snapped to device pixels through
 * PlotCanvas::pixelColumns.
 */
#include "EQGraphComponent.h"

#include "GraphTexts.h"
#include "KeyboardKeys.h"
#include "SeverityColours.h"

#include <cmath>

namespace
{
    const juce::Colour muted (0xff9a8d72);

    // Plain default sans-serif font at the given height.
    juce::Font stripFont (float height)
    {
        return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, juce::Font::plain);
    }

    // Where a key lies on the axis, cut at 20 Hz and 20 kHz, its edges on device pixel
    // edges: neighbouring keys share an edge, and keys of one size differ by a pixel at most.
    struct KeyColumn
    {
        // Left edge and width of a key on screen; width is never negative.
        float x1, width;
    };

    template <typename Snap>
    KeyColumn keyColumn (const GraphGeometry& geometry, int note, Snap&& snap)
    {
        // Both edges are clamped to 20 Hz..20 kHz before mapping to x, so the end keys are cut at
        // the axis ends, then snapped to device pixels.
        const auto span = KeyboardKeys::drawnSpan (note);
        const float x1 = snap (geometry.frequencyToX ((float) std::max (span.lowHz, 20.0)));
        const float x2 = snap (geometry.frequencyToX ((float) std::min (span.highHz, 20000.0)));
        return { x1, std::max (x2 - x1, 0.0f) };
    }
}

void EQGraphComponent::drawProblemZones (juce::Graphics& g, juce::Rectangle<float> strip)
{
    const float cy = strip.getY() + strip.getHeight() / 2.0f;
    const double t = layers.clockMs();
    // Halo alpha swings between 0.18 and 0.40 (sin 1 gives 0.18 + 0.22). The period is 2π/0.004,
    // about 1.6 seconds.
    const float pulse = (float) (std::sin (t * 0.004) * 0.5 + 0.5) * 0.22f + 0.18f;

    // Captions beside their dots (not under them), and legible at small window sizes.
    g.setFont (stripFont (GraphTexts::legibleHeight (7.0f, g.getInternalContext().getPhysicalPixelScaleFactor())));

    for (const auto& zone : zones)
    {
        const float x = frequencyToX (zone.centreHz);
        const auto colour = getSeverityColour (zone.state);
        juce::Colour caption;

        // A state above 0 gets a pulsing halo, a solid dot and a small white highlight; state 0 or
        // less gets only a dim muted dot.
        if (zone.state > 0)
        {
            g.setColour (colour.withAlpha (pulse));
            g.fillEllipse (x - 7.0f, cy - 7.0f, 14.0f, 14.0f);
            g.setColour (colour);
            g.fillEllipse (x - 2.6f, cy - 2.6f, 5.2f, 5.2f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
            g.fillEllipse (x - 1.0f, cy - 1.2f, 2.0f, 1.6f);
            caption = colour.withAlpha (0.85f);
        }
        else
        {
            g.setColour (muted.withAlpha ((juce::uint8) 0x66));
            g.fillEllipse (x - 2.6f, cy - 2.6f, 5.2f, 5.2f);
            caption = muted.withAlpha (0.45f);
        }

        g.setColour (caption);
        // The caption starts 5 units right of the dot centre, in a 48-wide box.
        g.drawText (juce::String (zone.label).toUpperCase(),
                    juce::Rectangle<float> (x + 5.0f, strip.getY(), 48.0f, strip.getHeight()),
                    juce::Justification::centredLeft, true);
    }

    if (statusText.isNotEmpty())
    {
        // Severity 1 or more shows the status at 0.9 alpha, lower at 0.5; it is right-aligned in
        // the last 150 units of the strip.
        g.setColour (getSeverityColour (statusSeverity).withAlpha (statusSeverity >= 1 ? 0.9f : 0.5f));
        g.setFont (stripFont (7.5f));
        g.drawText (statusText.toUpperCase(),
                    juce::Rectangle<float> (strip.getRight() - 150.0f, strip.getY(), 148.0f, strip.getHeight()),
                    juce::Justification::centredRight, true);
    }
}

void EQGraphComponent::drawKeyboardStrip (juce::Graphics& g, juce::Rectangle<float> keyboard)
{
    const auto geometry = getGeometry();
    const float kx = keyboard.getX(), ky = keyboard.getY(), kw = keyboard.getWidth();
    const float kh = keyboard.getHeight(), kb = keyboard.getBottom();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0d0f12), kx + kw / 2.0f, ky,
                                             juce::Colour (0xff05060a), kx + kw / 2.0f, kb, false));
    g.fillRoundedRectangle (keyboard, 3.0f);

    // Key edges on whole device pixels, with a one-pixel gap at each white key's right edge.
    const auto columns = PlotCanvas::pixelColumns (g, *this);
    // px is one device pixel in component units, used for the key gaps and insets.
    const float px = columns.pixel;
    const auto snap = [&columns] (float x) { return columns.snap (x); };

    // White keys, with a separator at their right edge and the octave label on every C.
    {
        // White keys start 2 below the top and leave 1 at the bottom; the height is clamped at 0
        // for very short strips.
        const float top = ky + 2.0f, height = std::max (kh - 3.0f, 0.0f);
        g.setFont (stripFont (5.5f));

        for (int note = KeyboardKeys::firstNote; note <= KeyboardKeys::lastNote; ++note)
        {
            // Black keys and notes off the axis are skipped in this pass.
            if (isBlackKey (note % 12) || ! KeyboardKeys::isOnAxis (note))
                continue;

            const auto key = keyColumn (geometry, note, snap);
            const float centreX = key.x1 + key.width / 2.0f;
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe9e2d2), centreX, top,
                                                     juce::Colour (0xffb9b2a2), centreX, top + height, false));
            // The key body stops one pixel short, and the separator fills that last pixel.
            g.fillRoundedRectangle ({ key.x1, top, std::max (key.width - px, 0.0f), height }, 1.2f);

            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
            g.fillRect (juce::Rectangle<float> (key.x1 + key.width - px, top, px, height));

            // Note numbers divisible by 12 are the C keys.
            if (note % 12 == 0)
            {
                g.setColour (muted.withAlpha ((juce::uint8) 0x8c));
                g.drawText (KeyboardKeys::octaveLabel (note), juce::Rectangle<float> (key.x1 + 1.0f, kb - 8.0f, 18.0f, 7.0f),
                            juce::Justification::centredLeft, true);
            }
        }
    }

    // Black keys: shorter, over the white ones, a pixel in from their edges where they are wide enough.
    {
        // Black keys are drawn in a second pass so they lie over the white keys, at 62% of the
        // strip height.
        const float top = ky + 1.0f, height = 0.62f * kh;

        for (int note = KeyboardKeys::firstNote; note <= KeyboardKeys::lastNote; ++note)
        {
            if (! isBlackKey (note % 12) || ! KeyboardKeys::isOnAxis (note))
                continue;

            const auto key = keyColumn (geometry, note, snap);
            // A key narrower than 4 device pixels gets no inset, so a 3-pixel key is drawn at its
            // full width.
            const float inset = key.width >= 4.0f * px ? px : 0.0f;
            const float centreX = key.x1 + key.width / 2.0f;

            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
            // A shadow 1.5 lower and as wide as the full column, drawn under the key body.
            g.fillRoundedRectangle ({ key.x1, top + 1.5f, key.width, std::max (height, 0.0f) }, 1.4f);

            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2620), centreX, top,
                                                     juce::Colour (0xff0c0b09), centreX, top + height, false));
            g.fillRoundedRectangle ({ key.x1 + inset, top, std::max (key.width - 2.0f * inset, 0.0f), height }, 1.4f);

            g.setColour (juce::Colour (0xfffff0c2).withAlpha ((juce::uint8) 0x1a));
            // A thin highlight along the top, one pixel further in than the body on each side.
            g.fillRect (juce::Rectangle<float> (key.x1 + inset + px, top, std::max (key.width - 2.0f * (inset + px), 0.0f), 1.6f));
        }
    }

    // A marker for every band in use, the selected one brighter.
    for (int b = 0; b < numBands; ++b)
    {
        if (! bandView.isEnabled (b))
            continue;

        const float x = frequencyToX (bandView.band (b).frequency);
        const auto colour = getNodeColour (b);
        // Markers sit at the top of the strip; the selected band gets a stronger glow and
        // highlight.
        const float my = ky + 2.0f;
        const bool selected = b == selectedBand;

        g.setColour (colour.withAlpha (selected ? 0.45f : 0.22f));
        g.fillEllipse (x - 4.5f, my - 1.5f, 9.0f, 9.0f);
        g.setColour (colour);
        g.fillEllipse (x - 2.5f, my, 5.0f, 5.0f);
        g.setColour (juce::Colours::white.withAlpha (selected ? 0.85f : 0.55f));
        g.fillEllipse (x - 0.8f, my + 0.5f, 1.6f, 1.3f);
    }

    // The border is drawn last, over the keys and markers.
    g.setColour (juce::Colour (0x558a642d).withAlpha ((juce::uint8) 0x80));
    g.drawRoundedRectangle (keyboard, 3.0f, 1.0f);
}
