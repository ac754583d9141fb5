/*
 * Copies and source-over blends of premultiplied ARGB rows, done outside the renderer. copyArea
 * and blendArea clip the requested source area against both images, then hand each row to memcpy
 * or blendRow. blendRow picks its width from CpuPath::active(). The AVX-512 routine does the whole
 * row under lane masks. AVX2 does groups of eight, SSE2 groups of four from where that stopped,
 * and a scalar loop finishes the tail. Each vector path leaves all-clear groups untouched and
 * stores all-opaque groups as they are before doing the full blend.
 */
#include "FrameCompositor.h"
#include "PixelBlend.h"
#include "platform/CpuPath.h"

#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #include <immintrin.h>
 // Only x86-64 GCC or Clang builds compile the AVX2 and AVX-512 routines, through target
 // attributes, next to the baseline code; which one runs is chosen at run time.
 #define BRELK_FRAME_AVX2 1
#endif

namespace
{
    // The overlap of `from` (in src) placed at `to` with dst's bounds, as a source area and its destination.
    bool clip (const juce::Image::BitmapData& dst, juce::Point<int>& to,
               const juce::Image::BitmapData& src, juce::Rectangle<int>& from) noexcept
    {
        // Example: src 100x50 with from (90,0,20,10) gives (90,0,10,10); with to (-3,5) into a
        // 200x200 dst, placed is (0,5,7,10), so from becomes (93,0,7,10) and to (0,5), dropping
        // the three columns left of dst.
        from = from.getIntersection ({ src.width, src.height });
        auto placed = juce::Rectangle<int> (to.x, to.y, from.getWidth(), from.getHeight()).getIntersection ({ dst.width, dst.height });
        from = { from.getX() + placed.getX() - to.x, from.getY() + placed.getY() - to.y, placed.getWidth(), placed.getHeight() };
        to = placed.getPosition();
        // False on an empty overlap or when either image is not 4 bytes per pixel; the callers
        // then do nothing, and the uint32_t row pointers below rely on this.
        return ! placed.isEmpty() && src.pixelStride == 4 && dst.pixelStride == 4;
    }

    template <typename Row>
    void forEachRow (const juce::Image::BitmapData& dst, juce::Point<int> to,
                     const juce::Image::BitmapData& src, juce::Rectangle<int> from, Row&& row) noexcept
    {
        // to and from are copies, so clipping them here changes nothing for the caller.
        if (! clip (dst, to, src, from))
            return;

        for (int y = 0; y < from.getHeight(); ++y)
            row (reinterpret_cast<uint32_t*> (dst.getPixelPointer (to.x, to.y + y)),
                 reinterpret_cast<const uint32_t*> (src.getPixelPointer (from.getX(), from.getY() + y)), from.getWidth());
    }
}

