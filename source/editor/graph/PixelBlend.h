#pragma once

#include <cstdint>

namespace PixelBlend
{
    // juce::PixelARGB::blend (src, extraAlpha) on premultiplied native ARGB, and
    // blend (src) for a level of 255: the renderer's own rounding.
    inline uint32_t blendOnto (uint32_t d, uint32_t s, uint32_t extraAlpha) noexcept
    {
        auto rb = s & 0x00ff00ffu, ag = (s >> 8) & 0x00ff00ffu;

        if (extraAlpha < 255)
        {
            rb = ((rb * extraAlpha) >> 8) & 0x00ff00ffu;
            ag = ((ag * extraAlpha) >> 8) & 0x00ff00ffu;
        }

        const auto a = 0x100u - (ag >> 16);
        rb += (((d & 0x00ff00ffu) * a) >> 8) & 0x00ff00ffu;
        ag += ((((d >> 8) & 0x00ff00ffu) * a) >> 8) & 0x00ff00ffu;
        const auto clamp = [] (uint32_t x) { return (x | (0x01000100u - ((x >> 8) & 0x00ff00ffu))) & 0x00ff00ffu; };
        return clamp (rb) | (clamp (ag) << 8);
    }
}
