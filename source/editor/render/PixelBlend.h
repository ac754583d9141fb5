#pragma once

#include <cstdint>

namespace PixelBlend
{
    // A premultiplied colour taken at a coverage level (0..255), as the renderer's
    // blend with an extra alpha takes it; a level of 255 leaves it whole.
    inline uint32_t atLevel (uint32_t colour, uint32_t level) noexcept
    {
        if (level >= 255)
            return colour;

        const auto rb = (((colour & 0x00ff00ffu) * level) >> 8) & 0x00ff00ffu;
        const auto ag = ((((colour >> 8) & 0x00ff00ffu) * level) >> 8) & 0x00ff00ffu;
        return rb | (ag << 8);
    }

    // juce::PixelARGB::blend (src, extraAlpha) on premultiplied native ARGB, and
    // blend (src) for a level of 255: the renderer's own rounding.
    inline uint32_t blendOnto (uint32_t d, uint32_t s, uint32_t extraAlpha) noexcept
    {
        s = atLevel (s, extraAlpha);
        auto rb = s & 0x00ff00ffu, ag = (s >> 8) & 0x00ff00ffu;
        const auto a = 0x100u - (ag >> 16);
        rb += (((d & 0x00ff00ffu) * a) >> 8) & 0x00ff00ffu;
        ag += ((((d >> 8) & 0x00ff00ffu) * a) >> 8) & 0x00ff00ffu;
        const auto clamp = [] (uint32_t x) { return (x | (0x01000100u - ((x >> 8) & 0x00ff00ffu))) & 0x00ff00ffu; };
        return clamp (rb) | (clamp (ag) << 8);
    }
}
