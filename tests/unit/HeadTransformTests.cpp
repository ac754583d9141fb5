#include "phase/HeadTransform.h"

#include "CpuPathTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
    constexpr int n = HeadTransform::size;
    constexpr int maxSize = HeadTransform::levelSize;

    struct Signal
    {
        std::vector<float> re = std::vector<float> (maxSize), im = std::vector<float> (maxSize);
        const float* rePointers[maxSize / 16] {};
        const float* imPointers[maxSize / 16] {};

        explicit Signal (unsigned seed)
        {
            std::mt19937 random (seed);
            std::uniform_real_distribution<float> value (-1.0f, 1.0f);

            for (int i = 0; i < maxSize; ++i)
            {
                re[(size_t) i] = value (random);
                im[(size_t) i] = value (random);
            }

            for (int v = 0; v < maxSize / 16; ++v)
            {
                rePointers[v] = re.data() + 16 * v;
                imPointers[v] = im.data() + 16 * v;
            }
        }
    };

    int bitReversed (int k, int size)
    {
        int r = 0;
        for (int b = 0; (1 << b) < size; ++b)
            if ((k & (1 << b)) != 0)
                r |= size / 2 >> b;
        return r;
    }

    const HeadTransform::MirrorPair* pairsFor (int size)
    {
        return size == n ? HeadTransform::headPairs() : HeadTransform::levelPairs();
    }

    int numPairsFor (int size)
    {
        return size == n ? HeadTransform::numHeadPairs : HeadTransform::numLevelPairs;
    }

    bool isSecondOfPair (int block, int size)
    {
        for (int s = 0; s < numPairsFor (size); ++s)
            if (pairsFor (size)[s].second == block && pairsFor (size)[s].first != block)
                return true;
        return false;
    }
}

// Every block is in exactly one pair, and a real signal's spectrum as stored has the
// conjugate of a pair's first block, lane by lane, in its second: what lets a kernel
// keep only the first blocks.
TEST (HeadTransformTest, MirrorPairsOfARealSpectrumAreConjugates)
{
    const Signal x (4);

    for (const int size : { n, maxSize })
    {
        std::vector<float> out ((size_t) (2 * size), 0.0f);

        if (size == n)
            HeadTransform::forward (x.rePointers, nullptr, size, out.data(), 32);
        else
            HeadTransform::forwardLevel (x.rePointers, nullptr, size, out.data(), 32);

        std::vector<int> seen ((size_t) (size / 16), 0);
        float largestError = 0.0f;

        for (int s = 0; s < numPairsFor (size); ++s)
        {
            const auto pair = pairsFor (size)[s];
            ++seen[(size_t) pair.first];

            if (pair.second == pair.first)
                continue;

            ++seen[(size_t) pair.second];
            const auto* a = out.data() + 32 * pair.first;
            const auto* b = out.data() + 32 * pair.second;

            for (int l = 0; l < 16; ++l)
                largestError = std::max ({ largestError, std::abs (a[l] - b[l]), std::abs (a[16 + l] + b[16 + l]) });
        }

        EXPECT_LT (largestError, 1.0e-4f) << "size " << size;

        for (const auto count : seen)
            EXPECT_EQ (count, 1) << "size " << size;
    }
}

// The spectrum is the DFT of the first validLength points, its bins in bit-reversed
// order, in blocks of 16 real then 16 imaginary parts at the given stride (the second
// block of each mirror pair in reversed lane order): the head's 128 points and the
// next level's 512.
TEST (HeadTransformTest, ForwardIsTheTransformInBitReversedBlocks)
{
    const Signal x (1);
    constexpr int stride = 48;
    struct Case { int size, validLength; };
    const Case cases[] = { { n, n }, { n, 100 }, { n, 64 }, { n, 5 }, { n, 0 },
                           { maxSize, maxSize }, { maxSize, 300 }, { maxSize, 256 } };

    for (const auto& c : cases)
    {
        std::vector<float> out ((size_t) (stride * c.size / 16), 0.0f);

        if (c.size == n)
            HeadTransform::forward (x.rePointers, x.imPointers, c.validLength, out.data(), stride);
        else
            HeadTransform::forwardLevel (x.rePointers, x.imPointers, c.validLength, out.data(), stride);

        double largestError = 0.0;

        for (int k = 0; k < c.size; ++k)
        {
            std::complex<double> expected;
            for (int i = 0; i < c.validLength; ++i)
                expected += std::complex<double> (x.re[(size_t) i], x.im[(size_t) i])
                          * std::polar (1.0, -2.0 * M_PI * k * i / c.size);

            const auto b = bitReversed (k, c.size);
            const auto lane = isSecondOfPair (b / 16, c.size) ? 15 - b % 16 : b % 16;
            const auto* block = out.data() + (b / 16) * stride;
            const std::complex<double> got (block[lane], block[16 + lane]);
            largestError = std::max (largestError, std::abs (got - expected));
        }

        EXPECT_LT (largestError, 1.0e-4) << "size " << c.size << " valid " << c.validLength;
    }
}

