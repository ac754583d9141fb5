/*
 * Runs cascades of biquad sections over a block, either on interleaved stereo frames or on one
 * channel through a chosen state slot. inGroups splits the cascade into consecutive groups of at
 * most groupSize sections and passes each group's size as a compile-time constant. The groups run
 * one after another over the whole block, so each group reads the finished output of the group
 * before it. Inside a group, a skewed pipeline overlaps the sections' recurrences. Coefficients
 * are read, and filter state is read and written back, on every call.
 */
#include "SectionKernels.h"

#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 // _M_X64 is tested as well because MSVC x64 builds have SSE2 but do not define __SSE2__.
 #define BRELK_SECTION_KERNELS_SSE2 1
#endif

namespace
{
    constexpr int groupSize = 6; // sections per pipeline; six fill the SSE2 registers best

#if BRELK_SECTION_KERNELS_SSE2
    // Loads frame i (L then R) into the low half of a register with one 64-bit load; the upper
    // half is zeroed and never read.
    inline __m128 loadFrame (const float* lr, int i) noexcept
    {
        return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (lr + 2 * i)));
    }

    inline void storeFrame (float* lr, int i, __m128 v) noexcept
    {
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (lr + 2 * i), _mm_castps_si128 (v));
    }

    struct StereoSection
    {
        __m128d b0, b1, b2, a1, a2, z1, z2;

        void load (const BiquadSection& s) noexcept
        {
            b0 = _mm_set1_pd (s.b0);
            b1 = _mm_set1_pd (s.b1);
            b2 = _mm_set1_pd (s.b2);
            a1 = _mm_set1_pd (s.a1);
            a2 = _mm_set1_pd (s.a2);
            z1 = _mm_loadu_pd (s.z1);
            z2 = _mm_loadu_pd (s.z2);
        }

        void store (BiquadSection& s) const noexcept
        {
            _mm_storeu_pd (s.z1, z1);
            _mm_storeu_pd (s.z2, z2);
        }

        // One sample of both channels: float in, float out, double inside.
        inline __m128 tick (__m128 xf) noexcept
        {
            const __m128d x = _mm_cvtps_pd (xf);
            const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), z1);
            z1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), z2);
            z2 = _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y));
            return _mm_cvtpd_ps (y);
        }
    };

    // Runs one section over samples [from, to) with its state held in registers; the head and tail
    // triangles of stereoGroup use it.
    void stereoRange (BiquadSection& s, float* lr, int from, int to) noexcept
    {
        StereoSection p;
        p.load (s);

        for (int i = from; i < to; ++i)
            storeFrame (lr, i, p.tick (loadFrame (lr, i)));

        p.store (s);
    }

    // G sections as a skewed pipeline: in step t section k works on sample t - k, so
    // the G recurrences of one step are independent of each other. The triangles at
    // both ends of the block are run section by section.
    template <int G>
    void stereoGroup (BiquadSection* const* s, float* lr, int n) noexcept
    {
        // The block is too short for the pipeline to fill, so each section runs over it in turn,
        // which gives the same result.
        if (n < G)
        {
            for (int k = 0; k < G; ++k)
                stereoRange (*s[k], lr, 0, n);
            return;
        }

        // Head triangle: section k catches up to sample G - 2 - k, in section order so that each
        // reads its predecessor's output. With G = 3, section 0 runs samples 0 and 1, then section
        // 1 runs sample 0.
        for (int k = 0; k < G - 1; ++k)
            stereoRange (*s[k], lr, 0, G - 1 - k);

        StereoSection p[(size_t) G];
        __m128 x[(size_t) G];

        // State is loaded only after the head has advanced it; x[k] is sample G - 1 - k as section
        // k - 1 left it.
        for (int k = 0; k < G; ++k)
        {
            p[k].load (*s[k]);
            x[k] = loadFrame (lr, G - 1 - k);
        }

        for (int t = G - 1; t < n; ++t)
        {
            __m128 y[(size_t) G];

            for (int k = 0; k < G; ++k)
                y[k] = p[k].tick (x[k]);

            storeFrame (lr, t - (G - 1), y[G - 1]);

            for (int k = G - 1; k > 0; --k)
                x[k] = y[k - 1];

            // On the last step the read is clamped to stay inside the block; the value lands in
            // x[0], which the tail never reads.
            x[0] = loadFrame (lr, t + 1 < n ? t + 1 : t);
        }

        // State is stored before the tail triangle so that stereoRange continues from it.
        for (int k = 0; k < G; ++k)
            p[k].store (*s[k]);

        // x[k] holds section k - 1's output at sample n - k, the first sample section k has not
        // processed. Writing it back lets sections 1 to G - 1 finish samples n - k to n - 1 in
        // order.
        for (int k = 1; k < G; ++k)
            storeFrame (lr, n - k, x[k]);

        for (int k = 1; k < G; ++k)
            stereoRange (*s[k], lr, n - k, n);
    }
