/*
 * Checks the generated resource table that embeds the images and presets: its size and order, each
 * entry's identifier, lookup by name, and the pixels of the four PNG images. identifierFor derives
 * every identifier from the original file name on its own, so a change to the table's naming rule
 * shows up as a mismatch. decode turns the embedded bytes into a juce::Image for the pixel checks.
 * The tests rely on the table listing the four images first and the sixty numbered presets after
 * them.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
    // The identifier rule of the resource table, written out independently.
    juce::String identifierFor (const juce::String& fileName)
    {
        // Only the last dot splits the stem from the extension, so "a.b.png" gives stem "a.b" and
        // extension "png", and keep then drops the inner dot, giving "ab_png".
        const auto dot = fileName.lastIndexOfChar ('.');
        // Drops every character that is not a letter, digit or underscore, so "Remove-Mud" becomes
        // "RemoveMud" while "knob_small" keeps its underscore.
        auto keep = [] (const juce::String& s)
        {
            juce::String out;
            for (auto c : s)
                if (juce::CharacterFunctions::isLetterOrDigit (c) || c == '_')
                    out += c;
            return out;
        };

        auto id = keep (fileName.substring (0, dot)) + "_" + keep (fileName.substring (dot + 1));
        // A C++ identifier cannot start with a digit, so names of numbered presets get one leading
        // underscore, as in "_01VocalClarity_json".
        return juce::CharacterFunctions::isDigit (id[0]) ? "_" + id : id;
    }

    juce::Image decode (const char* data, int size)
    {
        // An undecodable buffer gives an invalid Image, which the tests catch with isValid before
        // reading any pixels.
        return juce::PNGImageFormat::loadFrom (data, (size_t) size);
    }
}

TEST (ResourceTable, HoldsTheImagesThenThePresetsInOrder)
{
    // Four images plus sixty presets; the loop below also hard-codes 64, so both must change
    // together with the table.
    ASSERT_EQ (BinaryData::namedResourceListSize, 64);

    const char* const images[] = { "brelk-logo.png", "brelk-logo-120.png", "knob_large.png", "knob_small.png" };
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ (BinaryData::originalFilenames[i], images[i]);

    for (int i = 0; i < 64; ++i)
    {
        const juce::String fileName (BinaryData::originalFilenames[i]);
        EXPECT_EQ (juce::String (BinaryData::namedResourceList[i]), identifierFor (fileName));

        if (i >= 4)
        {
            // Entry i from 4 on is preset number i - 3, padded to two digits: entry 4 must start
            // with "01-" and entry 63 with "60-".
            EXPECT_TRUE (fileName.startsWith (juce::String (i - 3).paddedLeft ('0', 2) + "-")) << fileName;
        }
    }

    EXPECT_STREQ (BinaryData::namedResourceList[4], "_01VocalClarity_json");
    EXPECT_STREQ (BinaryData::namedResourceList[63], "_60TelephoneToFullDrop_json");

    const char* const shortened[] = { "20-Remove-Mud.json", "21-Remove-Boxiness.json", "22-Remove-Harshness.json",
                                      "23-Remove-Sibilance.json", "24-Remove-Boom.json", "31-Demo-Vocal-Mix.json",
                                      "32-Demo-Drum-Bus.json", "33-Demo-Master-Polish.json",
                                      "34-Demo-Bass-Control.json", "35-Demo-Full-Mix.json" };
    for (auto* name : shortened)
    {
        // getIntValue reads the leading number, e.g. 20 from "20-Remove-Mud.json", and preset n
        // sits at index n + 3, so that name is checked at entry 23.
        const auto number = juce::String (name).getIntValue();
        EXPECT_STREQ (BinaryData::originalFilenames[number + 3], name);
    }
}

TEST (ResourceTable, LookupByNameFindsEveryEntry)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        // Starting at -1 means a lookup that never writes size fails the positive-size check.
        int size = -1;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        EXPECT_NE (data, nullptr) << BinaryData::namedResourceList[i];
        EXPECT_GT (size, 0);
    }

    int size = -1;
    const auto* large = BinaryData::getNamedResource ("knob_large_png", size);
    // The lookup must return the very pointer of the named constant, not a copy.
    ASSERT_EQ (large, BinaryData::knob_large_png);
    EXPECT_EQ (size, BinaryData::knob_large_pngSize);
    EXPECT_EQ (std::memcmp (large, "\x89PNG\r\n\x1a\n", 8), 0);
}

TEST (ResourceTable, UnknownNamesGiveNothing)
{
    // An absent name, the empty string, a null pointer, a wrong-case identifier and the original
    // file name must all miss: only the exact identifier finds an entry.
    const char* const names[] = { "knob_huge_png", "", nullptr, "KNOB_LARGE_PNG", "knob_large.png" };

    for (auto* name : names)
    {
        // A nonzero start value proves that a failed lookup writes 0 into size.
        int size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << (name != nullptr ? name : "null");
        EXPECT_EQ (size, 0);
    }
}

TEST (ResourceTable, ImagesHaveTheirSizesAndAlpha)
{
    struct Case { const char* data; int size; int width, height; };
    // Each knob image is a vertical strip of 128 square frames: 300 × 128 = 38400 and 180 × 128 =
    // 23040.
    const Case cases[] = {
        { BinaryData::brelklogo_png, BinaryData::brelklogo_pngSize, 1343, 248 },
        { BinaryData::brelklogo120_png, BinaryData::brelklogo120_pngSize, 650, 120 },
        { BinaryData::knob_large_png, BinaryData::knob_large_pngSize, 300, 38400 },
        { BinaryData::knob_small_png, BinaryData::knob_small_pngSize, 180, 23040 },
    };

    for (const auto& c : cases)
    {
        const auto image = decode (c.data, c.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        EXPECT_TRUE (image.hasAlphaChannel());
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "transparent background";

        // Colour type 6 (RGBA) at 8 bits per sample in the header.
        EXPECT_EQ ((uint8_t) c.data[24], 8);
        EXPECT_EQ ((uint8_t) c.data[25], 6);
    }

    // The logo is a silhouette: some of it fully opaque.
    const auto logo = decode (BinaryData::brelklogo_png, BinaryData::brelklogo_pngSize);
    // Only every fourth pixel in each direction is sampled, so 500 opaque samples stand for about
    // 8000 opaque pixels.
    int opaque = 0;
    for (int y = 0; y < logo.getHeight(); y += 4)
        for (int x = 0; x < logo.getWidth(); x += 4)
            opaque += logo.getPixelAt (x, y).getAlpha() == 255 ? 1 : 0;
    EXPECT_GT (opaque, 500);
}

TEST (ResourceTable, KnobPointerSweepsTheDefaultRotaryRange)
{
    struct Strip { const char* data; int size; int frame; };
    const Strip strips[] = { { BinaryData::knob_large_png, BinaryData::knob_large_pngSize, 300 },
                             { BinaryData::knob_small_png, BinaryData::knob_small_pngSize, 180 } };

    for (const auto& strip : strips)
    {
        const auto image = decode (strip.data, strip.size);
        ASSERT_EQ (image.getHeight(), strip.frame * 128);

        // Angle runs clockwise from straight up (sine for x, minus cosine for y, since y grows
        // downward); the radius is a fraction of half the frame, and the frame index shifts y down
        // to that frame's square.
        auto pixel = [&] (int frame, float angle, float radiusFraction)
        {
            const auto centre = (float) strip.frame * 0.5f;
            const auto r = centre * radiusFraction;
            return image.getPixelAt (juce::roundToInt (centre + r * std::sin (angle)),
                                     frame * strip.frame + juce::roundToInt (centre - r * std::cos (angle)));
        };

        for (int frame : { 0, 40, 64, 127 })
        {
            // Frame 0 sits at 1.2π and frame 127 at 2.8π, a sweep of 1.6π; frame 64 lands at 1.2π
            // + 1.6π · 64 / 127 ≈ 2.006π, pointing almost straight up.
            const auto angle = juce::MathConstants<float>::pi * (1.2f + 1.6f * (float) frame / 127.0f);

            // The knob is opaque out to its bezel and leaves a margin at the frame's edge
            // for the LED ring drawn around it; the corners are transparent.
            EXPECT_EQ (pixel (frame, angle + 1.0f, 0.80f).getAlpha(), 255);
            EXPECT_LT (pixel (frame, angle + 1.0f, 0.99f).getAlpha(), 128);
            EXPECT_EQ (image.getPixelAt (2, frame * strip.frame + 2).getAlpha(), 0);

            // The pointer is the bright part, along the frame's angle and not opposite it.
            EXPECT_GT (pixel (frame, angle, 0.5f).getBrightness(), 0.8f) << frame;
            EXPECT_LT (pixel (frame, angle + juce::MathConstants<float>::pi, 0.5f).getBrightness(), 0.4f) << frame;
        }
    }
}
