#include "KernelConvolution.h"

#include <algorithm>

namespace
{
    // out += a * b over n bins, written out so that no library call for the
    // infinite-value corner cases of complex multiplication is made.
    void multiplyAdd (std::complex<float>* out, const std::complex<float>* a, const std::complex<float>* b, int n) noexcept
    {
        auto* o = reinterpret_cast<float*> (out);
        const auto* x = reinterpret_cast<const float*> (a);
        const auto* h = reinterpret_cast<const float*> (b);

        for (int k = 0; k < 2 * n; k += 2)
        {
            o[k]     += x[k] * h[k]     - x[k + 1] * h[k + 1];
            o[k + 1] += x[k] * h[k + 1] + x[k + 1] * h[k];
        }
    }
}

static_assert ((1 << 10) == 2 * KernelConvolution::partitionSize, "FFT order must match the partition size");

KernelConvolution::KernelConvolution() = default;

void KernelConvolution::makeUnitImpulse (juce::AudioBuffer<float>& kernel, int length)
{
    length = juce::jmax (1, length);
    kernel.setSize (1, length, false, false, true);
    kernel.clear();
    kernel.setSample (0, length / 2, 1.0f);
}

void KernelConvolution::prepare (double sampleRate, int maxBlockSize, int newNumChannels, int kernelLength)
{
    numChannels = juce::jlimit (1, 2, newNumChannels);
    spec = { sampleRate, (juce::uint32) juce::jmax (maxBlockSize, 16), (juce::uint32) numChannels };
    numPartitions = juce::jmax (1, (kernelLength + partitionSize - 1) / partitionSize);

    const auto spectraSize = (size_t) (numPartitions * numBins);

    for (int c = 0; c < 2; ++c)
    {
        window[c].assign ((size_t) fftSize, 0.0f);
        history[c].assign (spectraSize, {});
        tail[c].assign ((size_t) numBins, {});
        incomingTail[c].assign ((size_t) numBins, {});
    }

    inputSpectrum.assign ((size_t) (2 * fftSize), 0.0f);
    filtered.assign ((size_t) (2 * fftSize), 0.0f);
    filteredIncoming.assign ((size_t) (2 * fftSize), 0.0f);
    workerScratch.assign ((size_t) (2 * fftSize), 0.0f);
    current.bins.assign (spectraSize, {});

    slot.discardPending();
    incoming = nullptr;
    position = 0;
    newest = 0;

    juce::AudioBuffer<float> impulse;
    makeUnitImpulse (impulse, kernelLength);
    transform (impulse, current, workerFft, workerScratch);

    prepared = true;
}

void KernelConvolution::release()
{
    prepared = false;
    incoming = nullptr;
    position = 0;
    newest = 0;
    slot.release();
    workerKernel = {};
    current = {};

    for (auto* v : { &inputSpectrum, &filtered, &filteredIncoming, &workerScratch, &window[0], &window[1] })
        std::vector<float>().swap (*v);

    for (auto* v : { &history[0], &history[1], &tail[0], &tail[1], &incomingTail[0], &incomingTail[1] })
        Bins().swap (*v);
}

void KernelConvolution::transform (const juce::AudioBuffer<float>& kernel, Spectra& out,
                                   const juce::dsp::FFT& fft, std::vector<float>& scratch) const
{
    out.bins.resize ((size_t) (numPartitions * numBins));
    scratch.resize ((size_t) (2 * fftSize));
    const auto length = kernel.getNumChannels() > 0 ? kernel.getNumSamples() : 0;

    for (int p = 0; p < numPartitions; ++p)
    {
        std::fill (scratch.begin(), scratch.end(), 0.0f);
        const auto start = p * partitionSize;
        const auto count = juce::jlimit (0, partitionSize, length - start);

        if (count > 0)
            std::copy_n (kernel.getReadPointer (0, start), count, scratch.begin());

        fft.performRealOnlyForwardTransform (scratch.data(), true);
        const auto* bins = reinterpret_cast<const std::complex<float>*> (scratch.data());
        std::copy_n (bins, numBins, out.bins.begin() + p * numBins);
    }
}

