#include "HeadTransform.h"

#include "platform/PathDispatch.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

// Radix 2, decimation in frequency forwards (natural order in, bit-reversed out) and in
// time backwards (bit-reversed in, natural out), the 128 points as 8 vectors of 16 real
// and 8 of 16 imaginary parts. The first three stages pair whole vectors; the last four
// pair lanes of one vector (a lane permutation and a signed add).

namespace
{
    using Block = float __attribute__ ((vector_size (64)));
    using Lanes = int __attribute__ ((vector_size (64)));

    constexpr int numBlocks = HeadTransform::numBlocks;

    // Vectors by reference: passed by value they would take a different ABI on each path.
    inline void load (Block& v, const float* p) noexcept        { std::memcpy (&v, p, sizeof (v)); }
    inline void store (float* p, const Block& v) noexcept       { std::memcpy (p, &v, sizeof (v)); }

    struct alignas (64) Twiddles
    {
        // Stages pairing vectors: W_128^(16v + l) for v < 4, W_64^(16v + l) for v < 2,
        // W_32^l (real parts, then imaginary parts).
        std::array<float, 16> re128[4], im128[4], re64[2], im64[2], re32, im32;

        // Stages inside a vector, pairs 8, 4 and 2 lanes apart: lane l whose bit d is set
        // takes W_2d^(l mod d), the others 1.
        std::array<float, 16> reLanes[3], imLanes[3];

        // -1 where lane l has bit d set (d = 8, 4, 2, 1), else +1.
        std::array<float, 16> sign[4];

        // The two stages that lead the 512-point transform to four of 128 points:
        // W_512^(16v + l) for v < 16, W_256^(16v + l) for v < 8.
        std::array<float, 16> re512[16], im512[16], re256[8], im256[8];
    };

    Twiddles makeTwiddles()
    {
        Twiddles t {};
        const auto w = [] (int size, int k, float& re, float& im)
        {
            const auto angle = -2.0 * 3.14159265358979323846 * (double) k / (double) size;
            re = (float) std::cos (angle);
            im = (float) std::sin (angle);
        };

        for (int l = 0; l < 16; ++l)
        {
            for (int v = 0; v < 4; ++v)
                w (128, 16 * v + l, t.re128[v][(size_t) l], t.im128[v][(size_t) l]);

            for (int v = 0; v < 2; ++v)
                w (64, 16 * v + l, t.re64[v][(size_t) l], t.im64[v][(size_t) l]);

            w (32, l, t.re32[(size_t) l], t.im32[(size_t) l]);

            for (int v = 0; v < 16; ++v)
                w (512, 16 * v + l, t.re512[v][(size_t) l], t.im512[v][(size_t) l]);

            for (int v = 0; v < 8; ++v)
                w (256, 16 * v + l, t.re256[v][(size_t) l], t.im256[v][(size_t) l]);

            for (int s = 0; s < 3; ++s)
            {
                const int d = 8 >> s;

                if ((l & d) != 0)
                    w (2 * d, l % d, t.reLanes[s][(size_t) l], t.imLanes[s][(size_t) l]);
                else
                    t.reLanes[s][(size_t) l] = 1.0f;
            }

            for (int s = 0; s < 4; ++s)
                t.sign[s][(size_t) l] = (l & (8 >> s)) != 0 ? -1.0f : 1.0f;
        }

        return t;
    }

    // Made before main(), so the audio thread never initialises it.
    const Twiddles twiddles = makeTwiddles();

    inline const Block& at (const std::array<float, 16>& a) noexcept
    {
        return *reinterpret_cast<const Block*> (a.data());   // aligned: the arrays start at multiples of 64 bytes
    }

    // Lane l <- lane l ^ d.
    template <int d>
    inline void swapLanes (Block& out, const Block& v) noexcept
    {
        constexpr Lanes mask { 0 ^ d, 1 ^ d, 2 ^ d, 3 ^ d, 4 ^ d, 5 ^ d, 6 ^ d, 7 ^ d,
                               8 ^ d, 9 ^ d, 10 ^ d, 11 ^ d, 12 ^ d, 13 ^ d, 14 ^ d, 15 ^ d };
        out = __builtin_shuffle (v, mask);
    }

    // (r, i) *= (wr, wi), or by its conjugate.
    template <bool conjugate>
    inline void rotate (Block& r, Block& i, const Block& wr, const Block& wi) noexcept
    {
        const Block a = r, b = i;

        if constexpr (conjugate)
        {
            r = a * wr + b * wi;
            i = b * wr - a * wi;
        }
        else
        {
            r = a * wr - b * wi;
            i = a * wi + b * wr;
        }
    }

