#include "KernelConvolution.h"

#include <algorithm>
#include <cstring>

namespace
{
    using Vec = float __attribute__ ((vector_size (32)));   // eight bins

    // By reference: a vector passed by value would change the ABI between the clones.
    inline void load (Vec& v, const float* p) noexcept          { std::memcpy (&v, p, sizeof (v)); }
    inline void store (float* p, const Vec& v) noexcept         { std::memcpy (p, &v, sizeof (v)); }

    // The clones dispatch on the instruction set level (AVX2 + FMA): "arch=haswell"
    // would dispatch on the processor model and leave other makers on the default.
    // None under ThreadSanitizer: the clones' resolvers run before its runtime exists.

    // y += sum over p of x_p * h_p, split-complex, over bins [from, to): x_p at
    // xOffsets[p] in xr / xi, h_p at p * hStride in hr / hi. The sums stay in registers
    // across the partitions, so y is read and written once per call.
   #if defined (__GNUC__) && ! defined (__clang__) && defined (__x86_64__) && ! defined (__SANITIZE_THREAD__)
    __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
   #endif
    void multiplyAddPartitions (float* __restrict yr, float* __restrict yi,
                                const float* xr, const float* xi, const int* xOffsets,
                                const float* hr, const float* hi, int hStride,
                                int numPartitions, int from, int to) noexcept
    {
        int k = from;

        for (; k + 16 <= to; k += 16)
        {
            Vec r0, r1, i0, i1;
            load (r0, yr + k);
            load (r1, yr + k + 8);
            load (i0, yi + k);
            load (i1, yi + k + 8);

            for (int p = 0; p < numPartitions; ++p)
            {
                const auto* ar = xr + xOffsets[p] + k;
                const auto* ai = xi + xOffsets[p] + k;
                const auto* br = hr + p * hStride + k;
                const auto* bi = hi + p * hStride + k;
                Vec xr0, xr1, xi0, xi1, hr0, hr1, hi0, hi1;
                load (xr0, ar);
                load (xr1, ar + 8);
                load (xi0, ai);
                load (xi1, ai + 8);
                load (hr0, br);
                load (hr1, br + 8);
                load (hi0, bi);
                load (hi1, bi + 8);
                r0 += xr0 * hr0 - xi0 * hi0;
                r1 += xr1 * hr1 - xi1 * hi1;
                i0 += xr0 * hi0 + xi0 * hr0;
                i1 += xr1 * hi1 + xi1 * hr1;
            }

            store (yr + k, r0);
            store (yr + k + 8, r1);
            store (yi + k, i0);
            store (yi + k + 8, i1);
        }

        for (; k < to; ++k)
        {
            auto r = yr[k], i = yi[k];

            for (int p = 0; p < numPartitions; ++p)
            {
                const auto a = xr[xOffsets[p] + k], b = xi[xOffsets[p] + k];
                const auto c = hr[p * hStride + k], d = hi[p * hStride + k];
                r += a * c - b * d;
                i += a * d + b * c;
            }

            yr[k] = r;
            yi[k] = i;
        }
    }

