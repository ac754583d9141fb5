#include "phase/KernelConvolution.h"

#include "CpuPathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    using Signal = std::vector<float>;

    Signal noise (int length, int seed, float decayPerSample = 0.0f)
    {
        juce::Random random (seed);
        Signal s ((size_t) length);

        for (int i = 0; i < length; ++i)
            s[(size_t) i] = (random.nextFloat() - 0.5f) * std::exp (-decayPerSample * (float) i);

        return s;
    }

    Signal directConvolution (const Signal& x, const Signal& h)
    {
        Signal y (x.size());

        for (size_t n = 0; n < x.size(); ++n)
        {
            double sum = 0.0;

            for (size_t k = 0; k < h.size() && k <= n; ++k)
                sum += (double) h[k] * (double) x[n - k];

            y[n] = (float) sum;
        }

        return y;
    }

    void publish (KernelConvolution& conv, const Signal& h)
    {
        auto& kernel = conv.getWriteBuffer();
        kernel.setSize (1, (int) h.size());

        for (size_t i = 0; i < h.size(); ++i)
            kernel.setSample (0, (int) i, h[i]);

        conv.publish();
    }

    // Runs both channels (the second one scaled by -0.5) through the convolution in
    // blocks of random length up to maxBlock; returns channel 0 and checks channel 1.
    Signal runInRandomBlocks (KernelConvolution& conv, const Signal& x, int maxBlock, int seed,
                              int publishAt = -1, const Signal* next = nullptr, bool applyAtOnce = false)
    {
        juce::AudioBuffer<float> buffer (2, (int) x.size());

        for (int i = 0; i < (int) x.size(); ++i)
        {
            buffer.setSample (0, i, x[(size_t) i]);
            buffer.setSample (1, i, -0.5f * x[(size_t) i]);
        }

        juce::Random random (seed);

        for (int start = 0; start < (int) x.size();)
        {
            if (next != nullptr && start >= publishAt)
            {
                publish (conv, *next);
                if (applyAtOnce)
                {
                    EXPECT_TRUE (conv.applyPendingKernelNow());
                }
                next = nullptr;
            }

            const auto length = juce::jmin ((int) x.size() - start, 1 + random.nextInt (maxBlock));
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, length);
            conv.process (view);
            start += length;
        }

        for (int i = 0; i < (int) x.size(); ++i)
            EXPECT_NEAR (buffer.getSample (1, i), -0.5f * buffer.getSample (0, i), 1.0e-5f) << i;

        return Signal (buffer.getReadPointer (0), buffer.getReadPointer (0) + x.size());
    }

    float peak (const Signal& s, size_t from = 0)
    {
        float p = 0.0f;
        for (size_t i = from; i < s.size(); ++i)
            p = juce::jmax (p, std::abs (s[i]));
        return p;
    }

    float maxError (const Signal& a, const Signal& b, size_t from, size_t to)
    {
        float e = 0.0f;
        for (size_t i = from; i < to; ++i)
            e = juce::jmax (e, std::abs (a[i] - b[i]));
        return e;
    }
}

TEST (KernelConvolutionTest, MatchesDirectConvolutionAtRandomBlockLengths)
{
    // announced: the block size given to prepare(), which sets the head partition;
    // the calls are of random length up to maxBlock, shorter or longer than that.
    struct Case { int kernelLength, announced, maxBlock; };
    const Case cases[] = { { 100, 512, 7 }, { 256, 512, 700 }, { 512, 512, 64 }, { 1024, 512, 300 },
                           { 4096, 512, 1 + 512 }, { 4096, 512, 33 }, { 16384, 512, 2048 },
                           { 512, 64, 64 }, { 4096, 64, 100 }, { 1024, 128, 1000 }, { 32768, 4096, 5000 } };

    for (const auto& c : cases)
    {
        KernelConvolution conv;
        conv.prepare (48000.0, c.announced, 2, c.kernelLength);
        const auto h = noise (c.kernelLength, c.kernelLength, 4.0f / (float) c.kernelLength);
        publish (conv, h);
        ASSERT_TRUE (conv.applyPendingKernelNow());

        const auto x = noise (c.kernelLength + 5000, 99);
        const auto y = runInRandomBlocks (conv, x, c.maxBlock, c.kernelLength + c.maxBlock);
        const auto reference = directConvolution (x, h);

        EXPECT_LT (maxError (y, reference, 0, x.size()) / peak (reference), 1.0e-5f)
            << "kernel " << c.kernelLength << " announced " << c.announced << " blocks up to " << c.maxBlock;
    }
}

TEST (KernelConvolutionTest, UnitImpulseIsInForceFromTheFirstSample)
{
    for (const auto length : { 256, 512, 4096, 32768 })
    {
        KernelConvolution conv;
        conv.prepare (48000.0, 512, 2, length);
        const auto x = noise (length + 3000, 5);
        const auto y = runInRandomBlocks (conv, x, 200, 11);

        for (size_t i = 0; i < y.size(); ++i)
            ASSERT_NEAR (y[i], i >= (size_t) length / 2 ? x[i - (size_t) length / 2] : 0.0f, 1.0e-6f)
                << "kernel " << length << " sample " << i;
    }
}

TEST (KernelConvolutionTest, KernelAppliedAtOnceMidStreamKeepsTheHistory)
{
    for (const auto length : { 512, 4096, 16384 })
    {
        KernelConvolution conv;
        conv.prepare (48000.0, 512, 2, length);
        const auto a = noise (length, 1, 4.0f / (float) length);
        const auto b = noise (length, 2, 4.0f / (float) length);
        publish (conv, a);
        ASSERT_TRUE (conv.applyPendingKernelNow());

        const auto x = noise (2 * length + 6000, 3);
        const int switchAt = length + 1777;
        const auto y = runInRandomBlocks (conv, x, 300, 4, switchAt, &b, true);
        const auto withB = directConvolution (x, b);

        // From the first block after the switch on, the output is the new kernel's
        // applied to the whole input history.
        EXPECT_LT (maxError (y, withB, (size_t) switchAt + 300, x.size()) / peak (withB), 1.0e-5f) << length;
    }
}