    // Lanes l and l ^ d: (a, b) -> (a + b, a - b), the difference in the lane with bit d set.
    template <int d, int s>
    inline void laneButterfly (Block& r, Block& i) noexcept
    {
        const auto& sign = at (twiddles.sign[s]);
        Block pr, pi;
        swapLanes<d> (pr, r);
        swapLanes<d> (pi, i);
        r = r * sign + pr;
        i = i * sign + pi;
    }

    // Vectors a and b: (a, b) -> (a + b, (a - b) w).
    inline void forwardButterfly (Block& ar, Block& ai, Block& br, Block& bi,
                                  const std::array<float, 16>& wr, const std::array<float, 16>& wi) noexcept
    {
        const Block dr = ar - br, di = ai - bi;
        ar += br;
        ai += bi;
        br = dr;
        bi = di;
        rotate<false> (br, bi, at (wr), at (wi));
    }

    // Vectors a and b: (a, b) -> (a + b conj (w), a - b conj (w)).
    inline void inverseButterfly (Block& ar, Block& ai, Block& br, Block& bi,
                                  const std::array<float, 16>& wr, const std::array<float, 16>& wi) noexcept
    {
        rotate<true> (br, bi, at (wr), at (wi));
        const Block sr = ar + br, si = ai + bi;
        br = ar - br;
        bi = ai - bi;
        ar = sr;
        ai = si;
    }

    inline void forwardInRegisters (Block* r, Block* i) noexcept
    {
        const auto& t = twiddles;

        #pragma GCC unroll 8
        for (int v = 0; v < 4; ++v)
            forwardButterfly (r[v], i[v], r[v + 4], i[v + 4], t.re128[v], t.im128[v]);

        #pragma GCC unroll 8
        for (int q = 0; q < 4; ++q)   // vectors 0, 1, 4, 5
        {
            const int v = (q & 1) + 4 * (q >> 1);
            forwardButterfly (r[v], i[v], r[v + 2], i[v + 2], t.re64[v & 1], t.im64[v & 1]);
        }

        #pragma GCC unroll 8
        for (int v = 0; v < numBlocks; v += 2)
            forwardButterfly (r[v], i[v], r[v + 1], i[v + 1], t.re32, t.im32);

        #pragma GCC unroll 8
        for (int v = 0; v < numBlocks; ++v)
        {
            laneButterfly<8, 0> (r[v], i[v]);
            rotate<false> (r[v], i[v], at (t.reLanes[0]), at (t.imLanes[0]));
            laneButterfly<4, 1> (r[v], i[v]);
            rotate<false> (r[v], i[v], at (t.reLanes[1]), at (t.imLanes[1]));
            laneButterfly<2, 2> (r[v], i[v]);
            rotate<false> (r[v], i[v], at (t.reLanes[2]), at (t.imLanes[2]));
            laneButterfly<1, 3> (r[v], i[v]);
        }
    }

    inline void inverseInRegisters (Block* r, Block* i) noexcept
    {
        const auto& t = twiddles;

        #pragma GCC unroll 8
        for (int v = 0; v < numBlocks; ++v)
        {
            laneButterfly<1, 3> (r[v], i[v]);
            rotate<true> (r[v], i[v], at (t.reLanes[2]), at (t.imLanes[2]));
            laneButterfly<2, 2> (r[v], i[v]);
            rotate<true> (r[v], i[v], at (t.reLanes[1]), at (t.imLanes[1]));
            laneButterfly<4, 1> (r[v], i[v]);
            rotate<true> (r[v], i[v], at (t.reLanes[0]), at (t.imLanes[0]));
            laneButterfly<8, 0> (r[v], i[v]);
        }

        #pragma GCC unroll 8
        for (int v = 0; v < numBlocks; v += 2)
            inverseButterfly (r[v], i[v], r[v + 1], i[v + 1], t.re32, t.im32);

        #pragma GCC unroll 8
        for (int q = 0; q < 4; ++q)   // vectors 0, 1, 4, 5
        {
            const int v = (q & 1) + 4 * (q >> 1);
            inverseButterfly (r[v], i[v], r[v + 2], i[v + 2], t.re64[v & 1], t.im64[v & 1]);
        }

        #pragma GCC unroll 8
        for (int v = 0; v < 4; ++v)
            inverseButterfly (r[v], i[v], r[v + 4], i[v + 4], t.re128[v], t.im128[v]);
    }

    constexpr int bitReversed (int v, int bits) noexcept
    {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            if ((v & (1 << b)) != 0)
                r |= 1 << (bits - 1 - b);
        return r;
    }

    // The block holding the mirror bins of block v, of 2^bits blocks.
    constexpr int mirrorBlock (int v, int bits) noexcept
    {
        const int residues = 1 << bits;
        return bitReversed ((residues - bitReversed (v, bits)) & (residues - 1), bits);
    }