    // As multiplyAddPartitions, for two channels against the same kernel partitions, so
    // each kernel spectrum is read once. Every sum is a chain of fused multiply-adds with
    // eight chains in flight, which keeps the multiply-add units busy.
   #if defined (__GNUC__) && ! defined (__clang__) && defined (__x86_64__) && ! defined (__SANITIZE_THREAD__)
    __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
   #endif
    void multiplyAddPartitionsStereo (float* __restrict ar, float* __restrict ai,
                                      float* __restrict br, float* __restrict bi,
                                      const float* xar, const float* xai,
                                      const float* xbr, const float* xbi, const int* xOffsets,
                                      const float* hr, const float* hi, int hStride,
                                      int numPartitions, int from, int to) noexcept
    {
        int k = from;

        for (; k + 16 <= to; k += 16)
        {
            Vec ar0, ar1, ai0, ai1, br0, br1, bi0, bi1;
            load (ar0, ar + k);
            load (ar1, ar + k + 8);
            load (ai0, ai + k);
            load (ai1, ai + k + 8);
            load (br0, br + k);
            load (br1, br + k + 8);
            load (bi0, bi + k);
            load (bi1, bi + k + 8);

            for (int p = 0; p < numPartitions; ++p)
            {
                const auto* hrp = hr + p * hStride + k;
                const auto* hip = hi + p * hStride + k;
                const auto at = xOffsets[p] + k;
                Vec hr0, hr1, hi0, hi1, xr0, xr1, xi0, xi1;
                load (hr0, hrp);
                load (hr1, hrp + 8);
                load (hi0, hip);
                load (hi1, hip + 8);

                load (xr0, xar + at);
                load (xr1, xar + at + 8);
                load (xi0, xai + at);
                load (xi1, xai + at + 8);
                ar0 += xr0 * hr0;  ar0 -= xi0 * hi0;
                ar1 += xr1 * hr1;  ar1 -= xi1 * hi1;
                ai0 += xr0 * hi0;  ai0 += xi0 * hr0;
                ai1 += xr1 * hi1;  ai1 += xi1 * hr1;

                load (xr0, xbr + at);
                load (xr1, xbr + at + 8);
                load (xi0, xbi + at);
                load (xi1, xbi + at + 8);
                br0 += xr0 * hr0;  br0 -= xi0 * hi0;
                br1 += xr1 * hr1;  br1 -= xi1 * hi1;
                bi0 += xr0 * hi0;  bi0 += xi0 * hr0;
                bi1 += xr1 * hi1;  bi1 += xi1 * hr1;
            }

            store (ar + k, ar0);
            store (ar + k + 8, ar1);
            store (ai + k, ai0);
            store (ai + k + 8, ai1);
            store (br + k, br0);
            store (br + k + 8, br1);
            store (bi + k, bi0);
            store (bi + k + 8, bi1);
        }

        if (k < to)
        {
            multiplyAddPartitions (ar, ai, xar, xai, xOffsets, hr, hi, hStride, numPartitions, k, to);
            multiplyAddPartitions (br, bi, xbr, xbi, xOffsets, hr, hi, hStride, numPartitions, k, to);
        }
    }

   #if defined (__GNUC__) && ! defined (__clang__) && defined (__x86_64__) && ! defined (__SANITIZE_THREAD__)
    __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
   #endif
    void split (const std::complex<float>* bins, float* __restrict re, float* __restrict im, int n) noexcept
    {
        const auto* b = reinterpret_cast<const float*> (bins);

        for (int k = 0; k < n; ++k)
        {
            re[k] = b[2 * k];
            im[k] = b[2 * k + 1];
        }
    }

   #if defined (__GNUC__) && ! defined (__clang__) && defined (__x86_64__) && ! defined (__SANITIZE_THREAD__)
    __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
   #endif
    void join (const float* re, const float* im, std::complex<float>* bins, int n) noexcept
    {
        auto* b = reinterpret_cast<float*> (bins);

        for (int k = 0; k < n; ++k)
        {
            b[2 * k] = re[k];
            b[2 * k + 1] = im[k];
        }
    }

    // bins = t + x h, interleaved from split parts: the head's spectrum for one call.
   #if defined (__GNUC__) && ! defined (__clang__) && defined (__x86_64__) && ! defined (__SANITIZE_THREAD__)
    __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
   #endif
    void multiplyAddJoin (const float* __restrict tr, const float* __restrict ti,
                          const float* __restrict xr, const float* __restrict xi,
                          const float* __restrict hr, const float* __restrict hi,
                          std::complex<float>* bins, int n) noexcept
    {
        auto* __restrict y = reinterpret_cast<float*> (bins);

        for (int k = 0; k < n; ++k)
        {
            y[2 * k]     = tr[k] + xr[k] * hr[k] - xi[k] * hi[k];
            y[2 * k + 1] = ti[k] + xr[k] * hi[k] + xi[k] * hr[k];
        }
    }

