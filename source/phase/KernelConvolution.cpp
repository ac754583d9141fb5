#include "KernelConvolution.h"

#include "HeadTransform.h"
#include "SampleCopy.h"
#include "platform/PathDispatch.h"

#include <algorithm>
#include <cstring>

namespace
{
    // The loops below are built for every instruction-set level (PathDispatch.h): the
    // levels, not processor models, so that every maker's processors take the wide ones.

    constexpr int binsPerBlock = 16;
    constexpr int floatsPerBlock = 2 * binsPerBlock;

    using Block = float __attribute__ ((vector_size (64)));   // the 16 real or imaginary parts of a block
    using HalfBlock = float __attribute__ ((vector_size (32)));
    using QuarterBlock = float __attribute__ ((vector_size (16)));

    // Vectors by reference: passed by value they would take a different ABI on each path.
    template <typename Vector>
    inline void load (Vector& v, const float* p) noexcept       { std::memcpy (&v, p, sizeof (v)); }
    template <typename Vector>
    inline void store (float* p, const Vector& v) noexcept      { std::memcpy (p, &v, sizeof (v)); }

    // Adds to the four sums the products of one part of a block over the partitions:
    // x_p at xc + xOffsets[p], h_p at hc + p * floatsPerBlock. Each of the four products
    // has a sum of its own: with one sum per real or imaginary part, two dependent
    // multiply-adds per partition set the pace instead of the loads.
    template <typename Vector>
    BRELK_PATH_BODY void sumProducts (const float* xc, const int* xOffsets, const float* hc, int numPartitions,
                                      Vector& rr, Vector& ii, Vector& ri, Vector& ir) noexcept
    {
        for (int p = 0; p < numPartitions; ++p)
        {
            const auto* a = xc + xOffsets[p];
            const auto* b = hc + p * floatsPerBlock;
            Vector xr, xi, hr, hi;
            load (xr, a);
            load (xi, a + binsPerBlock);
            load (hr, b);
            load (hi, b + binsPerBlock);
            rr += xr * hr;
            ii += xi * hi;
            ri += xr * hi;
            ir += xi * hr;
        }
    }

    // y = re + i im (the real parts, then 16 floats on the imaginary ones), or y += that.
    template <typename Vector>
    BRELK_PATH_BODY void storeSum (float* y, const Vector& re, const Vector& im, bool add) noexcept
    {
        Vector yr = re, yi = im;

        if (add)
        {
            Vector old;
            load (old, y);
            yr += old;
            load (old, y + binsPerBlock);
            yi += old;
        }

        store (y, yr);
        store (y + binsPerBlock, yi);
    }

    // y (+)= sum over p of x_p * h_p over the blocks of 16 bins [from, to): block c of x_p
    // at c * xStride + xOffsets[p], of h_p at c * hStride + p * floatsPerBlock, of y at
    // c * floatsPerBlock; without add, y is overwritten. The sums stay in registers
    // across the partitions, so y is read and written once per call. A block goes in
    // parts of one register each: where the sums and loads of a whole one take more
    // than the sixteen registers (SSE2, AVX2), GCC kept the sums on the stack, and the
    // AVX2 build ran slower than the SSE2 one.
    template <typename Vector>
    BRELK_PATH_BODY void multiplyAddPartitionsBody (float* __restrict y, const float* x, int xStride, const int* xOffsets,
                                                    const float* h, int hStride, int numPartitions, int from, int to, bool add) noexcept
    {
        constexpr int lanes = (int) (sizeof (Vector) / sizeof (float));

        for (int c = from; c < to; ++c)
        {
            for (int part = 0; part < binsPerBlock; part += lanes)
            {
                Vector rr {}, ii {}, ri {}, ir {};
                sumProducts (x + c * xStride + part, xOffsets, h + c * hStride + part, numPartitions, rr, ii, ri, ir);
                storeSum (y + c * floatsPerBlock + part, Vector (rr - ii), Vector (ri + ir), add);
            }
        }
    }