    // Stored with reversed lanes: the second block of a pair of two.
    constexpr bool isSecond (int v, int bits) noexcept
    {
        return mirrorBlock (v, bits) < v;
    }

    // Bit v set where block v is stored with reversed lanes (a table: the loops over
    // the level's 32 blocks are not unrolled).
    template <int bits>
    constexpr uint32_t secondBlocks() noexcept
    {
        uint32_t mask = 0;
        for (int v = 0; v < (1 << bits); ++v)
            if (isSecond (v, bits))
                mask |= 1u << v;
        return mask;
    }

    template <int bits>
    constexpr auto makePairs() noexcept
    {
        std::array<HeadTransform::MirrorPair, (size_t) (1 << bits) / 2 + 1> pairs {};
        size_t n = 0;

        for (int v = 0; v < (1 << bits); ++v)
            if (! isSecond (v, bits))
                pairs[n++] = { v, mirrorBlock (v, bits) };

        return pairs;
    }

    constexpr auto headPairTable = makePairs<3>();
    constexpr auto levelPairTable = makePairs<5>();
    static_assert (headPairTable.size() == HeadTransform::numHeadPairs && levelPairTable.size() == HeadTransform::numLevelPairs);
    static_assert (headPairTable.back().second != 0 && levelPairTable.back().second != 0);

