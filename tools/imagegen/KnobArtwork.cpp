#include "Artwork.h"

namespace
{
    constexpr float rotaryStart = 1.2f * juce::MathConstants<float>::pi;
    constexpr float rotaryEnd = 2.8f * juce::MathConstants<float>::pi;

    // Few edges and flat fills: every anti-aliased edge costs bytes in all 128 frames.
    void drawKnob (juce::Graphics& g, juce::Rectangle<float> frame, float angle)
    {
        const auto centre = frame.getCentre();
        const auto radius = frame.getWidth() * 0.5f - 0.5f;
        auto disc = [&centre] (float r) { return juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre); };

        // The rim is pure black so that its anti-aliased edge stores the same colour at
        // every alpha; a grey edge would come out of un-premultiplying as noise.
        g.setColour (juce::Colours::black);
        g.fillEllipse (disc (radius));

        g.setColour (juce::Colour (0xff30343b));
        g.fillEllipse (disc (radius * 0.92f));

        auto pointAt = [&centre, angle] (float r)
        {
            return centre.getPointOnCircumference (r, angle);
        };

        juce::Path pointer;
        pointer.startNewSubPath (pointAt (radius * 0.30f));
        pointer.lineTo (pointAt (radius * 0.72f));
        g.setColour (juce::Colour (0xffeef1f5));
        g.strokePath (pointer, juce::PathStrokeType (radius * 0.075f, juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::rounded));
    }
}

juce::Image drawKnobStrip (int frameSize, int numFrames)
{
    juce::Image image (juce::Image::ARGB, frameSize, frameSize * numFrames, true, juce::SoftwareImageType());
    juce::Graphics g (image);

    for (int frame = 0; frame < numFrames; ++frame)
    {
        const auto proportion = numFrames > 1 ? (float) frame / (float) (numFrames - 1) : 0.0f;
        const auto angle = rotaryStart + proportion * (rotaryEnd - rotaryStart);
        const juce::Rectangle<float> area (0.0f, (float) (frame * frameSize), (float) frameSize, (float) frameSize);

        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (area.toNearestInt());
        drawKnob (g, area, angle);
    }

    return image;
}