    // As multiplyAddPartitions over the kernel blocks [from, to) of mirror pairs: kernel
    // block s holds pair s's first block c; its second block d (lanes reversed in x and
    // y) takes the conjugate of the same kernel block, read once for both.
    BRELK_PATH_BODY void multiplyAddMirroredBody (float* __restrict y, const float* x, int xStride, const int* xOffsets,
                                                  const float* h, int hStride, const HeadTransform::MirrorPair* pairs,
                                                  int numPartitions, int from, int to, bool add) noexcept
    {
        for (int s = from; s < to; ++s)
        {
            const auto c = pairs[s].first, d = pairs[s].second;
            const auto* xc = x + c * xStride;
            const auto* xd = x + d * xStride;
            const auto* hs = h + s * hStride;
            Block rr {}, ii {}, ri {}, ir {};

            if (c == d)
            {
                sumProducts (xc, xOffsets, hs, numPartitions, rr, ii, ri, ir);
            }
            else
            {
                Block rr2 {}, ii2 {}, ri2 {}, ir2 {};

                for (int p = 0; p < numPartitions; ++p)
                {
                    const auto* a = xc + xOffsets[p];
                    const auto* e = xd + xOffsets[p];
                    const auto* b = hs + p * floatsPerBlock;
                    Block xr, xi, ur, ui, hr, hi;
                    load (hr, b);
                    load (hi, b + binsPerBlock);
                    load (xr, a);
                    load (xi, a + binsPerBlock);
                    load (ur, e);
                    load (ui, e + binsPerBlock);
                    rr += xr * hr;
                    ii += xi * hi;
                    ri += xr * hi;
                    ir += xi * hr;
                    rr2 += ur * hr;
                    ii2 += ui * hi;
                    ri2 += ur * hi;
                    ir2 += ui * hr;
                }

                storeSum (y + d * floatsPerBlock, Block (rr2 + ii2), Block (ir2 - ri2), add);   // x conj (h)
            }

            storeSum (y + c * floatsPerBlock, Block (rr - ii), Block (ri + ir), add);
        }
    }

    // Interleaved bins -> blocks of 16 (block c at c * stride).
    BRELK_PATH_BODY void toBlocksBody (const std::complex<float>* bins, float* __restrict out, int stride, int n) noexcept
    {
        const auto* b = reinterpret_cast<const float*> (bins);

        for (int c = 0; c < n / binsPerBlock; ++c, b += floatsPerBlock, out += stride)
        {
            for (int j = 0; j < binsPerBlock; ++j)
            {
                out[j] = b[2 * j];
                out[binsPerBlock + j] = b[2 * j + 1];
            }
        }
    }

    // Blocks of 16 (one after the other) -> interleaved bins.
    BRELK_PATH_BODY void fromBlocksBody (const float* in, std::complex<float>* bins, int n) noexcept
    {
        auto* __restrict b = reinterpret_cast<float*> (bins);

        for (int c = 0; c < n / binsPerBlock; ++c, b += floatsPerBlock, in += floatsPerBlock)
        {
            for (int j = 0; j < binsPerBlock; ++j)
            {
                b[2 * j] = in[j];
                b[2 * j + 1] = in[binsPerBlock + j];
            }
        }
    }

    // Interleaved complex -> real and imaginary parts apart (spectra into split form, or
    // a packed output into its two channels).
    BRELK_PATH_BODY void splitBody (const std::complex<float>* bins, float* __restrict re, float* __restrict im, int n) noexcept
    {
        const auto* b = reinterpret_cast<const float*> (bins);

        for (int k = 0; k < n; ++k)
        {
            re[k] = b[2 * k];
            im[k] = b[2 * k + 1];
        }
    }

    // The inverse of split (spectra back for a transform, or two channels packed).
    BRELK_PATH_BODY void joinBody (const float* re, const float* im, std::complex<float>* bins, int n) noexcept
    {
        auto* b = reinterpret_cast<float*> (bins);

        for (int k = 0; k < n; ++k)
        {
            b[2 * k] = re[k];
            b[2 * k + 1] = im[k];
        }
    }

    // bins = t + x h, interleaved, from blocks (t one after the other, x and h at
    // c * xStride and c * hStride): the head's spectrum for one call.
    BRELK_PATH_BODY void multiplyAddJoinBody (const float* __restrict t, const float* __restrict x, int xStride,
                                              const float* __restrict h, int hStride, std::complex<float>* bins, int n) noexcept
    {
        auto* __restrict y = reinterpret_cast<float*> (bins);

        for (int c = 0; c < n / binsPerBlock; ++c, t += floatsPerBlock, x += xStride, h += hStride, y += floatsPerBlock)
        {
            for (int j = 0; j < binsPerBlock; ++j)
            {
                const auto xr = x[j], xi = x[binsPerBlock + j], hr = h[j], hi = h[binsPerBlock + j];
                y[2 * j]     = t[j] + xr * hr - xi * hi;
                y[2 * j + 1] = t[binsPerBlock + j] + xr * hi + xi * hr;
            }
        }
    }

