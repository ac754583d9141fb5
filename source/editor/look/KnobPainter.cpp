/*
 * Draws a rotary knob in layers. First comes an optional LED ring or centre arc behind the knob.
 * Then the knob frame image, or a plain circle when the image is invalid. Last come the optional
 * outline and hover rings on top. The flags, radii, angles and alphas all come from the
 * KnobGeometry. paintKnob decides which layers to draw, and strokeArc does every arc stroke.
 */
#include "KnobPainter.h"

#include "LookColours.h"

namespace
{
    void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius,
                    float from, float to, float thickness)
    {
        // Adds the arc as a new sub-path, with the same radius on both axes and no rotation. Then
        // strokes it with curved joints and rounded ends, so short value arcs end in round caps.
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
    }

    void paintLedRing (juce::Graphics& g, const KnobGeometry& k, float start, float end, juce::Colour colour)
    {
        // The glow is drawn from widest and faintest to narrowest and strongest, over the whole
        // rotary range. At s = 5 the stroke is 20 px at glowAlpha / 5. At s = 1 it is 8 px at the
        // full glowAlpha.
        for (int s = 5; s >= 1; --s)
        {
            g.setColour (colour.withAlpha (k.glowAlpha / (float) s));
            strokeArc (g, k.centre, k.ringRadius, start, end, 3.0f * (float) s + 5.0f);
        }

        // A dark 4 px track goes over the glow along the full range. The value arc then lights
        // only the part from the start to the current angle.
        g.setColour (LookColours::deepShadow);
        strokeArc (g, k.centre, k.ringRadius, start, end, 4.0f);

        g.setColour (colour.withAlpha (k.valueAlpha));
        strokeArc (g, k.centre, k.ringRadius, start, k.angle, 4.0f);

        // A thinner, brighter core stroked on top of the value arc.
        g.setColour (colour.brighter (0.5f).withAlpha (k.valueCoreAlpha));
        strokeArc (g, k.centre, k.ringRadius, start, k.angle, 1.6f);
    }
}

void paintKnob (juce::Graphics& g, const KnobGeometry& k, float rotaryStart, float rotaryEnd,
                juce::Colour bandColour, const juce::Image& frame)
{
    // Forces the band colour opaque, so only its red, green and blue carry over into the alphas
    // set below.
    const auto colour = bandColour.withAlpha ((juce::uint8) 0xff);

    // The LED ring takes precedence: a geometry with both ledRing and drawsCentreArc gets only the
    // ring.
    if (k.ledRing)
    {
        paintLedRing (g, k, rotaryStart, rotaryEnd, colour);
    }
    else if (k.drawsCentreArc)
    {
        g.setColour (colour.withAlpha (k.centreArcAlpha));
        // The centre arc runs from centreAngle to the value angle, half a pixel inside the ring
        // radius.
        strokeArc (g, k.centre, k.ringRadius - 0.5f, k.centreAngle, k.angle, 2.0f);
    }

    const auto square = k.getKnobSquare();

    // Without a valid frame, a filled and outlined circle stands in for the knob. The early return
    // also skips the LED outline and hover rings.
    if (! frame.isValid())
    {
        g.setColour (LookColours::knobFallbackFill);
        g.fillEllipse (square);
        g.setColour (LookColours::knobFallbackOutline);
        g.drawEllipse (square, 1.5f);
        return;
    }

    g.setOpacity (k.imageOpacity);
    g.drawImage (frame, square, juce::RectanglePlacement::stretchToFit);
    // Opacity is reset, so the strokes below and any later drawing on g are not faded by
    // imageOpacity.
    g.setOpacity (1.0f);

    if (k.drawsLedEllipse)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0x1a));
        g.drawEllipse (square.reduced (2.5f), 1.6f);
    }

    if (k.drawsHoverRings)
    {
        // Three halo rings, drawn outward to inward. n = 3 grows the square by 7 px at alpha
        // 0.033. n = 1 grows it by 3 px at alpha 0.1.
        for (int n = 3; n >= 1; --n)
        {
            g.setColour (colour.withAlpha (0.1f / (float) n));
            g.drawEllipse (square.expanded (2.0f * (float) n + 1.0f), 2.0f);
        }

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
        g.drawEllipse (square.expanded (1.8f), 1.4f);
    }
}
