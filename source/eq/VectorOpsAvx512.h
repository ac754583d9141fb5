#pragma once

// Eight doubles per register (AVX-512 F, VL, DQ). Include only where those instructions
// are enabled (WideKernelsAvx512.cpp), after VectorOpsCommon.h, inside that file's own
// namespace.

struct VectorOpsAvx512 : VectorOpsCommon<8>
{
    using Mask = __mmask8;

    static Doubles toDoubles (Floats x) noexcept               { return _mm512_cvtps_pd (x); }
    static Floats toFloats (Doubles x) noexcept                { return _mm512_cvtpd_ps (x); }
    static Doubles mulAdd (Doubles a, Doubles b, Doubles c) noexcept { return _mm512_fmadd_pd (a, b, c); }
    static Floats mulAdd (Floats a, Floats b, Floats c) noexcept { return _mm256_fmadd_ps (a, b, c); }
    // c - a * b, and -(a * b) - c, each rounded once.
    static Doubles subtractProduct (Doubles a, Doubles b, Doubles c) noexcept { return _mm512_fnmadd_pd (a, b, c); }
    static Doubles negatedProductLess (Doubles a, Doubles b, Doubles c) noexcept { return _mm512_fnmsub_pd (a, b, c); }
    // Rounded to float's 24 significant bits, ties away from zero, kept as doubles.
    static Doubles toFloatPrecision (Doubles x) noexcept
    {
        const __m512i bits = _mm512_add_epi64 (_mm512_castpd_si512 (x), _mm512_set1_epi64 (1ll << 28));
        return _mm512_castsi512_pd (_mm512_and_si512 (bits, _mm512_set1_epi64 (~((1ll << 29) - 1))));
    }

    // Lanes (0 1 2 3 ...) -> (1 0 3 2 ...): the other channel of each stereo pair.
    static Floats swapPairs (Floats x) noexcept                { return _mm256_permute_ps (x, _MM_SHUFFLE (2, 3, 0, 1)); }

    static Mask greater (Doubles a, Doubles b) noexcept        { return _mm512_cmp_pd_mask (a, b, _CMP_GT_OQ); }
    // The lanes whose bits are set.
    static Mask laneMask (unsigned int bits) noexcept           { return (Mask) bits; }
    static Doubles select (Mask m, Doubles ifSet, Doubles otherwise) noexcept { return _mm512_mask_blend_pd (m, otherwise, ifSet); }
    static Floats select (Floats m, Floats ifSet, Floats otherwise) noexcept  { return _mm256_blendv_ps (otherwise, ifSet, m); }

    // Moves the lanes up by C (1 or 2) and fills the bottom C lanes from `in`.
    template <int C>
    static Floats shiftIn (Floats x, const float* in) noexcept
    {
        const __m256i up = _mm256_castps_si256 (x);

        if constexpr (C == 2)
            return _mm256_castsi256_ps (_mm256_alignr_epi64 (up, _mm256_castpd_si256 (_mm256_broadcast_sd (reinterpret_cast<const double*> (in))), 3));
        else
            return _mm256_castsi256_ps (_mm256_alignr_epi32 (up, _mm256_castps_si256 (_mm256_broadcast_ss (in)), 7));
    }

    // Stores the top C lanes.
    template <int C>
    static void storeTop (Floats x, float* out) noexcept
    {
        const __m128 high = _mm256_extractf128_ps (x, 1);

        if constexpr (C == 2)
            _mm_storeh_pi (reinterpret_cast<__m64*> (out), high);
        else
            *out = _mm_cvtss_f32 (_mm_shuffle_ps (high, high, 0xff));
    }
};
