#include "Artwork.h"

namespace
{
    constexpr float rotaryStart = 1.2f * juce::MathConstants<float>::pi;
    constexpr float rotaryEnd = 2.8f * juce::MathConstants<float>::pi;

    // Proportions of the frame's half width. The body stops short of the frame's edge:
    // the editor draws an LED ellipse just inside the frame and hover rings around it.
    constexpr float shadowRadius = 0.97f;
    constexpr float bezelRadius = 0.86f;
    constexpr float grooveRadius = 0.77f;
    constexpr float bodyRadius = 0.73f;

    juce::Rectangle<float> disc (juce::Point<float> centre, float radius)
    {
        return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
    }

    juce::ColourGradient radial (juce::Colour inner, juce::Point<float> at, juce::Colour outer, float radius)
    {
        return juce::ColourGradient (inner, at, outer, at.translated (radius, 0.0f), true);
    }

    // Everything that does not turn with the pointer: shadow, bezel, body and the light
    // falling on them from above.
    void drawBody (juce::Graphics& g, juce::Point<float> centre, float half)
    {
        // A soft shadow under the knob, a little below it.
        const auto shadowCentre = centre.translated (0.0f, half * 0.03f);
        auto shadow = radial (juce::Colours::black.withAlpha (0.75f), shadowCentre,
                              juce::Colours::black.withAlpha (0.0f), half * shadowRadius);
        shadow.addColour (bezelRadius / shadowRadius, juce::Colours::black.withAlpha (0.6f));
        g.setGradientFill (shadow);
        g.fillEllipse (disc (shadowCentre, half * shadowRadius));

        // Bevelled bezel: lit from above, warm grey falling to near black.
        const auto bezel = disc (centre, half * bezelRadius);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffa48f69), centre.x, bezel.getY(),
                                                 juce::Colour (0xff120f0b), centre.x, bezel.getBottom(), false));
        g.fillEllipse (bezel);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawEllipse (bezel.reduced (half * 0.005f), juce::jmax (1.0f, half * 0.012f));

        // The groove between bezel and body, lit from below: the body sits in a recess.
        const auto groove = disc (centre, half * grooveRadius);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff08070a), centre.x, groove.getY(),
                                                 juce::Colour (0xff4a4136), centre.x, groove.getBottom(), false));
        g.fillEllipse (groove);

        // Machined body: radial shading from a light point up and to the left.
        const auto body = disc (centre, half * bodyRadius);
        const auto lightPoint = centre.translated (-half * 0.22f, -half * 0.30f);
        auto shading = radial (juce::Colour (0xff4b453d), lightPoint, juce::Colour (0xff15130f), half * 0.95f);
        shading.addColour (0.55, juce::Colour (0xff2a2621));
        g.setGradientFill (shading);
        g.fillEllipse (body);

        // Fine turning marks: faint concentric rings.
        for (float r = 0.12f; r < bodyRadius - 0.02f; r += 0.045f)
        {
            g.setColour (juce::Colours::white.withAlpha (0.025f));
            g.drawEllipse (disc (centre, half * r), juce::jmax (0.6f, half * 0.006f));
        }

        // Soft highlight over the upper half.
        const auto highlight = disc (centre.translated (0.0f, -half * 0.24f), half * 0.6f)
                                   .withHeight (half * 0.7f);
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.09f), highlight.getCentreX(), highlight.getY(),
                                                 juce::Colours::white.withAlpha (0.0f), highlight.getCentreX(), highlight.getBottom(),
                                                 false));
        g.fillEllipse (highlight);

        // A thin bright lip on the body's upper edge.
        juce::Path lip;
        lip.addCentredArc (centre.x, centre.y, half * bodyRadius, half * bodyRadius, 0.0f,
                           -0.38f * juce::MathConstants<float>::pi, 0.38f * juce::MathConstants<float>::pi, true);
        g.setColour (juce::Colour (0xfffff0c2).withAlpha (0.22f));
        g.strokePath (lip, juce::PathStrokeType (juce::jmax (1.0f, half * 0.012f)));
    }

    // The warm pointer with a faint shadow, from near the centre to near the body's edge.
    void drawPointer (juce::Graphics& g, juce::Point<float> centre, float half, float angle)
    {
        auto line = [&] (juce::Point<float> from, float thickness, juce::Colour colour)
        {
            juce::Path p;
            p.startNewSubPath (from.getPointOnCircumference (half * 0.30f, angle));
            p.lineTo (from.getPointOnCircumference (half * 0.66f, angle));
            g.setColour (colour);
            g.strokePath (p, juce::PathStrokeType (thickness, juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
        };

        line (centre.translated (0.0f, half * 0.02f), half * 0.085f, juce::Colours::black.withAlpha (0.55f));
        line (centre, half * 0.06f, juce::Colour (0xffffc857));
        line (centre, half * 0.022f, juce::Colour (0xfffff0c2));
    }
}

juce::Image drawKnobStrip (int frameSize, int numFrames)
{
    juce::Image image (juce::Image::ARGB, frameSize, frameSize * numFrames, true, juce::SoftwareImageType());

    // The parts that do not turn are drawn once and copied into every frame.
    juce::Image body (juce::Image::ARGB, frameSize, frameSize, true, juce::SoftwareImageType());
    {
        juce::Graphics g (body);
        const auto half = (float) frameSize * 0.5f;
        drawBody (g, { half, half }, half);
    }

    juce::Graphics g (image);

    for (int frame = 0; frame < numFrames; ++frame)
    {
        const auto proportion = numFrames > 1 ? (float) frame / (float) (numFrames - 1) : 0.0f;
        const auto angle = rotaryStart + proportion * (rotaryEnd - rotaryStart);
        const auto top = frame * frameSize;
        const auto half = (float) frameSize * 0.5f;

        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion ({ 0, top, frameSize, frameSize });
        g.drawImageAt (body, 0, top);
        drawPointer (g, { half, (float) top + half }, half, angle);
    }

    return image;
}
