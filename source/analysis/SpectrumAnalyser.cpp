/*
 * Computes a smoothed, peak-held spectrum of the channel mean and hands it to other threads
 * without locks. pushSamples() writes the mean into a 4096-sample ring and calls processFrame()
 * every hopSize samples. processFrame() reads the ring oldest first through the window, runs the
 * FFT, turns the bins into dB and updates the smoothed and peak levels. publishFrame() then copies
 * both into one of two slots and advances frameCounter, which readFrame() checks before and after
 * copying. The window exists only after prepare().
 */
#include "SpectrumAnalyser.h"

#include "platform/PathDispatch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
    // 10 log10 (power) for power > 0, within about 1e-5 dB: exponent and mantissa
    // taken apart, log2 of the mantissa (in [sqrt 0.5, sqrt 2)) by its atanh series.
    // Branch-free, so the loop over the bins vectorises.
    inline float powerToDb (float power) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &power, sizeof (bits));
        // Shift the mantissa range so that it is centred on 1.
        const std::uint32_t shifted = bits - 0x3f3504f3u;   // bits of sqrt(0.5)
        const auto exponent = (float) ((std::int32_t) shifted >> 23);
        // For example, powers 1, 2 and 0.5 give exponents 0, 1 and -1, since the wrapped
        // difference shifts right as a negative number. Each gives a mantissa of exactly 1, so the
        // results are 0, 3.0103 and -3.0103 dB.
        const std::uint32_t mantissaBits = (shifted & 0x007fffffu) + 0x3f3504f3u;
        float mantissa;
        std::memcpy (&mantissa, &mantissaBits, sizeof (mantissa));

        const auto t = (mantissa - 1.0f) / (mantissa + 1.0f);
        const auto t2 = t * t;
        // Since ln m = 2 atanh t with t = (m - 1) / (m + 1), |t| stays below about 0.172 over the
        // mantissa range.
        const auto series = t * (2.0f + t2 * (2.0f / 3.0f + t2 * (2.0f / 5.0f + t2 * (2.0f / 7.0f + t2 * (2.0f / 9.0f)))));
        constexpr float dbPerLn = 4.342944819f;     // 10 / ln 10
        constexpr float dbPerOctave = 3.010299957f; // 10 log10 2
        return exponent * dbPerOctave + series * dbPerLn;
    }

    constexpr int numBins = SpectrumAnalyser::numBins;

    // The loops over the bins are built for every instruction-set path (PathDispatch.h).

    // |X| / 2048 above 1e-9 in dB, else the floor: on the power, 10 log10 (|X|^2 / 2048^2).
    BRELK_PATH_BODY void binLevelsBody (const float* __restrict bins, float* __restrict levelDb) noexcept
    {
        constexpr float powerScale = 1.0f / ((float) numBins * (float) numBins);
        constexpr float powerFloor = 1.0e-18f;

        for (int k = 0; k < numBins; ++k)
        {
            // The spectrum is read as interleaved real and imaginary floats; the last of its
            // fftSize / 2 + 1 bins is not read.
            const auto re = bins[2 * k], im = bins[2 * k + 1];
            const auto power = (re * re + im * im) * powerScale;
            // powerToDb needs a positive input, so it always gets at least the floor; the select
            // below drops the result for bins at or below the floor.
            const auto db = powerToDb (std::max (power, powerFloor));   // computed for every bin: no branch
            levelDb[k] = power > powerFloor ? db : SpectrumAnalyser::floorDb;
        }
    }

    BRELK_PATH_BODY void smoothLevelsBody (const float* __restrict levelDb, float* __restrict smoothedDb, float* __restrict peakDb,
                                           float rise, float fall) noexcept
    {
        for (int k = 0; k < numBins; ++k)
        {
            const auto d = levelDb[k];
            const auto previous = smoothedDb[k];
            // With speed 0.5, rise is 0.525 and fall is 0.21. Starting from -60, a level of -40
            // gives -49.5 and a level of -80 gives -64.2.
            const auto sm = previous + (d - previous) * (d > previous ? rise : fall);
            smoothedDb[k] = sm;

            const auto p = peakDb[k];
            // A rise is taken at once; otherwise the peak closes 4 % of its gap to the smoothed
            // level per frame. For example, a peak of -20 over a smoothed -60 becomes -21.6.
            const auto fallen = p - 0.04f * (p - sm);
            peakDb[k] = sm > p ? sm : fallen;
        }
    }

    constexpr auto binLevels = &PathVariants<binLevelsBody>::run;
    constexpr auto smoothLevels = &PathVariants<smoothLevelsBody>::run;
}

SpectrumAnalyser::SpectrumAnalyser()
    : frame ((size_t) fftSize, 0.0f), spectrum ((size_t) fftSize / 2 + 1)
{
    for (auto& slot : publishedSmoothed)
        for (auto& v : slot)
            v.store (0.0f, std::memory_order_relaxed);

    for (auto& slot : publishedPeak)
        for (auto& v : slot)
            v.store (0.0f, std::memory_order_relaxed);
}