// Forward, then multiply by h = 1 and add t, then inverse: the second half of the
// signal times n, plus the inverse of t.
TEST (HeadTransformTest, MultiplyAddInverseUndoesForward)
{
    const Signal x (2);
    std::vector<float> spectrum (32 * HeadTransform::numBlocks), ones (spectrum.size(), 0.0f),
                       zeros (spectrum.size(), 0.0f), re (64), im (64);
    HeadTransform::forward (x.rePointers, x.imPointers, n, spectrum.data(), 32);

    for (size_t b = 0; b < (size_t) HeadTransform::numHeadPairs; ++b)
        for (size_t l = 0; l < 16; ++l)
            ones[32 * b + l] = 1.0f;

    HeadTransform::multiplyAddInverse (spectrum.data(), 32, ones.data(), 32, zeros.data(), re.data(), im.data());

    for (size_t i = 0; i < 64; ++i)
    {
        EXPECT_NEAR (re[i] / (float) n, x.re[64 + i], 1.0e-5f);
        EXPECT_NEAR (im[i] / (float) n, x.im[64 + i], 1.0e-5f);
    }

    // With h = 0 only t remains: t = the spectrum of x gives x again.
    HeadTransform::multiplyAddInverse (spectrum.data(), 32, zeros.data(), 32, spectrum.data(), re.data(), im.data());

    for (size_t i = 0; i < 64; ++i)
        EXPECT_NEAR (re[i] / (float) n, x.re[64 + i], 1.0e-5f);
}

TEST (HeadTransformTest, InverseLevelUndoesForwardLevel)
{
    const Signal x (3);
    std::vector<float> spectrum (2 * maxSize), re (maxSize / 2), im (maxSize / 2);
    HeadTransform::forwardLevel (x.rePointers, x.imPointers, maxSize, spectrum.data(), 32);
    HeadTransform::inverseLevel (spectrum.data(), re.data(), im.data());

    for (size_t i = 0; i < re.size(); ++i)
    {
        EXPECT_NEAR (re[i] / (float) maxSize, x.re[maxSize / 2 + i], 1.0e-5f);
        EXPECT_NEAR (im[i] / (float) maxSize, x.im[maxSize / 2 + i], 1.0e-5f);
    }
}

// Every instruction-set path gives the portable path's transforms. The wide paths
// contract multiplies and adds into FMA (one rounding instead of two), so they agree
// with the portable one to rounding (1e-6 of the peak); AVX2 and AVX-512 do the same
// operations lane by lane (AVX2 on the two halves of each 16-lane vector), so they
// agree bit for bit.
TEST (HeadTransformTest, EveryPathGivesThePortableResult)
{
    const Signal x (11), kernel (12), tail (13);

    const auto run = [&]
    {
        std::vector<float> out;
        const auto keep = [&out] (const std::vector<float>& part) { out.insert (out.end(), part.begin(), part.end()); };

        std::vector<float> spectrum ((size_t) (2 * n)), level ((size_t) (2 * maxSize));
        HeadTransform::forward (x.rePointers, x.imPointers, 100, spectrum.data(), 32);
        HeadTransform::forwardLevel (x.rePointers, x.imPointers, 300, level.data(), 32);
        keep (spectrum);
        keep (level);

        std::vector<float> h ((size_t) (2 * n)), t ((size_t) (2 * n));
        HeadTransform::forward (kernel.rePointers, nullptr, n / 2, h.data(), 32);
        HeadTransform::forward (tail.rePointers, tail.imPointers, n, t.data(), 32);
        std::vector<float> re ((size_t) n / 2), im ((size_t) n / 2);
        HeadTransform::multiplyAddInverse (spectrum.data(), 32, h.data(), 32, t.data(), re.data(), im.data());
        keep (re);
        keep (im);

        std::vector<float> levelRe ((size_t) maxSize / 2), levelIm ((size_t) maxSize / 2);
        HeadTransform::inverseLevel (level.data(), levelRe.data(), levelIm.data());
        keep (levelRe);
        keep (levelIm);
        return out;
    };

    std::vector<std::vector<float>> outputs;

    for (const auto path : CpuPathTestSupport::availablePaths())
    {
        const CpuPathTestSupport::ScopedCeiling ceiling (path);
        outputs.push_back (run());
        EXPECT_LT (CpuPathTestSupport::relativeDifference (outputs.back(), outputs.front()), 1.0e-6f) << CpuPath::name (path);
    }

    if (outputs.size() == 3)
    {
        EXPECT_EQ (outputs[1], outputs[2]) << "AVX2 and AVX-512 differ";
    }
}