TEST (KernelConvolutionTest, PublishedKernelFadesInWithoutAGap)
{
    // Announced 512 and 64: the 64-sample head has transforms of its own.
    struct Case { int length, announced; };

    for (const auto [length, announced] : { Case { 512, 512 }, Case { 4096, 512 }, Case { 4096, 64 } })
    {
        KernelConvolution conv;
        conv.prepare (48000.0, announced, 2, length);
        const auto a = noise (length, 1, 4.0f / (float) length);
        const auto b = noise (length, 2, 4.0f / (float) length);
        publish (conv, a);
        ASSERT_TRUE (conv.applyPendingKernelNow());

        const auto x = noise (2 * length + 8000, 3);
        const int publishAt = length + 1000;
        const int maxBlock = 100;   // the kernel is published with the first block from publishAt on
        const auto y = runInRandomBlocks (conv, x, maxBlock, 5, publishAt, &b, false);
        const auto withA = directConvolution (x, a);
        const auto withB = directConvolution (x, b);
        const auto fade = (size_t) conv.getFadeLength();
        const auto tolerance = 1.0e-5f * juce::jmax (peak (withA), peak (withB));

        // Old kernel until the publication, the new one at most three fade lengths later,
        // and in between always a blend of the two: never a gap.
        EXPECT_LT (maxError (y, withA, 0, (size_t) publishAt), tolerance);
        EXPECT_LT (maxError (y, withB, (size_t) (publishAt + maxBlock) + 3 * fade, x.size()), tolerance)
            << length << " announced " << announced;

        for (size_t i = (size_t) publishAt; i < x.size(); ++i)
        {
            const auto lo = juce::jmin (withA[i], withB[i]) - tolerance;
            const auto hi = juce::jmax (withA[i], withB[i]) + tolerance;
            ASSERT_TRUE (y[i] >= lo && y[i] <= hi) << "kernel " << length << " sample " << i;
        }

        EXPECT_FALSE (conv.isKernelWaiting());
    }
}

TEST (KernelConvolutionTest, ChannelsStayApartAndMonoMatchesDirectConvolution)
{
    // Both channels are convolved as one packed signal: unrelated inputs must come out
    // unmixed, and a mono convolution must match as well.
    struct Case { int numChannels, kernelLength, announced, maxBlock; };
    const Case cases[] = { { 2, 4096, 64, 90 }, { 2, 1024, 512, 700 }, { 1, 4096, 64, 50 }, { 1, 512, 512, 300 } };

    for (const auto& c : cases)
    {
        KernelConvolution conv;
        conv.prepare (48000.0, c.announced, c.numChannels, c.kernelLength);
        const auto h = noise (c.kernelLength, 7, 4.0f / (float) c.kernelLength);
        publish (conv, h);
        ASSERT_TRUE (conv.applyPendingKernelNow());

        const int length = c.kernelLength + 4000;
        const Signal x[] = { noise (length, 21), noise (length, 22) };
        juce::AudioBuffer<float> buffer (c.numChannels, length);

        for (int ch = 0; ch < c.numChannels; ++ch)
            buffer.copyFrom (ch, 0, x[ch].data(), length);

        juce::Random random (c.maxBlock);

        for (int start = 0; start < length;)
        {
            const auto n = juce::jmin (length - start, 1 + random.nextInt (c.maxBlock));
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), c.numChannels, start, n);
            conv.process (view);
            start += n;
        }

        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            const auto reference = directConvolution (x[ch], h);
            const Signal y (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + length);
            EXPECT_LT (maxError (y, reference, 0, (size_t) length) / peak (reference), 1.0e-5f)
                << "channels " << c.numChannels << " kernel " << c.kernelLength << " channel " << ch;
        }
    }
}

// Every instruction-set path convolves as the portable path. The paths differ in more
// than rounding: on AVX-512 the 64-sample head and its 256-sample level take their own
// transforms in registers (bins in another order), elsewhere FFTW's; and the wide
// paths' multiply-adds are FMA. So they agree to a transform's rounding, 2e-6 of the
// peak, at the head sizes where the transforms differ and at one where they do not.
TEST (KernelConvolutionTest, EveryPathConvolvesAsThePortablePath)
{
    struct Case { int kernelLength, announced, maxBlock; };
    const Case cases[] = { { 4096, 64, 100 }, { 16384, 512, 700 } };

    for (const auto& c : cases)
    {
        const auto h = noise (c.kernelLength, c.kernelLength, 4.0f / (float) c.kernelLength);
        const auto x = noise (c.kernelLength + 3000, 5);
        std::vector<Signal> outputs;

        for (const auto path : CpuPathTestSupport::availablePaths())
        {
            const CpuPathTestSupport::ScopedCeiling ceiling (path);
            KernelConvolution conv;
            conv.prepare (48000.0, c.announced, 2, c.kernelLength);
            publish (conv, h);
            ASSERT_TRUE (conv.applyPendingKernelNow());
            outputs.push_back (runInRandomBlocks (conv, x, c.maxBlock, 3));
            EXPECT_LT (CpuPathTestSupport::relativeDifference (outputs.back(), outputs.front()), 2.0e-6f)
                << CpuPath::name (path) << ", kernel " << c.kernelLength << " announced " << c.announced;
        }
    }
}