    // Each loop on the instruction-set path in force (CpuPath).
    constexpr auto multiplyAddPartitions = &PathVariants<multiplyAddPartitionsBody<QuarterBlock>, multiplyAddPartitionsBody<HalfBlock>,
                                                         multiplyAddPartitionsBody<Block>>::run;
    constexpr auto multiplyAddMirrored = &PathVariants<multiplyAddMirroredBody>::run;
    constexpr auto toBlocks = &PathVariants<toBlocksBody>::run;
    constexpr auto fromBlocks = &PathVariants<fromBlocksBody>::run;
    constexpr auto split = &PathVariants<splitBody>::run;
    constexpr auto join = &PathVariants<joinBody>::run;
    constexpr auto multiplyAddJoin = &PathVariants<multiplyAddJoinBody>::run;

    // The ring holds the input at index (time & mask): a run of samples is at most two
    // copies. The two channels' rings are read packed as one complex signal.
    void readRingPacked (const float* a, const float* b, int mask, int64_t start, int count,
                         std::complex<float>* out) noexcept
    {
        const auto at = (int) (start & mask);
        const auto first = std::min (count, mask + 1 - at);
        join (a + at, b + at, out, first);
        join (a, b, out + first, count - first);
    }

    void writeRing (float* ring, int mask, int64_t start, int count, const float* in) noexcept
    {
        const auto at = (int) (start & mask);
        const auto first = std::min (count, mask + 1 - at);
        copySamples (ring + at, in, first);
        copySamples (ring, in + first, count - first);
    }

    int fftIndexFor (int blockSize) noexcept
    {
        // 2B = 128 -> 0, 256 -> 1, ...
        int index = 0;
        while ((PartitionPlan::minHeadSize << index) < blockSize)
            ++index;
        return index;
    }

    int log2Of (int x) noexcept
    {
        int order = 0;
        while ((1 << order) < x)
            ++order;
        return order;
    }
}

KernelConvolution::KernelConvolution() = default;
KernelConvolution::~KernelConvolution() = default;

void KernelConvolution::makeUnitImpulse (juce::AudioBuffer<float>& kernel, int length)
{
    length = juce::jmax (1, length);
    kernel.setSize (1, length, false, false, true);
    kernel.clear();
    kernel.setSample (0, length / 2, 1.0f);
}

int KernelConvolution::slotOf (int64_t block, int numSlots) noexcept
{
    return (int) (block & (numSlots - 1));   // numSlots is a power of two
}

void KernelConvolution::planTransforms (int maxBlockSize, int kernelLength)
{
    const int head = PartitionPlan::chooseHeadSize (maxBlockSize, juce::jmax (1, kernelLength));

    for (const auto& planned : PartitionPlan::plan (juce::jmax (1, kernelLength), head))
    {
        // Made and dropped: the planner keeps what it measured for the next ones.
        const ComplexFft audioSide (log2Of (2 * planned.blockSize));
        const RealFft workerSide (log2Of (2 * planned.blockSize));
    }
}

