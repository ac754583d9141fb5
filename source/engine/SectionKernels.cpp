/*
 * Runs cascades of biquad sections in transposed direct form II over float buffers, with
 * coefficients and state held in double precision. processStereo works on interleaved two-channel
 * frames, and processMono works on one channel, using one of each section's two state slots.
 * inGroups splits a cascade into groups of four plus a remainder of up to three. Each group loads
 * its coefficients and state into locals once, passes every sample through all of its sections,
 * and writes the state back at the end. With SSE2 the stereo path processes both channels in the
 * two lanes of a double register; without it, a scalar loop gives the same arithmetic. interleave
 * and deinterleave convert between separate channels and frames.
 */
#include "SectionKernels.h"

#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define BRELK_SECTION_KERNELS_SSE2 1
#endif

namespace
{
    constexpr int groupSize = 4;

#if BRELK_SECTION_KERNELS_SSE2
    // Each __m128d holds one value per channel. Coefficients are broadcast to both lanes, and
    // z1/z2 load slot 0 into the low lane and slot 1 into the high lane, matching the even and odd
    // samples of each frame.
    template <int G>
    void stereoGroup (BiquadSection* const* s, float* lr, int n) noexcept
    {
        __m128d b0[(size_t) G], b1[(size_t) G], b2[(size_t) G], a1[(size_t) G], a2[(size_t) G], z1[(size_t) G], z2[(size_t) G];

        for (int k = 0; k < G; ++k)
        {
            b0[k] = _mm_set1_pd (s[k]->b0);
            b1[k] = _mm_set1_pd (s[k]->b1);
            b2[k] = _mm_set1_pd (s[k]->b2);
            a1[k] = _mm_set1_pd (s[k]->a1);
            a2[k] = _mm_set1_pd (s[k]->a2);
            z1[k] = _mm_loadu_pd (s[k]->z1);
            z2[k] = _mm_loadu_pd (s[k]->z2);
        }

        for (int i = 0; i < n; ++i)
        {
            // Loads one frame (two floats, 64 bits) with no alignment requirement; cvtps_pd then
            // widens the pair to doubles.
            auto* frame = reinterpret_cast<__m128i*> (lr + 2 * i);
            __m128 xf = _mm_castsi128_ps (_mm_loadl_epi64 (frame));

            for (int k = 0; k < G; ++k)
            {
                const __m128d x = _mm_cvtps_pd (xf);
                // Transposed direct form II with the denominator taken as 1 + a1·z⁻¹ + a2·z⁻²: y =
                // b0·x + z1, z1 = b1·x − a1·y + z2, z2 = b2·x − a2·y.
                const __m128d y = _mm_add_pd (_mm_mul_pd (b0[k], x), z1[k]);
                z1[k] = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1[k], x), _mm_mul_pd (a1[k], y)), z2[k]);
                z2[k] = _mm_sub_pd (_mm_mul_pd (b2[k], x), _mm_mul_pd (a2[k], y));
                // Each section's output is rounded to float before the next section, the same
                // points at which the scalar stereo and mono paths round.
                xf = _mm_cvtpd_ps (y);
            }

            _mm_storel_epi64 (frame, _mm_castps_si128 (xf));
        }

        for (int k = 0; k < G; ++k)
        {
            _mm_storeu_pd (s[k]->z1, z1[k]);
            _mm_storeu_pd (s[k]->z2, z2[k]);
        }
    }
#else
    // Runs each section over the whole buffer, one channel slot at a time. It rounds to float at
    // the same points as the SSE2 path, so the results agree.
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

    // slot selects which of each section's two state pairs this channel advances.
    template <int G>
    void monoGroup (BiquadSection* const* s, float* samples, int n, int slot) noexcept
    {
        double b0[(size_t) G], b1[(size_t) G], b2[(size_t) G], a1[(size_t) G], a2[(size_t) G], z1[(size_t) G], z2[(size_t) G];

        for (int k = 0; k < G; ++k)
        {
            b0[k] = s[k]->b0; b1[k] = s[k]->b1; b2[k] = s[k]->b2;
            a1[k] = s[k]->a1; a2[k] = s[k]->a2;
            z1[k] = s[k]->z1[slot]; z2[k] = s[k]->z2[slot];
        }

        for (int i = 0; i < n; ++i)
        {
            float xf = samples[i];

            for (int k = 0; k < G; ++k)
            {
                const double x = xf;
                const double y = b0[k] * x + z1[k];
                z1[k] = b1[k] * x - a1[k] * y + z2[k];
                z2[k] = b2[k] * x - a2[k] * y;
                xf = (float) y;
            }

            samples[i] = xf;
        }

        for (int k = 0; k < G; ++k)
        {
            s[k]->z1[slot] = z1[k];
            s[k]->z2[slot] = z2[k];
        }
    }

    // The group size is passed as an integral_constant, so it is a compile-time constant for the
    // fixed arrays. For example, 11 sections run as groups of 4 at offsets 0 and 4, then a group
    // of 3 at offset 8; 0 sections run nothing.
    template <typename Group>
    void inGroups (BiquadSection* const* sections, int numSections, Group&& group) noexcept
    {
        int k = 0;

        for (; k + groupSize <= numSections; k += groupSize)
            group (std::integral_constant<int, groupSize>(), sections + k);

        switch (numSections - k)
        {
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
        // decltype(size)::value recovers the compile-time group size from the integral_constant.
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

    // interleaved must hold 2 × numSamples floats, with left at even indices and right at odd
    // ones.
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