void SpectrumAnalyser::prepare (double newSampleRate)
{
    sampleRate.store (newSampleRate, std::memory_order_relaxed);

    for (int i = 0; i < fftSize; ++i)
        window[i] = 0.5f * (1.0f - std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) (fftSize - 1)));

    reset();
}

void SpectrumAnalyser::reset() noexcept
{
    std::fill (std::begin (fifo), std::end (fifo), 0.0f);
    std::fill (frame.begin(), frame.end(), 0.0f);
    std::fill (std::begin (smoothedDb), std::end (smoothedDb), floorDb);
    std::fill (std::begin (peakDb), std::end (peakDb), floorDb);
    fifoIndex = 0;
    hopCounter = 0;
    // Publishing advances frameCounter, so readers see the cleared levels at once.
    publishFrame();
}

void SpectrumAnalyser::pushSamples (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto n = buffer.getNumSamples();

    if (numChannels <= 0 || n <= 0 || frozen.load (std::memory_order_relaxed))
        return;

    const auto scale = 1.0f / (float) numChannels;

    // In runs that end at a frame or at the end of the ring, channel by channel.
    for (int done = 0; done < n;)
    {
        // Each run stays contiguous in the ring and ends exactly at a hop. For example, fifoIndex
        // 4000, hopCounter 500 and 512 samples left give min(512, 524, 96) = 96.
        const auto count = std::min ({ n - done, hopSize - hopCounter, fftSize - fifoIndex });
        auto* out = fifo + fifoIndex;
        const auto* first = buffer.getReadPointer (0, done);

        for (int i = 0; i < count; ++i)
            out[i] = first[i];

        for (int c = 1; c < numChannels; ++c)
        {
            const auto* in = buffer.getReadPointer (c, done);

            for (int i = 0; i < count; ++i)
                out[i] += in[i];
        }

        if (numChannels > 1)
            for (int i = 0; i < count; ++i)
                out[i] *= scale;

        done += count;
        fifoIndex = (fifoIndex + count) & (fftSize - 1);
        hopCounter += count;

        if (hopCounter >= hopSize)
        {
            hopCounter = 0;
            processFrame();
        }
    }
}

void SpectrumAnalyser::processFrame() noexcept
{
    // Oldest sample first.
    const auto firstPart = fftSize - fifoIndex;

    // fifoIndex is the next write position and so also holds the oldest sample; the firstPart
    // samples from it to the ring's end come first.
    for (int i = 0; i < firstPart; ++i)
        frame[(size_t) i] = fifo[fifoIndex + i] * window[i];

    for (int i = firstPart; i < fftSize; ++i)
        frame[(size_t) i] = fifo[i - firstPart] * window[i];

    fft.forward (frame.data(), spectrum.data());

    binLevels (reinterpret_cast<const float*> (spectrum.data()), levelDb);
    smoothLevels (levelDb, smoothedDb, peakDb, 0.15f + 0.75f * speed, 0.02f + 0.38f * speed);

    publishFrame();
}

void SpectrumAnalyser::publishFrame() noexcept
{
    const auto next = frameCounter.load (std::memory_order_relaxed) + 1;
    // next & 1 is the slot not currently published, so the slot a reader is copying is rewritten
    // only after one more frame has been published.
    auto& smoothedSlot = publishedSmoothed[next & 1];
    auto& peakSlot = publishedPeak[next & 1];

    // Orders the previous frameCounter store before this copy, for readFrame's check.
    std::atomic_thread_fence (std::memory_order_release);

    for (int k = 0; k < numBins; ++k)
    {
        smoothedSlot[k].store (smoothedDb[k], std::memory_order_relaxed);
        peakSlot[k].store (peakDb[k], std::memory_order_relaxed);
    }

    frameCounter.store (next, std::memory_order_release);
}

int SpectrumAnalyser::readFrame (float* smoothed, float* peak) const noexcept
{
    int published = 0;

    for (int attempt = 0; attempt < 4; ++attempt)
    {
        published = frameCounter.load (std::memory_order_acquire);
        const auto& smoothedSlot = publishedSmoothed[published & 1];
        const auto& peakSlot = publishedPeak[published & 1];

        for (int k = 0; k < numBins; ++k)
        {
            smoothed[k] = smoothedSlot[k].load (std::memory_order_relaxed);
            peak[k] = peakSlot[k].load (std::memory_order_relaxed);
        }

        // Consistent unless a later frame was published (and possibly written into this slot) meanwhile.
        std::atomic_thread_fence (std::memory_order_acquire);

        // An unchanged count means frame published + 1 is not out yet. This slot is rewritten only
        // for published + 2, so the copy holds a single frame.
        if (frameCounter.load (std::memory_order_relaxed) == published)
            break;
    }

    return published;
}