void KernelConvolution::prepare (double sampleRate, int maxBlockSize, int newNumChannels, int newKernelLength)
{
    numChannels = juce::jlimit (1, 2, newNumChannels);
    spec = { sampleRate, (juce::uint32) juce::jmax (maxBlockSize, 16), (juce::uint32) numChannels };
    kernelLength = juce::jmax (1, newKernelLength);

    headSize = PartitionPlan::chooseHeadSize (maxBlockSize, kernelLength);
    headOrder = log2Of (headSize);
    headInRegisters = 2 * headSize == HeadTransform::size && HeadTransform::isFast();
    levels.clear();
    totalBins = 0;
    int maxBlock = headSize;

    for (const auto& planned : PartitionPlan::plan (kernelLength, headSize))
    {
        Level level;
        level.blockSize = planned.blockSize;
        level.offset = planned.offset;
        level.numPartitions = planned.numPartitions;
        level.numBins = 2 * planned.blockSize;
        level.binOffset = totalBins;
        level.fftIndex = fftIndexFor (planned.blockSize);
        level.blockOrder = log2Of (planned.blockSize);
        level.numSlots = juce::nextPowerOfTwo (level.numPartitions + 1);
        level.inRegisters = headInRegisters && level.offset > 0 && 2 * level.blockSize == HeadTransform::levelSize;
        level.numKernelBlocks = level.numBins / binsPerBlock;
        level.pairs = nullptr;

        if (level.offset == 0 && headInRegisters)
        {
            level.numKernelBlocks = HeadTransform::numHeadPairs;
            level.pairs = HeadTransform::headPairs();
        }
        else if (level.inRegisters)
        {
            level.numKernelBlocks = HeadTransform::numLevelPairs;
            level.pairs = HeadTransform::levelPairs();
        }

        level.transformUnits = juce::jmax (1, (level.numPartitions + 1) / 3);
        level.slotOffsets.resize ((size_t) (2 * level.numSlots));

        for (int k = 0; k < 2 * level.numSlots; ++k)
            level.slotOffsets[(size_t) k] = ((-k) & (level.numSlots - 1)) * floatsPerBlock;

        {
            const auto weightOf = [&level] (int i)
            {
                return level.pairs != nullptr && level.pairs[i].first != level.pairs[i].second ? 2 : 1;
            };

            int totalWeight = 0;

            for (int i = 0; i < level.numKernelBlocks; ++i)
                totalWeight += weightOf (i);

            const auto steps = level.numPartitions;
            level.shareStart.assign ((size_t) steps + 1, level.numKernelBlocks);
            int i = 0, sum = 0;

            for (int t = 0; t < steps; ++t)
            {
                // The block whose middle reaches the step's share of the weight ends it.
                while (i < level.numKernelBlocks && (2 * sum + weightOf (i)) * steps <= 2 * totalWeight * t)
                    sum += weightOf (i++);

                level.shareStart[(size_t) t] = i;
            }
        }

        totalBins += level.numPartitions * level.numKernelBlocks * binsPerBlock;
        maxBlock = juce::jmax (maxBlock, planned.blockSize);
        levels.push_back (std::move (level));
    }

    fadeLength = juce::jmax (minFadeLength, maxBlock);

    for (auto& level : levels)
    {
        const auto isHead = level.offset == 0;
        const auto n = (size_t) (2 * level.numBins);
        level.history.assign ((size_t) level.numSlots * n, 0.0f);

        for (size_t k = 0; k < 2; ++k)
        {
            level.tail[k].assign (isHead ? n : 0, 0.0f);
            level.accumulated[k].assign (isHead ? 0 : n, 0.0f);

            for (size_t c = 0; c < 2; ++c)
            {
                level.ready[k][c].assign (isHead ? 0 : (size_t) level.blockSize, 0.0f);
                level.next[k][c].assign (isHead ? 0 : (size_t) level.blockSize, 0.0f);
            }
        }

        level.rangeStart = 0;
        level.jobBlock = -1;
        level.unitsDone = level.numUnits = 0;
        level.jobNumKernels = 0;
        level.tailMask = 1;
    }

    // Transforms for every partition size in use: packed complex ones on the audio
    // side, real ones for the kernels.
    audioFfts.clear();
    workerFfts.clear();
    audioFfts.resize ((size_t) fftIndexFor (maxBlock) + 1);
    workerFfts.resize (audioFfts.size());

    for (const auto& level : levels)
    {
        const auto index = (size_t) level.fftIndex;

        if (audioFfts[index] == nullptr)
        {
            audioFfts[index] = std::make_unique<ComplexFft> (log2Of (2 * level.blockSize));
            workerFfts[index] = std::make_unique<RealFft> (log2Of (2 * level.blockSize));
        }
    }

    const auto ringSize = (size_t) juce::nextPowerOfTwo (4 * maxBlock);
    ringMask = (int) ringSize - 1;

    for (auto& r : ring)
        r.assign (ringSize, 0.0f);

    time.assign ((size_t) (2 * maxBlock), {});
    bins.assign ((size_t) (2 * maxBlock), {});
    workerTime.assign ((size_t) (2 * maxBlock), 0.0f);
    workerBins.assign ((size_t) (2 * maxBlock), {});

    for (auto& perKernel : headOut)
        for (auto& out : perKernel)
            out.assign ((size_t) headSize, 0.0f);

    silence.assign ((size_t) headSize, 0.0f);

    for (auto& out : headTime)
        out.assign (headInRegisters ? (size_t) headSize : 0, 0.0f);

    slot.discardPending();
    active = 0;
    fading = false;
    fadeStart = 0;
    now = 0;

    juce::AudioBuffer<float> impulse;
    makeUnitImpulse (impulse, kernelLength);
    transform (impulse, kernels[0]);
    kernels[1].bins.assign ((size_t) (2 * totalBins), 0.0f);

    prepared = true;
    computeHeadTail (1);
}