#if BRELK_FRAME_AVX2
namespace
{
    // Eight pixels at a time on the AVX2 path (CpuPath); returns how many pixels it did. The same steps as the SSE2 loop below.
    __attribute__ ((target ("avx2"))) int blendEightAtATime (uint32_t* dst, const uint32_t* src, int count) noexcept
    {
        const auto zero = _mm256_setzero_si256();
        const auto k256 = _mm256_set1_epi16 (256);
        const auto opaque = _mm256_set1_epi32 ((int) 0xff000000u);
        int i = 0;

        // Any remainder of fewer than eight pixels is left for the SSE2 and scalar loops, through
        // the returned index.
        for (; i + 8 <= count; i += 8)
        {
            const auto s = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (src + i));

            // A mask of -1 means all eight pixels are zero: fully clear, so dst keeps its pixels.
            if (_mm256_movemask_epi8 (_mm256_cmpeq_epi32 (s, zero)) == -1)
                continue;

            auto* out = reinterpret_cast<__m256i*> (dst + i);

            // Every alpha byte is 0xff: the source replaces dst unchanged.
            if (_mm256_movemask_epi8 (_mm256_cmpeq_epi32 (_mm256_and_si256 (s, opaque), opaque)) == -1)
            {
                _mm256_storeu_si256 (out, s);
                continue;
            }

            const auto d = _mm256_loadu_si256 (out);
            // Alpha goes into both 16-bit halves of each pixel, and unpacking the 32-bit lanes
            // with themselves repeats it across that pixel's four widened channels. Alpha 0x80
            // gives 256 - 128 = 128 per channel.
            auto a = _mm256_srli_epi32 (s, 24);
            a = _mm256_or_si256 (a, _mm256_slli_epi32 (a, 16));
            const auto aLow = _mm256_sub_epi16 (k256, _mm256_unpacklo_epi32 (a, a));
            const auto aHigh = _mm256_sub_epi16 (k256, _mm256_unpackhi_epi32 (a, a));
            // Each dst channel widened to 16 bits, times (256 - alpha), then shifted down 8. At
            // most 255 * 256 = 65280, which fits the unsigned 16-bit lane. Example: d = 200, alpha
            // 128 gives 100.
            const auto dLow = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpacklo_epi8 (d, zero), aLow), 8);
            const auto dHigh = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpackhi_epi8 (d, zero), aHigh), 8);
            const auto low = _mm256_add_epi16 (_mm256_unpacklo_epi8 (s, zero), dLow);
            const auto high = _mm256_add_epi16 (_mm256_unpackhi_epi8 (s, zero), dHigh);
            // packus saturates each sum at 255. It packs within 128-bit halves, as the unpacks
            // split them, so pixel order comes back as it was.
            _mm256_storeu_si256 (out, _mm256_packus_epi16 (low, high));
        }

        return i;
    }

    // Sixteen pixels at a time on the AVX-512 path (it includes AVX-512BW), the last few under a
    // mask (lanes outside it are neither read nor written): does the whole row.
    __attribute__ ((target ("avx512f,avx512bw"))) void blendSixteenAtATime (uint32_t* dst, const uint32_t* src, int count) noexcept
    {
        const auto zero = _mm512_setzero_si512();
        const auto k256 = _mm512_set1_epi16 (256);
        const auto opaque = _mm512_set1_epi32 ((int) 0xff000000u);

        for (int i = 0; i < count; i += 16)
        {
            const auto whole = count - i >= 16;
            // For a partial group the mask keeps the pixels left: five gives 0x1f. Masked loads
            // read zero outside it.
            const auto lanes = whole ? (__mmask16) 0xffff : (__mmask16) ((1u << (count - i)) - 1u);
            const auto s = whole ? _mm512_loadu_si512 (src + i) : _mm512_maskz_loadu_epi32 (lanes, src + i);

            // Lanes that are clear leave the frame as it is; opaque ones replace it.
            const auto visible = _mm512_test_epi32_mask (s, s);

            if (visible == 0)
                continue;

            // Opaque is tested only among visible lanes, so full == visible means nothing needs
            // blending.
            const auto full = _mm512_mask_cmpeq_epi32_mask (visible, _mm512_and_si512 (s, opaque), opaque);
            auto result = s;

            if (full != visible)
            {
                const auto d = whole ? _mm512_loadu_si512 (dst + i) : _mm512_maskz_loadu_epi32 (lanes, dst + i);
                auto a = _mm512_srli_epi32 (s, 24);
                a = _mm512_or_si512 (a, _mm512_slli_epi32 (a, 16));
                const auto aLow = _mm512_sub_epi16 (k256, _mm512_unpacklo_epi32 (a, a));
                const auto aHigh = _mm512_sub_epi16 (k256, _mm512_unpackhi_epi32 (a, a));
                const auto dLow = _mm512_srli_epi16 (_mm512_mullo_epi16 (_mm512_unpacklo_epi8 (d, zero), aLow), 8);
                const auto dHigh = _mm512_srli_epi16 (_mm512_mullo_epi16 (_mm512_unpackhi_epi8 (d, zero), aHigh), 8);
                const auto low = _mm512_add_epi16 (_mm512_unpacklo_epi8 (s, zero), dLow);
                const auto high = _mm512_add_epi16 (_mm512_unpackhi_epi8 (s, zero), dHigh);
                result = _mm512_packus_epi16 (low, high);
            }

            // A masked store writes only the visible lanes, leaving clear pixels and anything past
            // the row untouched.
            if (whole && visible == 0xffff)
                _mm512_storeu_si512 (dst + i, result);
            else
                _mm512_mask_storeu_epi32 (dst + i, visible, result);
        }
    }
}
#endif