#else
    // Without SSE2, each section runs over the whole block, one channel at a time, rounding to
    // float between sections as the SSE2 path does.
    template <int G>
    void stereoGroup (BiquadSection* const* s, float* lr, int n) noexcept
    {
        for (int k = 0; k < G; ++k)
        {
            for (int slot = 0; slot < 2; ++slot)
            {
                double s1 = s[k]->z1[slot], s2 = s[k]->z2[slot];

                for (int i = 0; i < n; ++i)
                {
                    const double x = lr[2 * i + slot];
                    const double y = s[k]->b0 * x + s1;
                    s1 = s[k]->b1 * x - s[k]->a1 * y + s2;
                    s2 = s[k]->b2 * x - s[k]->a2 * y;
                    lr[2 * i + slot] = (float) y;
                }

                s[k]->z1[slot] = s1;
                s[k]->z2[slot] = s2;
            }
        }
    }
#endif

    struct MonoSection
    {
        double b0, b1, b2, a1, a2, z1, z2;

        MonoSection (const BiquadSection& s, int slot) noexcept
            : b0 (s.b0), b1 (s.b1), b2 (s.b2), a1 (s.a1), a2 (s.a2), z1 (s.z1[slot]), z2 (s.z2[slot])
        {
        }

        void store (BiquadSection& s, int slot) const noexcept
        {
            s.z1[slot] = z1;
            s.z2[slot] = z2;
        }

        inline float tick (float xf) noexcept
        {
            const double x = xf;
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return (float) y;
        }
    };

    void monoRange (BiquadSection& s, float* samples, int from, int to, int slot) noexcept
    {
        MonoSection m (s, slot);

        for (int i = from; i < to; ++i)
            samples[i] = m.tick (samples[i]);

        m.store (s, slot);
    }

    // The same skewed pipeline as stereoGroup, for one channel.
    static_assert (groupSize <= 6, "monoGroup sets up six sections");

    template <int G>
    void monoGroup (BiquadSection* const* s, float* samples, int n, int slot) noexcept
    {
        if (n < G)
        {
            for (int k = 0; k < G; ++k)
                monoRange (*s[k], samples, 0, n, slot);
            return;
        }

        for (int k = 0; k < G - 1; ++k)
            monoRange (*s[k], samples, 0, G - 1 - k, slot);

        // The array always has six entries so that it can be brace-initialised for any G up to
        // six; indices past G - 1 repeat section 0, and only the first G are ticked and stored.
        MonoSection p[] = { MonoSection (*s[0], slot), MonoSection (*s[G > 1 ? 1 : 0], slot),
                            MonoSection (*s[G > 2 ? 2 : 0], slot), MonoSection (*s[G > 3 ? 3 : 0], slot),
                            MonoSection (*s[G > 4 ? 4 : 0], slot), MonoSection (*s[G > 5 ? 5 : 0], slot) };
        float x[(size_t) G];

        for (int k = 0; k < G; ++k)
            x[k] = samples[G - 1 - k];

        for (int t = G - 1; t < n; ++t)
        {
            float y[(size_t) G];

            for (int k = 0; k < G; ++k)
                y[k] = p[k].tick (x[k]);

            samples[t - (G - 1)] = y[G - 1];

            for (int k = G - 1; k > 0; --k)
                x[k] = y[k - 1];

            x[0] = samples[t + 1 < n ? t + 1 : t];
        }

        for (int k = 0; k < G; ++k)
            p[k].store (*s[k], slot);

        for (int k = 1; k < G; ++k)
            samples[n - k] = x[k];

        for (int k = 1; k < G; ++k)
            monoRange (*s[k], samples, n - k, n, slot);
    }

    // Full groups of groupSize come first, then the remainder as one smaller group: 14 sections
    // run as 6, 6 and 2. A count of zero or less calls nothing.
    template <typename Group>
    void inGroups (BiquadSection* const* sections, int numSections, Group&& group) noexcept
    {
        int k = 0;

        for (; k + groupSize <= numSections; k += groupSize)
            group (std::integral_constant<int, groupSize>(), sections + k);

        switch (numSections - k)
        {
            case 5: group (std::integral_constant<int, 5>(), sections + k); break;
            case 4: group (std::integral_constant<int, 4>(), sections + k); break;
            case 3: group (std::integral_constant<int, 3>(), sections + k); break;
            case 2: group (std::integral_constant<int, 2>(), sections + k); break;
            case 1: group (std::integral_constant<int, 1>(), sections + k); break;
            default: break;
        }
    }
}

namespace SectionKernels
{
    void processStereo (BiquadSection* const* sections, int numSections, float* interleaved, int numSamples) noexcept
    {
        // The lambda turns the integral_constant tag back into a template argument, so each group
        // size gets its own fixed-size arrays.
        inGroups (sections, numSections, [=] (auto size, BiquadSection* const* group)
        {
            stereoGroup<decltype (size)::value> (group, interleaved, numSamples);
        });
    }

    void processMono (BiquadSection* const* sections, int numSections, float* samples, int numSamples, int slot) noexcept
    {
        inGroups (sections, numSections, [=] (auto size, BiquadSection* const* group)
        {
            monoGroup<decltype (size)::value> (group, samples, numSamples, slot);
        });
    }

    // interleaved must hold 2 * numSamples floats in the L0 R0 L1 R1 layout that processStereo
    // reads.
    void interleave (const float* left, const float* right, float* interleaved, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            interleaved[2 * i] = left[i];
            interleaved[2 * i + 1] = right[i];
        }
    }

    void deinterleave (const float* interleaved, float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = interleaved[2 * i];
            right[i] = interleaved[2 * i + 1];
        }
    }
}