void KernelConvolution::release()
{
    prepared = false;
    fading = false;
    now = 0;
    slot.release();
    workerKernel = {};
    levels.clear();
    std::vector<Level>().swap (levels);
    audioFfts.clear();
    workerFfts.clear();

    for (auto& k : kernels)
        Bins().swap (k.bins);

    for (auto* v : { &ring[0], &ring[1], &headOut[0][0], &headOut[0][1], &headOut[1][0], &headOut[1][1], &silence,
                     &headTime[0], &headTime[1] })
        AlignedFloats().swap (*v);

    FftBins().swap (time);
    FftBins().swap (bins);
    FftFloats().swap (workerTime);
    FftBins().swap (workerBins);
}

void KernelConvolution::transform (const juce::AudioBuffer<float>& kernel, Spectra& out)
{
    out.bins.resize ((size_t) (2 * totalBins));
    const auto length = kernel.getNumChannels() > 0 ? juce::jmin (kernel.getNumSamples(), kernelLength) : 0;

    for (const auto& level : levels)
    {
        const auto& fft = *workerFfts[(size_t) level.fftIndex];
        const auto b = level.blockSize;
        const auto scale = 1.0f / (float) (2 * b);   // the inverse transforms are unscaled

        for (int p = 0; p < level.numPartitions; ++p)
        {
            std::fill (workerTime.begin(), workerTime.begin() + 2 * b, 0.0f);
            const auto start = level.offset + p * b;
            const auto count = juce::jlimit (0, b, length - start);

            for (int i = 0; i < count; ++i)
                workerTime[(size_t) i] = kernel.getSample (0, start + i) * scale;

            auto* dest = out.bins.data() + 2 * level.binOffset + p * floatsPerBlock;
            const auto stride = level.numPartitions * floatsPerBlock;

            if (level.pairs != nullptr)
            {
                const float* re[HeadTransform::levelSize / 16];

                for (int v = 0; v < 2 * b / 16; ++v)
                    re[v] = workerTime.data() + 16 * v;

                // The whole spectrum, then the first block of each mirror pair.
                auto* whole = reinterpret_cast<float*> (workerBins.data());

                if (level.inRegisters)
                    HeadTransform::forwardLevel (re, nullptr, count, whole, floatsPerBlock);
                else
                    HeadTransform::forward (re, nullptr, count, whole, floatsPerBlock);

                for (int i = 0; i < level.numKernelBlocks; ++i)
                    std::memcpy (dest + i * stride, whole + level.pairs[i].first * floatsPerBlock,
                                 sizeof (float) * floatsPerBlock);

                continue;
            }

            fft.forward (workerTime.data(), workerBins.data());

            // A real kernel's spectrum is conjugate-symmetric: bins B + 1 .. 2B - 1 mirror 1 .. B - 1.
            for (int k = 1; k < b; ++k)
                workerBins[(size_t) (2 * b - k)] = std::conj (workerBins[(size_t) k]);

            toBlocks (workerBins.data(), dest, stride, level.numBins);
        }
    }
}

void KernelConvolution::publish()
{
    if (! prepared)
        return;

    transform (workerKernel, slot.getWriteBuffer());
    slot.publish();
}

const float* KernelConvolution::kernelBins (int kernel, const Level& level) const noexcept
{
    return kernels[kernel].bins.data() + 2 * level.binOffset;
}

int KernelConvolution::maskFor (int64_t rangeStart) const noexcept
{
    int mask = 0;

    if (! fading || rangeStart < fadeStart + fadeLength)
        mask |= 1 << active;

    if (fading && rangeStart >= fadeStart)
        mask |= 1 << (1 - active);

    return mask;
}

bool KernelConvolution::applyPendingKernelNow()
{
    if (! prepared)
        return false;

    // A kernel that process() has already taken up is still fading in: finishing the
    // fade puts it in force, which counts as applying it.
    const bool finishedFade = fading;

    if (fading)
    {
        active = 1 - active;
        fading = false;
    }

    auto* kernel = slot.take();

    if (kernel != nullptr)
    {
        kernels[1 - active].bins.swap (kernel->bins);
        active = 1 - active;
    }

    // Everything derived from the kernel is recomputed from the input's spectra.
    const auto mask = 1 << active;
    computeHeadTail (mask);

    for (auto& level : levels)
    {
        if (level.offset == 0)
            continue;

        const auto b = level.blockSize;

        auto& ready = level.ready[(size_t) active];

        if (level.rangeStart >= 2 * b)
        {
            convolveJob (level, active, level.rangeStart / b - 2, ready[0].data(), ready[1].data());
        }
        else
        {
            for (auto& out : ready)
                std::fill (out.begin(), out.end(), 0.0f);
        }

        if (level.jobBlock >= 0)
        {
            const auto e = now - level.jobStart;
            startJob (level);
            level.jobStart = now - e;
            runUnits (level, (int) ((level.numUnits * e + b - 1) / b));
        }
    }

    return kernel != nullptr || finishedFade;
}

