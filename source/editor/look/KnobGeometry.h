#pragma once

#include <juce_graphics/juce_graphics.h>

// Everything a knob's drawing decides before it touches a Graphics: sizes, which strip
// and frame, which arcs and rings show and how strongly.
struct KnobGeometry
{
    juce::Point<float> centre;
    float radius = 0.0f;          // R: half the smaller side of the box less a 4-pixel margin
    float knobRadius = 0.0f;      // K: the film-strip frame's drawn radius
    float ringRadius = 0.0f;      // Q: the LED ring and value arcs
    float angle = 0.0f;           // the pointer's angle
    float centreAngle = 0.0f;     // halfway between the rotary start and end
    float travel = 0.0f;          // E: 0 at the centre position, 1 at either end

    bool ledRing = false;
    bool hover = false;
    bool enabled = true;

    bool largeStrip = false;
    int frameIndex = 0;

    float glowAlpha = 0.0f;       // the ring's glow, divided by the ring number when drawn
    float valueAlpha = 0.0f;      // the ring's value arc
    float valueCoreAlpha = 0.0f;  // its bright core
    bool drawsCentreArc = false;  // without the ring: an arc from the centre position
    float centreArcAlpha = 0.0f;
    float imageOpacity = 1.0f;
    bool drawsLedEllipse = false;
    bool drawsHoverRings = false;

    juce::Rectangle<float> getKnobSquare() const
    {
        return { centre.x - knobRadius, centre.y - knobRadius, 2.0f * knobRadius, 2.0f * knobRadius };
    }
};

// The film-strip frame for a slider position 0..1: nearest of 128, halves away from zero.
int getKnobFrameIndex (float position);

KnobGeometry computeKnobGeometry (juce::Rectangle<float> box, float position,
                                  float rotaryStart, float rotaryEnd,
                                  bool ledRing, bool hover, bool enabled);