    // The ring holds the input at index (time & mask): a run of samples is at most two copies.
    void readRing (const float* ring, int mask, int64_t start, int count, float* out) noexcept
    {
        const auto at = (int) (start & mask);
        const auto first = std::min (count, mask + 1 - at);
        std::memcpy (out, ring + at, sizeof (float) * (size_t) first);
        std::memcpy (out + first, ring, sizeof (float) * (size_t) (count - first));
    }

    void writeRing (float* ring, int mask, int64_t start, int count, const float* in) noexcept
    {
        const auto at = (int) (start & mask);
        const auto first = std::min (count, mask + 1 - at);
        std::memcpy (ring + at, in, sizeof (float) * (size_t) first);
        std::memcpy (ring, in + first, sizeof (float) * (size_t) (count - first));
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

void KernelConvolution::SplitBins::free()
{
    std::vector<float>().swap (re);
    std::vector<float>().swap (im);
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
    const auto s = (int) (block % numSlots);
    return s < 0 ? s + numSlots : s;
}

void KernelConvolution::prepare (double sampleRate, int maxBlockSize, int newNumChannels, int newKernelLength)
{
    numChannels = juce::jlimit (1, 2, newNumChannels);
    spec = { sampleRate, (juce::uint32) juce::jmax (maxBlockSize, 16), (juce::uint32) numChannels };
    kernelLength = juce::jmax (1, newKernelLength);

    headSize = PartitionPlan::chooseHeadSize (maxBlockSize, kernelLength);
    levels.clear();
    totalBins = 0;
    int maxBlock = headSize;

    for (const auto& planned : PartitionPlan::plan (kernelLength, headSize))
    {
        Level level;
        level.blockSize = planned.blockSize;
        level.offset = planned.offset;
        level.numPartitions = planned.numPartitions;
        level.numBins = planned.blockSize + 1;
        level.binOffset = totalBins;
        level.fftIndex = fftIndexFor (planned.blockSize);
        level.numSlots = level.numPartitions + 1;
        totalBins += level.numPartitions * level.numBins;
        maxBlock = juce::jmax (maxBlock, planned.blockSize);
        levels.push_back (std::move (level));
    }

    fadeLength = juce::jmax (minFadeLength, maxBlock);

    for (auto& level : levels)
    {
        const auto historySize = (size_t) (level.numSlots * level.numBins);
        const auto isHead = level.offset == 0;

        for (int c = 0; c < 2; ++c)
        {
            level.history[c].assign (c < numChannels ? historySize : 0);

            const auto channelUsed = c < numChannels;
            const auto ch = (size_t) c;

            for (size_t k = 0; k < 2; ++k)
            {
                level.tail[k][ch].assign (isHead && channelUsed ? (size_t) level.numBins : 0);
                level.accumulated[k][ch].assign (! isHead && channelUsed ? (size_t) level.numBins : 0);
                level.ready[k][ch].assign (! isHead && channelUsed ? (size_t) level.blockSize : 0, 0.0f);
                level.next[k][ch].assign (! isHead && channelUsed ? (size_t) level.blockSize : 0, 0.0f);
            }
        }

        level.rangeStart = 0;
        level.jobBlock = -1;
        level.unitsDone = level.numUnits = 0;
        level.jobNumKernels = 0;
        level.tailMask = 1;
    }

    // Transforms for every partition size in use, on both sides.
    audioFfts.clear();
    workerFfts.clear();
    audioFfts.resize ((size_t) fftIndexFor (maxBlock) + 1);
    workerFfts.resize (audioFfts.size());

    for (const auto& level : levels)
    {
        const auto index = (size_t) level.fftIndex;

        if (audioFfts[index] == nullptr)
        {
            audioFfts[index] = std::make_unique<RealFft> (log2Of (2 * level.blockSize));
            workerFfts[index] = std::make_unique<RealFft> (log2Of (2 * level.blockSize));
        }
    }

    const auto ringSize = (size_t) juce::nextPowerOfTwo (4 * maxBlock);
    ringMask = (int) ringSize - 1;

    for (int c = 0; c < 2; ++c)
        ring[c].assign (c < numChannels ? ringSize : 0, 0.0f);

    time.assign ((size_t) (2 * maxBlock), 0.0f);
    bins.assign ((size_t) (maxBlock + 1), {});
    workerTime.assign ((size_t) (2 * maxBlock), 0.0f);
    workerBins.assign ((size_t) (maxBlock + 1), {});
    headOut[0].assign ((size_t) headSize, 0.0f);
    headOut[1].assign ((size_t) headSize, 0.0f);
    silence.assign ((size_t) headSize, 0.0f);

    slot.discardPending();
    active = 0;
    fading = false;
    fadeStart = 0;
    now = 0;

    juce::AudioBuffer<float> impulse;
    makeUnitImpulse (impulse, kernelLength);
    transform (impulse, kernels[0]);
    kernels[1].bins.assign ((size_t) totalBins);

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
        k.bins.free();

    for (auto* v : { &ring[0], &ring[1], &headOut[0], &headOut[1], &silence })
        std::vector<float>().swap (*v);

    FftFloats().swap (time);
    FftFloats().swap (workerTime);
    FftBins().swap (bins);
    FftBins().swap (workerBins);
}

void KernelConvolution::transform (const juce::AudioBuffer<float>& kernel, Spectra& out)
{
    out.bins.re.resize ((size_t) totalBins);
    out.bins.im.resize ((size_t) totalBins);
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

            fft.forward (workerTime.data(), workerBins.data());
            const auto at = (size_t) (level.binOffset + p * level.numBins);
            split (workerBins.data(), out.bins.re.data() + at, out.bins.im.data() + at, level.numBins);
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

const float* KernelConvolution::kernelRe (int kernel, const Level& level, int partition) const noexcept
{
    return kernels[kernel].bins.re.data() + level.binOffset + partition * level.numBins;
}

const float* KernelConvolution::kernelIm (int kernel, const Level& level, int partition) const noexcept
{
    return kernels[kernel].bins.im.data() + level.binOffset + partition * level.numBins;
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
        kernels[1 - active].bins.re.swap (kernel->bins.re);
        kernels[1 - active].bins.im.swap (kernel->bins.im);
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

        for (int c = 0; c < numChannels; ++c)
        {
            auto& out = level.ready[(size_t) active][(size_t) c];

            if (level.rangeStart >= 2 * b)
                convolveJob (level, active, c, level.rangeStart / b - 2, out.data());
            else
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

void KernelConvolution::convolveJob (Level& level, int kernel, int channel, int64_t block, float* out) noexcept
{
    auto& acc = level.accumulated[(size_t) kernel][(size_t) channel];
    std::fill (acc.re.begin(), acc.re.end(), 0.0f);
    std::fill (acc.im.begin(), acc.im.end(), 0.0f);
    const auto n = level.numBins;

    SplitBins* y[] = { &acc };
    accumulate (level, kernel, channel, 1, block, 0, level.numPartitions, 0, n, y);
    join (acc.re.data(), acc.im.data(), bins.data(), n);
    audioFfts[(size_t) level.fftIndex]->inverse (bins.data(), time.data());
    std::copy_n (time.data() + level.blockSize, level.blockSize, out);
}

void KernelConvolution::accumulate (const Level& level, int kernel, int firstChannel, int channels, int64_t block,
                                    int firstPartition, int endPartition, int from, int to, SplitBins* const* y) noexcept
{
    constexpr int batch = 32;
    int offsets[batch];
    const auto& xa = level.history[firstChannel];
    const auto& xb = level.history[channels > 1 ? firstChannel + 1 : firstChannel];

    for (int p = firstPartition; p < endPartition; p += batch)
    {
        const auto count = juce::jmin (batch, endPartition - p);
        auto s = slotOf (block - p, level.numSlots);   // then one slot back per partition

        for (int i = 0; i < count; ++i)
        {
            offsets[i] = s * level.numBins;
            s = s > 0 ? s - 1 : level.numSlots - 1;
        }

        if (channels > 1)
            multiplyAddPartitionsStereo (y[0]->re.data(), y[0]->im.data(), y[1]->re.data(), y[1]->im.data(),
                                         xa.re.data(), xa.im.data(), xb.re.data(), xb.im.data(), offsets,
                                         kernelRe (kernel, level, p), kernelIm (kernel, level, p), level.numBins,
                                         count, from, to);
        else
            multiplyAddPartitions (y[0]->re.data(), y[0]->im.data(), xa.re.data(), xa.im.data(), offsets,
                                   kernelRe (kernel, level, p), kernelIm (kernel, level, p), level.numBins,
                                   count, from, to);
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
        const auto position = (int) (now % headSize);
        const auto count = juce::jmin (n - done, headSize - position);
        processPiece (channels, channelsToProcess, done, count);
        done += count;
    }
}

void KernelConvolution::processPiece (float* const* channels, int channelsToProcess, int offset, int count) noexcept
{
    auto& head = levels.front();
    const auto block = now / headSize;
    const auto position = (int) (now - block * headSize);
    const auto windowStart = (block - 1) * headSize;
    const auto windowLength = headSize + position + count;
    const auto& fft = *audioFfts[(size_t) head.fftIndex];
    const auto n = head.numBins;
    const auto at = (size_t) (slotOf (block, head.numSlots) * n);
    const auto mask = head.tailMask;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* input = c < channelsToProcess ? channels[c] + offset : silence.data();
        auto* r = ring[c].data();

        writeRing (r, ringMask, now, count, input);

        // Spectrum of the head window as it stands: the rest of the current block is
        // still zero, so the outputs up to the newest sample are already exact.
        readRing (r, ringMask, windowStart, windowLength, time.data());

        std::fill (time.begin() + windowLength, time.begin() + 2 * headSize, 0.0f);
        fft.forward (time.data(), bins.data());
        auto& x = head.history[c];
        split (bins.data(), x.re.data() + at, x.im.data() + at, n);

        for (int k = 0; k < 2; ++k)
        {
            if ((mask & (1 << k)) == 0)
                continue;

            const auto& tail = head.tail[(size_t) k][(size_t) c];
            multiplyAddJoin (tail.re.data(), tail.im.data(), x.re.data() + at, x.im.data() + at,
                             kernelRe (k, head, 0), kernelIm (k, head, 0), bins.data(), n);

            fft.inverse (bins.data(), time.data());
            auto* out = headOut[k].data();
            std::copy_n (time.data() + headSize + position, count, out);

            for (size_t l = 1; l < levels.size(); ++l)
            {
                const auto& level = levels[l];
                const auto* ready = level.ready[(size_t) k][(size_t) c].data() + (now - level.rangeStart);

                for (int i = 0; i < count; ++i)
                    out[i] += ready[i];
            }
        }

        if (c >= channelsToProcess)
            continue;

        auto* samples = channels[c] + offset;

        if (mask == (1 << active))
        {
            std::copy_n (headOut[active].data(), count, samples);
        }
        else if (mask == (1 << (1 - active)))
        {
            std::copy_n (headOut[1 - active].data(), count, samples);
        }
        else
        {
            const auto* yOld = headOut[active].data();
            const auto* yNew = headOut[1 - active].data();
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
            runUnits (level, (int) ((level.numUnits * e + level.blockSize - 1) / level.blockSize));
        }
    }

    if (now % headSize == 0)
        atBoundary();
}

void KernelConvolution::atBoundary() noexcept
{
    if (now % fadeLength == 0)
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
                kernels[1 - active].bins.re.swap (kernel->bins.re);
                kernels[1 - active].bins.im.swap (kernel->bins.im);
                fading = true;
                fadeStart = now + fadeLength;
            }
        }
    }

    for (size_t l = 1; l < levels.size(); ++l)
    {
        auto& level = levels[l];

        if (now % level.blockSize != 0)
            continue;

        if (level.jobBlock >= 0)
            runUnits (level, level.numUnits);

        for (size_t k = 0; k < 2; ++k)
            for (size_t c = 0; c < (size_t) numChannels; ++c)
                level.ready[k][c].swap (level.next[k][c]);

        level.rangeStart = now;
        level.jobBlock = now / level.blockSize - 1;
        level.jobStart = now;
        startJob (level);
    }

    computeHeadTail (maskFor (now));
}

void KernelConvolution::computeHeadTail (int mask) noexcept
{
    auto& head = levels.front();
    head.tailMask = mask;
    const auto block = now / headSize;
    const auto n = head.numBins;

    for (int k = 0; k < 2; ++k)
    {
        if ((mask & (1 << k)) == 0)
            continue;

        SplitBins* y[2] {};

        for (int c = 0; c < numChannels; ++c)
        {
            auto& tail = head.tail[(size_t) k][(size_t) c];
            std::fill (tail.re.begin(), tail.re.end(), 0.0f);
            std::fill (tail.im.begin(), tail.im.end(), 0.0f);
            y[c] = &tail;
        }

        accumulate (head, k, 0, numChannels, block, 1, head.numPartitions, 0, n, y);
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

        for (int c = 0; c < numChannels; ++c)
        {
            auto& acc = level.accumulated[(size_t) k][(size_t) c];
            std::fill (acc.re.begin(), acc.re.end(), 0.0f);
            std::fill (acc.im.begin(), acc.im.end(), 0.0f);
        }
    }

    level.unitsDone = 0;
    // Forward transforms, then per kernel: the multiply-adds of both channels in
    // numPartitions shares of the bins, and an inverse transform per channel.
    level.numUnits = numChannels + level.jobNumKernels * (level.numPartitions + numChannels);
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

    if (unit < numChannels)
    {
        // Forward transform of the window [(j - 1) B, (j + 1) B).
        const auto c = unit;
        const auto* r = ring[c].data();
        readRing (r, ringMask, (level.jobBlock - 1) * b, 2 * b, time.data());

        fft.forward (time.data(), bins.data());
        const auto at = (size_t) (slotOf (level.jobBlock, level.numSlots) * n);
        split (bins.data(), level.history[c].re.data() + at, level.history[c].im.data() + at, n);
        return;
    }

    const auto v = unit - numChannels;
    const auto k = level.jobKernels[v / (level.numPartitions + numChannels)];
    const auto step = v % (level.numPartitions + numChannels);

    if (step < level.numPartitions)
    {
        // Step s: every partition over the s-th share of the bins.
        const auto share = ((n + level.numPartitions - 1) / level.numPartitions + 15) & ~15;
        const auto from = juce::jmin (n, step * share);
        const auto to = juce::jmin (n, from + share);
        SplitBins* y[] = { &level.accumulated[(size_t) k][0], &level.accumulated[(size_t) k][1] };
        accumulate (level, k, 0, numChannels, level.jobBlock, 0, level.numPartitions, from, to, y);
        return;
    }

    const auto c = (size_t) (step - level.numPartitions);
    auto& acc = level.accumulated[(size_t) k][c];
    join (acc.re.data(), acc.im.data(), bins.data(), n);
    fft.inverse (bins.data(), time.data());
    std::copy_n (time.data() + b, b, level.next[(size_t) k][c].data());
}