void FrameCompositor::blendRow (uint32_t* dst, const uint32_t* src, int count) noexcept
{
    int i = 0;

   #if BRELK_FRAME_AVX2
    const auto path = CpuPath::active();

    if (path == CpuPath::Path::avx512)
    {
        blendSixteenAtATime (dst, src, count);
        return;
    }

    if (path == CpuPath::Path::avx2)
        i = blendEightAtATime (dst, src, count);
   #endif

   #if defined(__SSE2__)
    const auto zero = _mm_setzero_si128();
    const auto k256 = _mm_set1_epi16 (256);
    const auto opaque = _mm_set1_epi32 ((int) 0xff000000u);

    // Carries on from the index the AVX2 loop reached (zero otherwise).
    for (; i + 4 <= count; i += 4)
    {
        const auto s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + i));
        const auto alpha = _mm_and_si128 (s, opaque);

        // Four clear pixels leave the frame as it is; four opaque ones replace it.
        const auto clear = _mm_movemask_epi8 (_mm_cmpeq_epi32 (s, zero));
        // 0xffff: all sixteen bytes zero, so all four pixels are clear.
        if (clear == 0xffff)
            continue;

        auto* out = reinterpret_cast<__m128i*> (dst + i);

        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (alpha, opaque)) == 0xffff)
        {
            _mm_storeu_si128 (out, s);
            continue;
        }

        const auto d = _mm_loadu_si128 (out);
        // 256 - alpha in each 16-bit lane of its pixel.
        auto a = _mm_srli_epi32 (s, 24);
        a = _mm_or_si128 (a, _mm_slli_epi32 (a, 16));
        const auto aLow = _mm_sub_epi16 (k256, _mm_unpacklo_epi32 (a, a));
        const auto aHigh = _mm_sub_epi16 (k256, _mm_unpackhi_epi32 (a, a));

        const auto dLow = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (d, zero), aLow), 8);
        const auto dHigh = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (d, zero), aHigh), 8);
        const auto low = _mm_add_epi16 (_mm_unpacklo_epi8 (s, zero), dLow);
        const auto high = _mm_add_epi16 (_mm_unpackhi_epi8 (s, zero), dHigh);
        _mm_storeu_si128 (out, _mm_packus_epi16 (low, high));
    }
   #endif

    // The same three cases per pixel for whatever the vector loops left. A value of at least
    // 0xff000000 has alpha 255.
    for (; i < count; ++i)
    {
        const auto s = src[i];

        if (s >= 0xff000000u)
            dst[i] = s;
        else if (s != 0)
            dst[i] = PixelBlend::blendOnto (dst[i], s, 255);
    }
}

void FrameCompositor::copyArea (const juce::Image::BitmapData& dst, juce::Point<int> to,
                                const juce::Image::BitmapData& src, juce::Rectangle<int> from) noexcept
{
    // A plain copy: clear source pixels overwrite dst too, unlike blendArea.
    forEachRow (dst, to, src, from, [] (uint32_t* d, const uint32_t* s, int n) { std::memcpy (d, s, (size_t) n * sizeof (uint32_t)); });
}

void FrameCompositor::blendArea (const juce::Image::BitmapData& dst, juce::Point<int> to,
                                 const juce::Image::BitmapData& src, juce::Rectangle<int> from) noexcept
{
    forEachRow (dst, to, src, from, [] (uint32_t* d, const uint32_t* s, int n) { blendRow (d, s, n); });
}
