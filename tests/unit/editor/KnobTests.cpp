/*
 * Tests the knob drawing pieces: how a position picks a frame; computeKnobGeometry's sizes, arc
 * and dimming decisions; how KnobFilmStrip cuts frames and falls back when decoding fails; the
 * compiled strip images; and whether slider properties reach BrelkLookAndFeel's drawing.
 * paintOnBlack draws a knob onto a 72 px black canvas so that single pixels can be checked.
 */
#include <gtest/gtest.h>

#include "editor/look/BrelkLookAndFeel.h"
#include "editor/look/KnobFilmStrip.h"
#include "editor/look/KnobGeometry.h"
#include "editor/look/KnobPainter.h"

namespace
{
    constexpr float start = 1.2f * juce::MathConstants<float>::pi;
    constexpr float end = 2.8f * juce::MathConstants<float>::pi;
    const juce::Rectangle<float> box72 { 0.0f, 0.0f, 72.0f, 72.0f };

    juce::Image solidImage (juce::Colour colour, int size = 60)
    {
        juce::Image image (juce::Image::ARGB, size, size, false, juce::SoftwareImageType());
        image.clear (image.getBounds(), colour);
        return image;
    }

    juce::Image paintOnBlack (const KnobGeometry& knob, const juce::Image& frame)
    {
        juce::Image canvas (juce::Image::RGB, 72, 72, true, juce::SoftwareImageType());
        juce::Graphics g (canvas);
        g.fillAll (juce::Colours::black);
        paintKnob (g, knob, start, end, juce::Colour (0xff3fa9f5), frame);
        return canvas;
    }
}

TEST (Knob, PositionPicksTheNearestFrame)
{
    // A position picks the nearest of 128 frames: 0.5 × 127 = 63.5 gives 64, and 0.25 × 127 =
    // 31.75 gives 32. Positions outside 0..1 clamp to the first or last frame.
    const std::pair<float, int> cases[] = { { 0.0f, 0 }, { 0.5f, 64 }, { 1.0f, 127 },
                                            { -0.2f, 0 }, { 1.3f, 127 }, { 0.25f, 32 } };
    for (const auto& [position, frame] : cases)
        EXPECT_EQ (getKnobFrameIndex (position), frame) << position;
}

TEST (Knob, RingDecidesSizeAndStrip)
{
    struct Case { bool ledRing; float knobRadius; bool large; };
    // In the 72 px box, radius stays 32 and ringRadius 30 either way. With an LED ring the knob
    // shrinks to 28.8 and uses the small strip; without one it is 30.08 and uses the large strip.
    const Case cases[] = { { true, 28.8f, false }, { false, 30.08f, true } };

    for (const auto& c : cases)
    {
        const auto knob = computeKnobGeometry (box72, 0.3f, start, end, c.ledRing, false, true);
        EXPECT_FLOAT_EQ (knob.radius, 32.0f);
        EXPECT_NEAR (knob.knobRadius, c.knobRadius, 1.0e-4f);
        EXPECT_FLOAT_EQ (knob.ringRadius, 30.0f);
        EXPECT_EQ (knob.largeStrip, c.large);
        EXPECT_EQ (knob.centre, juce::Point<float> (36.0f, 36.0f));
    }
}

TEST (Knob, WithoutRingNoArcNearTheCentre)
{
    struct Case { float position; bool enabled; bool arc; };
    // With no ring, positions within 0.01 of the middle draw no centre arc, 0.52 does, and a
    // disabled knob at full travel draws none.
    const Case cases[] = { { 0.5f, true, false }, { 0.51f, true, false }, { 0.49f, true, false },
                           { 0.52f, true, true }, { 0.0f, true, true }, { 1.0f, false, false } };

    for (const auto& c : cases)
    {
        const auto knob = computeKnobGeometry (box72, c.position, start, end, false, false, c.enabled);
        EXPECT_EQ (knob.drawsCentreArc, c.arc) << c.position;
        EXPECT_FLOAT_EQ (knob.centreAngle, 2.0f * juce::MathConstants<float>::pi);
    }
}

