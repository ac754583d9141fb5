#include "KnobGeometry.h"

#include "KnobFilmStrip.h"

#include <cmath>

int getKnobFrameIndex (float position)
{
    constexpr auto last = KnobFilmStrip::knobFrames - 1;
    // Example: position 0.5 gives 63.5, which rounds to 64. Positions outside 0..1 are clamped to
    // the first or last frame.
    return juce::jlimit (0, last, (int) std::round (position * (float) last));
}

KnobGeometry computeKnobGeometry (juce::Rectangle<float> box, float position,
                                  float rotaryStart, float rotaryEnd,
                                  bool ledRing, bool hover, bool enabled)
{
    KnobGeometry k;
    const auto inner = box.reduced (4.0f);
    // Clamped at zero, so a box under 8 pixels gives radius 0 rather than a negative one.
    const auto w = juce::jmax (box.getWidth() - 8.0f, 0.0f);
    const auto h = juce::jmax (box.getHeight() - 8.0f, 0.0f);

    k.centre = inner.getCentre();
    k.radius = juce::jmin (w, h) * 0.5f;
    // With the LED ring the knob is drawn smaller, leaving room for the ring at radius - 2.
    k.knobRadius = k.radius * (ledRing ? 0.9f : 0.94f);
    k.ringRadius = k.radius - 2.0f;
    k.angle = rotaryStart + position * (rotaryEnd - rotaryStart);
    k.centreAngle = rotaryStart + (rotaryEnd - rotaryStart) * 0.5f;
    // Example: position 0.75 gives travel 0.5, and so does 0.25.
    k.travel = juce::jlimit (0.0f, 1.0f, std::abs (position - 0.5f) * 2.0f);

    k.ledRing = ledRing;
    k.hover = hover;
    k.enabled = enabled;

    // The large strip only where its 300-pixel frames are not wasted.
    k.largeStrip = k.knobRadius >= 30.0f;
    k.frameIndex = getKnobFrameIndex (position);

    const auto lift = hover ? 0.2f : 0.0f;
    const auto v = hover ? 1.0f : 0.85f;

    if (ledRing)
    {
        // Example: at full travel, enabled and not hovered: (0.5 + 0.5) × 1 × 0.05 = 0.05.
        k.glowAlpha = (k.travel * 0.5f + 0.5f + lift) * (enabled ? 1.0f : 0.25f) * 0.05f;
        k.valueAlpha = enabled ? v * 0.95f : 0.3f;
        k.valueCoreAlpha = enabled ? v * 0.9f : 0.3f;
    }
    else if (enabled && k.travel > 0.02f)
    {
        // Only when enabled and more than 2% from the centre, so a centred knob shows no arc. The
        // alpha is capped at 0.95: full travel while hovered gives 1.2, which is capped to 0.95.
        k.drawsCentreArc = true;
        k.centreArcAlpha = juce::jmin (k.travel * 0.45f + 0.55f + lift, 0.95f);
    }

    k.imageOpacity = enabled ? 1.0f : 0.45f;
    k.drawsLedEllipse = ledRing && enabled;
    k.drawsHoverRings = hover && enabled;
    return k;
}