void KernelConvolution::convolveJob (Level& level, int kernel, int64_t block, float* out0, float* out1) noexcept
{
    auto& acc = level.accumulated[(size_t) kernel];
    const auto n = level.numBins;
    const auto b = level.blockSize;

    accumulate (level, kernel, block, 0, level.numPartitions, 0, level.numKernelBlocks, acc);

    if (level.inRegisters)
    {
        HeadTransform::inverseLevel (acc.data(), out0, out1);
        return;
    }

    fromBlocks (acc.data(), bins.data(), n);
    audioFfts[(size_t) level.fftIndex]->inverse (bins.data(), time.data());
    split (time.data() + b, out0, out1, b);
}

void KernelConvolution::accumulate (const Level& level, int kernel, int64_t block, int firstPartition,
                                    int endPartition, int from, int to, Bins& y) noexcept
{
    constexpr int batch = 32;

    if (from >= to)
        return;

    if (firstPartition >= endPartition)
    {
        if (level.pairs == nullptr)
        {
            std::fill (y.begin() + from * floatsPerBlock, y.begin() + to * floatsPerBlock, 0.0f);
        }
        else
        {
            for (int i = from; i < to; ++i)
                for (auto c : { level.pairs[i].first, level.pairs[i].second })
                    std::fill_n (y.begin() + c * floatsPerBlock, floatsPerBlock, 0.0f);
        }
    }

    for (int p = firstPartition; p < endPartition; p += batch)
    {
        const auto count = juce::jmin (batch, endPartition - p);
        const auto s = slotOf (block - p, level.numSlots);   // then one slot back per partition
        const auto* offsets = level.slotOffsets.data() + (level.numSlots - s);

        const auto* h = kernelBins (kernel, level) + p * floatsPerBlock;
        const auto xStride = level.numSlots * floatsPerBlock;
        const auto hStride = level.numPartitions * floatsPerBlock;

        if (level.pairs != nullptr)
            multiplyAddMirrored (y.data(), level.history.data(), xStride, offsets, h, hStride, level.pairs,
                                 count, from, to, p > firstPartition);
        else
            multiplyAddPartitions (y.data(), level.history.data(), xStride, offsets, h, hStride,
                                   count, from, to, p > firstPartition);
    }
}

void KernelConvolution::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! prepared)
        return;

    const auto n = buffer.getNumSamples();
    const auto channelsToProcess = juce::jmin (numChannels, buffer.getNumChannels());

    if (channelsToProcess < 1 || n <= 0)
        return;

    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int done = 0; done < n;)
    {
        const auto position = (int) (now & (headSize - 1));
        const auto count = juce::jmin (n - done, headSize - position);
        processPiece (channels, channelsToProcess, done, count);
        done += count;
    }
}

void KernelConvolution::readWindow (int64_t start, int length) noexcept
{
    readRingPacked (ring[0].data(), ring[1].data(), ringMask, start, length, time.data());
}