    inline void reverseLanes (Block& v) noexcept
    {
        constexpr Lanes mask { 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
        v = __builtin_shuffle (v, mask);
    }

    // Block v of 2^bits as stored: the second of a pair with its lanes reversed.
    template <int bits>
    inline void storeBlock (float* p, int v, const Block& real, const Block& imag) noexcept
    {
        constexpr auto seconds = secondBlocks<bits>();
        Block r = real, i = imag;

        if (((seconds >> v) & 1u) != 0)
        {
            reverseLanes (r);
            reverseLanes (i);
        }

        store (p, r);
        store (p + 16, i);
    }

    template <int bits>
    inline void loadBlock (Block& r, Block& i, const float* p, int v) noexcept
    {
        load (r, p);
        load (i, p + 16);
        constexpr auto seconds = secondBlocks<bits>();

        if (((seconds >> v) & 1u) != 0)
        {
            reverseLanes (r);
            reverseLanes (i);
        }
    }

    // Points from count on as zero.
    inline void loadFirst (Block& v, const float* p, int count) noexcept
    {
        if (count <= 0 || p == nullptr)
        {
            v = Block {};
            return;
        }

        load (v, p);

        if (count < 16)
        {
            constexpr Lanes lane { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
            Lanes bits;
            std::memcpy (&bits, &v, sizeof (v));
            bits &= (lane < count);
            std::memcpy (&v, &bits, sizeof (v));
        }
    }
}

namespace HeadTransform
{
    const MirrorPair* headPairs() noexcept     { return headPairTable.data(); }
    const MirrorPair* levelPairs() noexcept    { return levelPairTable.data(); }

    bool isFast() noexcept
    {
        return BRELK_PATH_VARIANTS && CpuPath::allows (CpuPath::Path::avx512);
    }
}

namespace
{
    BRELK_PATH_BODY void forwardBody (const float* const* re, const float* const* im, int validLength,
                                      float* out, int outStride) noexcept
    {
        Block r[numBlocks], i[numBlocks];

        #pragma GCC unroll 8
        for (int v = 0; v < numBlocks; ++v)
        {
            loadFirst (r[v], re[v], validLength - 16 * v);
            loadFirst (i[v], im != nullptr ? im[v] : nullptr, validLength - 16 * v);
        }

        forwardInRegisters (r, i);

        #pragma GCC unroll 8
        for (int v = 0; v < numBlocks; ++v)
            storeBlock<3> (out + v * outStride, v, r[v], i[v]);
    }

    BRELK_PATH_BODY void multiplyAddInverseBody (const float* x, int xStride, const float* h, int hStride, const float* t,
                                                 float* outRe, float* outIm) noexcept
    {
        Block r[numBlocks], i[numBlocks];

        // Pair by pair: the second block meets the conjugate of the first's kernel, and
        // goes back to natural lane order for the transform.
        #pragma GCC unroll 8
        for (int s = 0; s < HeadTransform::numHeadPairs; ++s)
        {
            const int v = headPairTable[(size_t) s].first, w = headPairTable[(size_t) s].second;
            Block xr, xi, hr, hi, tr, ti;
            load (hr, h + s * hStride);
            load (hi, h + s * hStride + 16);
            load (xr, x + v * xStride);
            load (xi, x + v * xStride + 16);
            load (tr, t + v * 32);
            load (ti, t + v * 32 + 16);
            r[v] = tr + xr * hr - xi * hi;
            i[v] = ti + xr * hi + xi * hr;

            if (w != v)
            {
                load (xr, x + w * xStride);
                load (xi, x + w * xStride + 16);
                load (tr, t + w * 32);
                load (ti, t + w * 32 + 16);
                r[w] = tr + xr * hr + xi * hi;
                i[w] = ti + xi * hr - xr * hi;
                reverseLanes (r[w]);
                reverseLanes (i[w]);
            }
        }

        inverseInRegisters (r, i);

        #pragma GCC unroll 8
        for (int v = numBlocks / 2; v < numBlocks; ++v)
        {
            store (outRe + 16 * (v - numBlocks / 2), r[v]);
            store (outIm + 16 * (v - numBlocks / 2), i[v]);
        }
    }

    BRELK_PATH_BODY void forwardLevelBody (const float* const* re, const float* const* im, int validLength,
                                           float* out, int outStride) noexcept
    {
        constexpr int n = HeadTransform::levelSize / 16;
        Block r[n], i[n];
        const auto& t = twiddles;

        // The two stages over the vectors as one pass of radix 2 x 2 on the groups of
        // blocks v, v + 8, v + 16, v + 24: each group stays in registers.
        for (int v = 0; v < n / 4; ++v)
        {
            Block g[4], h[4];

            for (int j = 0; j < 4; ++j)
            {
                const int w = v + 8 * j;
                loadFirst (g[j], re[w], validLength - 16 * w);
                loadFirst (h[j], im != nullptr ? im[w] : nullptr, validLength - 16 * w);
            }

            forwardButterfly (g[0], h[0], g[2], h[2], t.re512[v], t.im512[v]);
            forwardButterfly (g[1], h[1], g[3], h[3], t.re512[v + 8], t.im512[v + 8]);
            forwardButterfly (g[0], h[0], g[1], h[1], t.re256[v], t.im256[v]);
            forwardButterfly (g[2], h[2], g[3], h[3], t.re256[v], t.im256[v]);

            for (int j = 0; j < 4; ++j)
            {
                r[v + 8 * j] = g[j];
                i[v + 8 * j] = h[j];
            }
        }

        for (int q = 0; q < n; q += numBlocks)
        {
            forwardInRegisters (r + q, i + q);

            for (int v = q; v < q + numBlocks; ++v)
                storeBlock<5> (out + v * outStride, v, r[v], i[v]);
        }
    }

    BRELK_PATH_BODY void inverseLevelBody (const float* y, float* outRe, float* outIm) noexcept
    {
        constexpr int n = HeadTransform::levelSize / 16;
        Block r[n], i[n];

        for (int q = 0; q < n; q += numBlocks)
        {
            for (int v = q; v < q + numBlocks; ++v)
                loadBlock<5> (r[v], i[v], y + 32 * v, v);

            inverseInRegisters (r + q, i + q);
        }

        const auto& t = twiddles;

        // The last two stages group by group (blocks v, v + 8, v + 16, v + 24), the last
        // for the second half only: a - b conj (w).
        for (int v = 0; v < n / 4; ++v)
        {
            Block g[4] = { r[v], r[v + 8], r[v + 16], r[v + 24] };
            Block h[4] = { i[v], i[v + 8], i[v + 16], i[v + 24] };
            inverseButterfly (g[0], h[0], g[1], h[1], t.re256[v], t.im256[v]);
            inverseButterfly (g[2], h[2], g[3], h[3], t.re256[v], t.im256[v]);
            rotate<true> (g[2], h[2], at (t.re512[v]), at (t.im512[v]));
            rotate<true> (g[3], h[3], at (t.re512[v + 8]), at (t.im512[v + 8]));
            store (outRe + 16 * v, g[0] - g[2]);
            store (outIm + 16 * v, h[0] - h[2]);
            store (outRe + 16 * (v + 8), g[1] - g[3]);
            store (outIm + 16 * (v + 8), h[1] - h[3]);
        }
    }
}

namespace HeadTransform
{
    void forward (const float* const* re, const float* const* im, int validLength, float* out, int outStride) noexcept
    {
        PathVariants<forwardBody>::run (re, im, validLength, out, outStride);
    }

    void multiplyAddInverse (const float* x, int xStride, const float* h, int hStride, const float* t,
                             float* outRe, float* outIm) noexcept
    {
        PathVariants<multiplyAddInverseBody>::run (x, xStride, h, hStride, t, outRe, outIm);
    }

    void forwardLevel (const float* const* re, const float* const* im, int validLength, float* out, int outStride) noexcept
    {
        PathVariants<forwardLevelBody>::run (re, im, validLength, out, outStride);
    }

    void inverseLevel (const float* y, float* outRe, float* outIm) noexcept
    {
        PathVariants<inverseLevelBody>::run (y, outRe, outIm);
    }
}