TEST (Knob, DisabledIsDimmedAndIgnoresHover)
{
    const auto knob = computeKnobGeometry (box72, 0.8f, start, end, true, true, false);
    EXPECT_FLOAT_EQ (knob.imageOpacity, 0.45f);
    EXPECT_FALSE (knob.drawsHoverRings);
    EXPECT_FALSE (knob.drawsLedEllipse);
    EXPECT_FLOAT_EQ (knob.valueAlpha, 0.3f);
    EXPECT_FLOAT_EQ (knob.valueCoreAlpha, 0.3f);
    EXPECT_NEAR (knob.glowAlpha, (0.3f + 0.5f + 0.2f) * 0.25f * 0.05f, 1.0e-6f);

    const auto enabled = computeKnobGeometry (box72, 0.8f, start, end, true, true, true);
    EXPECT_FLOAT_EQ (enabled.imageOpacity, 1.0f);
    EXPECT_TRUE (enabled.drawsHoverRings);
    EXPECT_TRUE (enabled.drawsLedEllipse);

    // Drawn: a white frame at 45 % over black.
    const auto pixel = paintOnBlack (knob, solidImage (juce::Colours::white)).getPixelAt (36, 36);
    // A white frame at 45 % opacity over black gives a red level of about 0.45 × 255 ≈ 115.
    EXPECT_NEAR (pixel.getRed(), 0.45 * 255, 2.0);
}

TEST (Knob, UndecodableStripGivesTheFallbackCircleAndIsDecodedOnce)
{
    // Nine bytes of text cannot be decoded, so the loader yields an invalid image.
    KnobFilmStrip broken ([] { return juce::ImageFileFormat::loadFrom ("not a png", 9); });

    EXPECT_FALSE (broken.getFrame (10).isValid());
    EXPECT_FALSE (broken.getFrame (11).isValid());
    // The failed decode is not retried: two lookups, one decode.
    EXPECT_EQ (broken.getDecodeCount(), 1);

    const auto knob = computeKnobGeometry (box72, 0.5f, start, end, false, true, true);
    const auto canvas = paintOnBlack (knob, broken.getFrame (knob.frameIndex));
    // The fallback circle's colour fills the centre pixel.
    EXPECT_EQ (canvas.getPixelAt (36, 36), juce::Colour (0xff20242b));
    // No hover ring outside the circle.
    EXPECT_EQ (canvas.getPixelAt (36, 36 - (int) knob.knobRadius - 5), juce::Colours::black);
}

TEST (Knob, FramesAreCutFromTheStripByItsOwnHeight)
{
    // A strip of 128 frames of 4 x 4, frame i filled with grey level i.
    KnobFilmStrip strip ([]
    {
        // Frame i is filled with grey level i / 255, so its red channel reads back as i.
        juce::Image image (juce::Image::ARGB, 4, 4 * KnobFilmStrip::knobFrames, true, juce::SoftwareImageType());
        for (int i = 0; i < KnobFilmStrip::knobFrames; ++i)
            image.clear ({ 0, 4 * i, 4, 4 }, juce::Colour::greyLevel ((float) i / 255.0f));
        return image;
    });

    for (const int index : { 0, 64, 127 })
    {
        const auto& frame = strip.getFrame (index);
        ASSERT_EQ (frame.getBounds(), juce::Rectangle<int> (0, 0, 4, 4));
        EXPECT_EQ (frame.getPixelAt (2, 2).getRed(), index);
    }

    // An index past the end clamps to frame 127 and returns that same object.
    EXPECT_EQ (&strip.getFrame (200), &strip.getFrame (127));
    EXPECT_EQ (strip.getDecodeCount(), 1);
}

TEST (Knob, CompiledStripsHold128SquareFrames)
{
    for (const bool large : { true, false })
    {
        const auto& strip = large ? getKnobLargeImage() : getKnobSmallImage();
        ASSERT_TRUE (strip.isValid());
        // Each compiled strip holds 128 square frames stacked vertically: 300 px wide for the
        // large strip, 180 px for the small.
        EXPECT_EQ (strip.getHeight(), strip.getWidth() * 128);
        EXPECT_EQ (getKnobFrame (large, 5).getWidth(), large ? 300 : 180);
    }
}

TEST (Knob, SliderPropertiesReachTheDrawing)
{
    BrelkLookAndFeel lookAndFeel;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lookAndFeel);
    slider.setRange (0.0, 1.0);
    slider.setValue (1.0);
    slider.setBounds (0, 0, 72, 72);

    // The pixel at (6, 30) lies on the ring at full travel, so it changes once the ring property
    // is set.
    auto ringPixel = [&slider]
    {
        // The ring at Q = 30 on the left, just above the centre: on the value arc at full travel.
        return slider.createComponentSnapshot (slider.getLocalBounds(), true, 1.0f).getPixelAt (6, 30);
    };

    const auto withoutRing = ringPixel();
    slider.getProperties().set ("ledRing", true);
    // Once the ring is on, this green band colour must dominate the sampled pixel's red by more
    // than 0x40.
    slider.getProperties().set ("bandColour", (int) 0xff00ff00);
    const auto withRing = ringPixel();

    EXPECT_GT (withRing.getGreen(), withRing.getRed() + 0x40);
    EXPECT_NE (withRing, withoutRing);
    // Detaches the look-and-feel before the test's locals are destroyed.
    slider.setLookAndFeel (nullptr);
}