void KernelConvolution::processPiece (float* const* channels, int channelsToProcess, int offset, int count) noexcept
{
    auto& head = levels.front();
    const auto block = now >> headOrder;
    const auto position = (int) (now & (headSize - 1));
    const auto windowStart = (block - 1) * headSize;
    const auto windowLength = headSize + position + count;
    const auto& fft = *audioFfts[(size_t) head.fftIndex];
    const auto n = head.numBins;
    const auto at = (size_t) (slotOf (block, head.numSlots) * floatsPerBlock);
    const auto xStride = head.numSlots * floatsPerBlock;
    const auto mask = head.tailMask;

    for (int c = 0; c < numChannels; ++c)
        writeRing (ring[c].data(), ringMask, now, count, c < channelsToProcess ? channels[c] + offset : silence.data());

    // Spectrum of the head window as it stands: the rest of the current block is still
    // zero, so the outputs up to the newest sample are already exact.
    auto* x = head.history.data() + at;

    if (headInRegisters)
    {
        // Read in place: the window starts at a multiple of 64 in a ring of a power of
        // two, so each run of 16 samples is contiguous.
        const float* re[HeadTransform::numBlocks];
        const float* im[HeadTransform::numBlocks];

        for (int v = 0; v < HeadTransform::numBlocks; ++v)
        {
            const auto i = (size_t) ((windowStart + 16 * v) & ringMask);
            re[v] = ring[0].data() + i;
            im[v] = ring[1].data() + i;
        }

        HeadTransform::forward (re, im, windowLength, x, xStride);
    }
    else
    {
        readWindow (windowStart, windowLength);
        std::fill (time.begin() + windowLength, time.begin() + 2 * headSize, std::complex<float>());
        fft.forward (time.data(), bins.data());
        toBlocks (bins.data(), x, xStride, n);
    }

    for (int k = 0; k < 2; ++k)
    {
        if ((mask & (1 << k)) == 0)
            continue;

        // With one kernel in force the output goes straight into the buffer (its input
        // is already in the ring); while fading both are kept for the crossfade.
        float* out[2] = { headOut[k][0].data(), headOut[k][1].data() };

        if (mask == (1 << k))
            for (int c = 0; c < channelsToProcess; ++c)
                out[c] = channels[c] + offset;

        size_t firstLevelToAdd = 1;

        if (headInRegisters)
        {
            HeadTransform::multiplyAddInverse (x, xStride, kernelBins (k, head), head.numPartitions * floatsPerBlock,
                                               head.tail[(size_t) k].data(), headTime[0].data(), headTime[1].data());

            // The head's output and the next level's in one pass.
            for (size_t c = 0; c < (size_t) channelsToProcess; ++c)
            {
                const auto* y = headTime[c].data() + position;

                if (levels.size() > 1)
                {
                    const auto* ready = levels[1].ready[(size_t) k][c].data() + (now - levels[1].rangeStart);

                    for (int i = 0; i < count; ++i)
                        out[c][i] = y[i] + ready[i];
                }
                else
                {
                    std::memcpy (out[c], y, sizeof (float) * (size_t) count);
                }
            }

            firstLevelToAdd = 2;
        }
        else
        {
            multiplyAddJoin (head.tail[(size_t) k].data(), x, xStride, kernelBins (k, head),
                             head.numPartitions * floatsPerBlock, bins.data(), n);
            fft.inverse (bins.data(), time.data());
            split (time.data() + headSize + position, out[0], out[1], count);
        }

        for (size_t l = firstLevelToAdd; l < levels.size(); ++l)
        {
            const auto& level = levels[l];
            const auto from = (size_t) (now - level.rangeStart);

            for (size_t c = 0; c < (size_t) channelsToProcess; ++c)
            {
                const auto* ready = level.ready[(size_t) k][c].data() + from;
                auto* y = out[c];

                for (int i = 0; i < count; ++i)
                    y[i] += ready[i];
            }
        }
    }

    if (mask == 3)
    {
        for (int c = 0; c < channelsToProcess; ++c)
        {
            auto* samples = channels[c] + offset;
            const auto* yOld = headOut[active][c].data();
            const auto* yNew = headOut[1 - active][c].data();
            const auto faded = (float) (now - fadeStart);

            for (int i = 0; i < count; ++i)
            {
                const auto g = (faded + (float) (i + 1)) / (float) fadeLength;
                samples[i] = yOld[i] + g * (yNew[i] - yOld[i]);
            }
        }
    }

    now += count;

    for (size_t l = 1; l < levels.size(); ++l)
    {
        auto& level = levels[l];

        if (level.jobBlock >= 0)
        {
            const auto e = now - level.jobStart;
            runUnits (level, (int) ((level.numUnits * e + level.blockSize - 1) >> level.blockOrder));
        }
    }

    if ((now & (headSize - 1)) == 0)
        atBoundary();
}

