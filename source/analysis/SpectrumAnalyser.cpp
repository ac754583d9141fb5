#include "SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

SpectrumAnalyser::SpectrumAnalyser()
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
    std::fill (std::begin (fftData), std::end (fftData), 0.0f);
    std::fill (std::begin (smoothedDb), std::end (smoothedDb), floorDb);
    std::fill (std::begin (peakDb), std::end (peakDb), floorDb);
    fifoIndex = 0;
    hopCounter = 0;
    publishFrame();
}

void SpectrumAnalyser::pushSamples (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto n = buffer.getNumSamples();

    if (numChannels <= 0 || n <= 0 || frozen.load (std::memory_order_relaxed))
        return;

    const auto scale = 1.0f / (float) numChannels;

    for (int i = 0; i < n; ++i)
    {
        float sum = 0.0f;

        for (int c = 0; c < numChannels; ++c)
            sum += buffer.getReadPointer (c)[i];

        fifo[fifoIndex] = sum * scale;
        fifoIndex = (fifoIndex + 1) & (fftSize - 1);

        if (++hopCounter >= hopSize)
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

    for (int i = 0; i < firstPart; ++i)
        fftData[i] = fifo[fifoIndex + i] * window[i];

    for (int i = firstPart; i < fftSize; ++i)
        fftData[i] = fifo[i - firstPart] * window[i];

    std::fill (fftData + fftSize, fftData + 2 * fftSize, 0.0f);
    fft.performFrequencyOnlyForwardTransform (fftData, true);

    const auto rise = 0.15f + 0.75f * speed;
    const auto fall = 0.02f + 0.38f * speed;
    constexpr float scale = 1.0f / (float) numBins;

    for (int k = 0; k < numBins; ++k)
    {
        const auto m = fftData[k] * scale;
        const auto d = m > 1.0e-9f ? 20.0f * std::log10 (m) : floorDb;
        auto& s = smoothedDb[k];
        s += (d - s) * (d > s ? rise : fall);

        auto& p = peakDb[k];
        p = s > p ? s : p - 0.04f * (p - s);
    }

    publishFrame();
}

void SpectrumAnalyser::publishFrame() noexcept
{
    const auto next = frameCounter.load (std::memory_order_relaxed) + 1;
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
    int frame = 0;

    for (int attempt = 0; attempt < 4; ++attempt)
    {
        frame = frameCounter.load (std::memory_order_acquire);
        const auto& smoothedSlot = publishedSmoothed[frame & 1];
        const auto& peakSlot = publishedPeak[frame & 1];

        for (int k = 0; k < numBins; ++k)
        {
            smoothed[k] = smoothedSlot[k].load (std::memory_order_relaxed);
            peak[k] = peakSlot[k].load (std::memory_order_relaxed);
        }

        // Consistent unless a later frame was published (and possibly written into this slot) meanwhile.
        std::atomic_thread_fence (std::memory_order_acquire);

        if (frameCounter.load (std::memory_order_relaxed) == frame)
            break;
    }

    return frame;
}
