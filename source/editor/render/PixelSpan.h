/*
 * Blends a premultiplied colour onto 32-bit pixels with the arithmetic of PixelBlend::blendOnto.
 * Each channel is widened to 16 bits, the destination is scaled by 256 minus the source alpha and
 * shifted down by 8, and the source is added before saturating back to bytes. With SSE2 four
 * pixels share a register; remaining pixels, and builds without SSE2, use blendOnto.
 */
#pragma once

#include "PixelBlend.h"

#include <cstdint>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace PixelBlend
{
   #if defined(__SSE2__)
    // A colour's four channels as 16-bit lanes, for blendPixel.
    inline __m128i unpackColour (uint32_t colour) noexcept
    {
        return _mm_unpacklo_epi8 (_mm_cvtsi32_si128 ((int) colour), _mm_setzero_si128());
    }

    // blendOnto (*pixel, colour, level) on the vector unit: the same arithmetic, lane by lane.
    inline void blendPixel (uint32_t* pixel, __m128i colour, uint32_t level) noexcept
    {
        const auto zero = _mm_setzero_si128();
        // (channel * level) >> 8 per lane, matching atLevel's rounding.
        const auto source = level >= 255 ? colour : _mm_srli_epi16 (_mm_mullo_epi16 (colour, _mm_set1_epi16 ((short) level)), 8);
        // Lane 3 holds alpha; it is spread to the four low lanes to give 256 - alpha.
        const auto inverse = _mm_sub_epi16 (_mm_set1_epi16 (256), _mm_shufflelo_epi16 (source, _MM_SHUFFLE (3, 3, 3, 3)));
        const auto d = _mm_unpacklo_epi8 (_mm_cvtsi32_si128 ((int) *pixel), zero);
        // The pack saturates each lane to a byte, as blendOnto's clamp does.
        const auto sum = _mm_add_epi16 (source, _mm_srli_epi16 (_mm_mullo_epi16 (d, inverse), 8));
        *pixel = (uint32_t) _mm_cvtsi128_si32 (_mm_packus_epi16 (sum, zero));
    }
   #endif

    // blendOnto (pixel, colour, 255) for the pixels [begin, end) of one row, four at a time.
    inline void blendSpan (uint32_t* line, int begin, int end, uint32_t colour) noexcept
    {
        // A zero colour leaves every pixel unchanged, because the destination is scaled by 256 /
        // 256.
        if (colour == 0)
            return;

        int px = begin;

       #if defined(__SSE2__)
        const auto zero = _mm_setzero_si128();
        const auto source = _mm_unpacklo_epi8 (_mm_set1_epi32 ((int) colour), zero);
        const auto inverse = _mm_set1_epi16 ((short) (256 - (colour >> 24)));

        // Only whole groups of four go through the vector unit: for [0, 10) that is 8 pixels here
        // and 2 in the loop below.
        for (; px + 4 <= end; px += 4)
        {
            auto* out = reinterpret_cast<__m128i*> (line + px);
            const auto d = _mm_loadu_si128 (out);
            const auto low = _mm_add_epi16 (source, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (d, zero), inverse), 8));
            const auto high = _mm_add_epi16 (source, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (d, zero), inverse), 8));
            _mm_storeu_si128 (out, _mm_packus_epi16 (low, high));
        }
       #endif

        for (; px < end; ++px)
            line[px] = blendOnto (line[px], colour, 255);
    }
}