void KernelConvolution::atBoundary() noexcept
{
    if ((now & (fadeLength - 1)) == 0)
    {
        if (fading && now == fadeStart + fadeLength)
        {
            // The fade is complete: the new kernel is in force, the old one goes back
            // to the worker with the next kernel taken.
            active = 1 - active;
            fading = false;
        }

        if (! fading)
        {
            if (auto* kernel = slot.take())
            {
                kernels[1 - active].bins.swap (kernel->bins);
                fading = true;
                fadeStart = now + fadeLength;
            }
        }
    }

    for (size_t l = 1; l < levels.size(); ++l)
    {
        auto& level = levels[l];

        if ((now & (level.blockSize - 1)) != 0)
            continue;

        if (level.jobBlock >= 0)
            runUnits (level, level.numUnits);

        for (size_t k = 0; k < 2; ++k)
            for (size_t c = 0; c < 2; ++c)
                level.ready[k][c].swap (level.next[k][c]);

        level.rangeStart = now;
        level.jobBlock = (now >> level.blockOrder) - 1;
        level.jobStart = now;
        startJob (level);
    }

    computeHeadTail (maskFor (now));
}

void KernelConvolution::computeHeadTail (int mask) noexcept
{
    auto& head = levels.front();
    head.tailMask = mask;
    const auto block = now >> headOrder;

    for (int k = 0; k < 2; ++k)
    {
        if ((mask & (1 << k)) == 0)
            continue;

        auto& tail = head.tail[(size_t) k];
        accumulate (head, k, block, 1, head.numPartitions, 0, head.numKernelBlocks, tail);
    }
}

void KernelConvolution::startJob (Level& level) noexcept
{
    // The output of this job starts one block after the job: at (jobBlock + 2) x B.
    const auto mask = maskFor ((level.jobBlock + 2) * level.blockSize);
    level.jobNumKernels = 0;

    for (int k = 0; k < 2; ++k)
    {
        if ((mask & (1 << k)) == 0)
            continue;

        level.jobKernels[level.jobNumKernels++] = k;
    }

    level.unitsDone = 0;
    // The forward transform, then per kernel: the multiply-adds in numPartitions shares
    // of the bins, and the inverse transform. Each transform costs about a third of the
    // multiply-adds over all partitions, so it counts for that many units (the first
    // does it, the rest are empty): the calls of a block then do about equal work.
    level.numUnits = level.transformUnits + level.jobNumKernels * (level.numPartitions + level.transformUnits);
}

void KernelConvolution::runUnits (Level& level, int target) noexcept
{
    target = juce::jmin (target, level.numUnits);

    while (level.unitsDone < target)
        runUnit (level, level.unitsDone++);
}

void KernelConvolution::runUnit (Level& level, int unit) noexcept
{
    const auto b = level.blockSize;
    const auto n = level.numBins;
    const auto& fft = *audioFfts[(size_t) level.fftIndex];

    if (unit < level.transformUnits)
    {
        if (unit > 0)
            return;

        // Forward transform of the window [(j - 1) B, (j + 1) B).
        const auto windowStart = (level.jobBlock - 1) * b;
        auto* x = level.history.data() + (size_t) (slotOf (level.jobBlock, level.numSlots) * floatsPerBlock);

        if (level.inRegisters)
        {
            // Read in place, as the head's window.
            const float* re[HeadTransform::levelSize / 16];
            const float* im[HeadTransform::levelSize / 16];

            for (int v = 0; v < HeadTransform::levelSize / 16; ++v)
            {
                const auto i = (size_t) ((windowStart + 16 * v) & ringMask);
                re[v] = ring[0].data() + i;
                im[v] = ring[1].data() + i;
            }

            HeadTransform::forwardLevel (re, im, 2 * b, x, level.numSlots * floatsPerBlock);
            return;
        }

        readWindow (windowStart, 2 * b);
        fft.forward (time.data(), bins.data());
        toBlocks (bins.data(), x, level.numSlots * floatsPerBlock, n);
        return;
    }

    const auto v = unit - level.transformUnits;
    const auto k = level.jobKernels[v / (level.numPartitions + level.transformUnits)];
    const auto step = v % (level.numPartitions + level.transformUnits);
    auto& acc = level.accumulated[(size_t) k];

    if (step < level.numPartitions)
    {
        // Step s: every partition over the s-th share of the kernel's blocks of bins.
        accumulate (level, k, level.jobBlock, 0, level.numPartitions,
                    level.shareStart[(size_t) step], level.shareStart[(size_t) step + 1], acc);
        return;
    }

    if (step > level.numPartitions)
        return;

    if (level.inRegisters)
    {
        HeadTransform::inverseLevel (acc.data(), level.next[(size_t) k][0].data(), level.next[(size_t) k][1].data());
        return;
    }

    fromBlocks (acc.data(), bins.data(), n);
    fft.inverse (bins.data(), time.data());
    split (time.data() + b, level.next[(size_t) k][0].data(), level.next[(size_t) k][1].data(), b);
}
