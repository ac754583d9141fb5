#include <gtest/gtest.h>

#include "editor/render/FrameCompositor.h"

#include "CpuPathTestSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

// The frame's own blend must give the renderer's pixels: each case is blended by
// FrameCompositor and drawn by the renderer (an ARGB image over an ARGB image).
namespace
{
    juce::Image imageOf (const std::vector<uint32_t>& pixels)
    {
        juce::Image image (juce::Image::ARGB, (int) pixels.size(), 1, true, juce::SoftwareImageType());
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

        for (size_t i = 0; i < pixels.size(); ++i)
            reinterpret_cast<uint32_t*> (data.getLinePointer (0))[i] = pixels[i];

        return image;
    }

    std::vector<uint32_t> pixelsOf (const juce::Image& image)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        const auto* line = reinterpret_cast<const uint32_t*> (data.getLinePointer (0));
        return { line, line + image.getWidth() };
    }

    // Premultiplied: no channel above alpha.
    uint32_t premultiplied (uint32_t seed)
    {
        const auto a = seed >> 24;
        const auto channel = [&] (int shift) { return a == 0 ? 0u : ((seed >> shift) & 0xff) % (a + 1); };
        return (a << 24) | (channel (16) << 16) | (channel (8) << 8) | channel (0);
    }
}

TEST (FrameCompositor, BlendsAsTheRendererDrawsAnImage)
{
    struct Case { const char* name; uint32_t src, dst; };
    const Case cases[] = {
        { "clear over opaque", 0x00000000, 0xff336699 },
        { "opaque over opaque", 0xff102030, 0xffa0b0c0 },
        { "half over opaque", 0x80402010, 0xff808080 },
        { "faint over opaque", 0x01010000, 0xffffffff },
        { "almost opaque", 0xfefefefe, 0xffffffff },
        { "over clear", 0x40201008, 0x00000000 },
        { "over translucent", 0x80400000, 0x80008000 },
    };

    // Runs of 1 to 11 of each case: the four-pixel steps, their tails and mixed groups.
    for (int length = 1; length <= 11; ++length)
    {
        for (const auto& c : cases)
        {
            std::vector<uint32_t> src ((size_t) length, c.src), dst ((size_t) length, c.dst);
            auto expected = imageOf (dst);
            {
                juce::Graphics g (expected);
                g.drawImageAt (imageOf (src), 0, 0);
            }

            FrameCompositor::blendRow (dst.data(), src.data(), length);
            EXPECT_EQ (dst, pixelsOf (expected)) << c.name << ", " << length << " pixels";
        }
    }

    // Mixed pixels, every alpha.
    juce::Random random (3);
    std::vector<uint32_t> src (1031), dst (1031);
    for (size_t i = 0; i < src.size(); ++i)
    {
        src[i] = i % 7 == 0 ? 0u : premultiplied ((uint32_t) random.nextInt());
        src[i] = i % 11 == 0 ? (src[i] | 0xff000000u) : src[i];
        dst[i] = premultiplied ((uint32_t) random.nextInt());
    }

    auto expected = imageOf (dst);
    {
        juce::Graphics g (expected);
        g.drawImageAt (imageOf (src), 0, 0);
    }

    FrameCompositor::blendRow (dst.data(), src.data(), (int) dst.size());
    EXPECT_EQ (dst, pixelsOf (expected));
}

TEST (FrameCompositor, AreasAreClippedToTheDestination)
{
    struct Case { juce::Point<int> to; juce::Rectangle<int> from; int changed; };
    const Case cases[] = {
        { { 0, 0 }, { 0, 0, 4, 4 }, 16 },
        { { 2, 2 }, { 0, 0, 4, 4 }, 4 },      // past the right and bottom edges
        { { -3, 0 }, { 0, 0, 4, 4 }, 4 },     // past the left edge
        { { 0, 0 }, { 2, 3, 8, 8 }, 2 },      // past the source's own edges
        { { 5, 0 }, { 0, 0, 4, 4 }, 0 },      // outside
    };

    for (const auto& c : cases)
    {
        juce::Image dst (juce::Image::ARGB, 4, 4, true, juce::SoftwareImageType());
        juce::Image src (juce::Image::ARGB, 4, 4, false, juce::SoftwareImageType());
        src.clear (src.getBounds(), juce::Colours::white);
        {
            const juce::Image::BitmapData d (dst, juce::Image::BitmapData::readWrite), s (src, juce::Image::BitmapData::readOnly);
            FrameCompositor::copyArea (d, c.to, s, c.from);
        }

        int changed = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                changed += dst.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;

        EXPECT_EQ (changed, c.changed) << c.to.toString() << " " << c.from.toString();
    }
}

// Every instruction-set path blends as the portable one, bit for bit (the same integer
// steps): rows of every length up to 40, so that each path's steps and its tail (the
// last few pixels, or AVX-512's masked lanes) meet every kind of pixel.
TEST (FrameCompositor, EveryPathBlendsAsThePortablePath)
{
    juce::Random random (29);
    std::vector<uint32_t> src (40), dst (40);

    for (int length = 1; length <= (int) src.size(); ++length)
    {
        for (size_t i = 0; i < src.size(); ++i)
        {
            const auto kind = random.nextInt (4);   // clear, opaque or translucent
            src[i] = kind == 0 ? 0u : premultiplied ((uint32_t) random.nextInt()) | (kind == 1 ? 0xff000000u : 0u);
            dst[i] = premultiplied ((uint32_t) random.nextInt());
        }

        std::vector<std::vector<uint32_t>> blended;

        for (const auto path : CpuPathTestSupport::availablePaths())
        {
            const CpuPathTestSupport::ScopedCeiling ceiling (path);
            auto out = dst;
            FrameCompositor::blendRow (out.data(), src.data(), length);
            blended.push_back (out);
            EXPECT_EQ (blended.back(), blended.front()) << CpuPath::name (path) << ", " << length << " pixels";
        }
    }
}
