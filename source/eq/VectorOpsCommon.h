#pragma once

// The vector operations that read the same at every width, on GCC's vector types of
// W doubles and the same lanes as floats. The per-width operation sets
// (VectorOpsAvx2.h, VectorOpsAvx512.h) add those that need their own instructions
// (conversions included: GCC's generic conversion splits a 512-bit one in halves).
// Include only where the width's instructions are enabled, inside that file's own
// namespace.
template <int W>
struct VectorOpsCommon
{
    typedef double Doubles __attribute__ ((vector_size (W * sizeof (double))));
    typedef float Floats __attribute__ ((vector_size (W * sizeof (float))));   // the same lanes as floats
    static constexpr int width = W;

    static Doubles load (const double* p) noexcept             { return *reinterpret_cast<const Doubles*> (p); }
    static void store (double* p, Doubles v) noexcept          { *reinterpret_cast<Doubles*> (p) = v; }
    static Floats loadFloats (const float* p) noexcept         { return *reinterpret_cast<const Floats*> (p); }
    static Doubles broadcast (double v) noexcept               { return Doubles {} + v; }
    static Floats zeroFloats() noexcept                        { return Floats {}; }

    static Doubles mul (Doubles a, Doubles b) noexcept         { return a * b; }
    static Doubles add (Doubles a, Doubles b) noexcept         { return a + b; }
    static Doubles sub (Doubles a, Doubles b) noexcept         { return a - b; }
    static Floats mul (Floats a, Floats b) noexcept            { return a * b; }
};