void KernelConvolution::publish()
{
    if (! prepared)
        return;

    transform (workerKernel, slot.getWriteBuffer(), workerFft, workerScratch);
    slot.publish();
}

bool KernelConvolution::applyPendingKernelNow()
{
    if (! prepared)
        return false;

    // A kernel that process() has already taken up is still fading in: finishing the
    // fade puts it in force, which counts as applying it.
    const bool finishedFade = incoming != nullptr;

    if (finishedFade)
    {
        current.bins.swap (incoming->bins);
        incoming = nullptr;
    }

    auto* kernel = slot.take();

    if (kernel == nullptr)
    {
        computeTails (current, tail);
        return finishedFade;
    }

    current.bins.swap (kernel->bins);
    computeTails (current, tail);
    return true;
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
        const auto count = juce::jmin (n - done, partitionSize - position);
        processPiece (channels, channelsToProcess, done, count);
        done += count;
    }
}

void KernelConvolution::filterWindow (const Spectra& kernel, const Bins& tailBins, std::vector<float>& out) noexcept
{
    const auto* x = reinterpret_cast<const std::complex<float>*> (inputSpectrum.data());
    const auto* h = kernel.bins.data();
    auto* y = reinterpret_cast<std::complex<float>*> (out.data());

    std::copy_n (tailBins.data(), numBins, y);
    multiplyAdd (y, x, h, numBins);

    audioFft.performRealOnlyInverseTransform (out.data());
}

void KernelConvolution::processPiece (float* const* channels, int channelsToProcess, int offset, int count) noexcept
{
    for (int c = 0; c < channelsToProcess; ++c)
    {
        auto* samples = channels[c] + offset;
        auto& win = window[c];
        std::copy_n (samples, count, win.begin() + partitionSize + position);

        // Spectrum of the window as it stands: the rest of the current block is still
        // zero, so the outputs up to the newest sample are already exact.
        std::copy (win.begin(), win.end(), inputSpectrum.begin());
        std::fill (inputSpectrum.begin() + fftSize, inputSpectrum.end(), 0.0f);
        audioFft.performRealOnlyForwardTransform (inputSpectrum.data(), true);
        std::copy_n (reinterpret_cast<const std::complex<float>*> (inputSpectrum.data()), numBins,
                     history[c].begin() + newest * numBins);

        filterWindow (current, tail[c], filtered);
        const auto* y = filtered.data() + partitionSize + position;

        if (incoming == nullptr)
        {
            std::copy_n (y, count, samples);
        }
        else
        {
            filterWindow (*incoming, incomingTail[c], filteredIncoming);
            const auto* yNew = filteredIncoming.data() + partitionSize + position;

            for (int i = 0; i < count; ++i)
            {
                const auto g = (float) (position + i + 1) / (float) partitionSize;
                samples[i] = y[i] + g * (yNew[i] - y[i]);
            }
        }
    }

    position += count;

    if (position == partitionSize)
        finishBlock();
}

void KernelConvolution::finishBlock() noexcept
{
    position = 0;
    newest = (newest + 1) % numPartitions;

    for (int c = 0; c < 2; ++c)
    {
        auto& win = window[c];
        std::copy (win.begin() + partitionSize, win.end(), win.begin());
        std::fill (win.begin() + partitionSize, win.end(), 0.0f);
    }

    if (incoming != nullptr)
    {
        // The fade is complete: the new spectra become ours, ours go back to the worker.
        current.bins.swap (incoming->bins);
        incoming = nullptr;
    }
    else if (auto* kernel = slot.take())
    {
        incoming = kernel;
        computeTails (*incoming, incomingTail);
    }

    computeTails (current, tail);
}

void KernelConvolution::computeTails (const Spectra& kernel, Bins* tails) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto* out = tails[c].data();
        std::fill (out, out + numBins, std::complex<float>());

        for (int p = 1; p < numPartitions; ++p)
        {
            const auto slotIndex = (newest - p + numPartitions) % numPartitions;
            const auto* x = history[c].data() + slotIndex * numBins;
            multiplyAdd (out, x, kernel.bins.data() + p * numBins, numBins);
        }
    }
}
