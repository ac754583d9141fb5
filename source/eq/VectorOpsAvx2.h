#pragma once

// Four doubles per register (AVX2 with FMA). Include only where those instructions are
// enabled (WideKernelsAvx2.cpp), after VectorOpsCommon.h, inside that file's own
// namespace.

struct VectorOpsAvx2 : VectorOpsCommon<4>
{
    using Mask = __m256d;

    static Doubles toDoubles (Floats x) noexcept               { return _mm256_cvtps_pd (x); }
    static Floats toFloats (Doubles x) noexcept                { return _mm256_cvtpd_ps (x); }
    static Doubles mulAdd (Doubles a, Doubles b, Doubles c) noexcept { return _mm256_fmadd_pd (a, b, c); }
    static Floats mulAdd (Floats a, Floats b, Floats c) noexcept { return _mm_fmadd_ps (a, b, c); }
    // c - a * b, and -(a * b) - c, each rounded once.
    static Doubles subtractProduct (Doubles a, Doubles b, Doubles c) noexcept { return _mm256_fnmadd_pd (a, b, c); }
    static Doubles negatedProductLess (Doubles a, Doubles b, Doubles c) noexcept { return _mm256_fnmsub_pd (a, b, c); }
    // Rounded to float's 24 significant bits, ties away from zero, kept as doubles.
    static Doubles toFloatPrecision (Doubles x) noexcept
    {
        const __m256i bits = _mm256_add_epi64 (_mm256_castpd_si256 (x), _mm256_set1_epi64x (1ll << 28));
        return _mm256_castsi256_pd (_mm256_and_si256 (bits, _mm256_set1_epi64x (~((1ll << 29) - 1))));
    }

    // Lanes (0 1 2 3) -> (1 0 3 2): the other channel of each stereo pair.
    static Floats swapPairs (Floats x) noexcept                { return _mm_shuffle_ps (x, x, _MM_SHUFFLE (2, 3, 0, 1)); }

    static Mask greater (Doubles a, Doubles b) noexcept        { return _mm256_cmp_pd (a, b, _CMP_GT_OQ); }
    // The lanes whose bits are set (all bits set in each).
    static Mask laneMask (unsigned int bits) noexcept
    {
        const __m256i lane = _mm256_set_epi64x (8, 4, 2, 1);
        return _mm256_castsi256_pd (_mm256_cmpeq_epi64 (_mm256_and_si256 (_mm256_set1_epi64x (bits), lane), lane));
    }
    static Doubles select (Mask m, Doubles ifSet, Doubles otherwise) noexcept { return _mm256_blendv_pd (otherwise, ifSet, m); }
    static Floats select (Floats m, Floats ifSet, Floats otherwise) noexcept  { return _mm_blendv_ps (otherwise, ifSet, m); }

    // Moves the lanes up by C (1 or 2) and fills the bottom C lanes from `in`.
    template <int C>
    static Floats shiftIn (Floats x, const float* in) noexcept
    {
        if constexpr (C == 2)
            return _mm_movelh_ps (_mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (in))), x);
        else
            return _mm_castsi128_ps (_mm_alignr_epi8 (_mm_castps_si128 (x), _mm_castps_si128 (_mm_set1_ps (*in)), 12));
    }

    // Stores the top C lanes.
    template <int C>
    static void storeTop (Floats x, float* out) noexcept
    {
        if constexpr (C == 2)
            _mm_storeh_pi (reinterpret_cast<__m64*> (out), x);
        else
            *out = _mm_cvtss_f32 (_mm_shuffle_ps (x, x, 0xff));
    }
};
