#include "TruePeakMeter.h"

#include <algorithm>
#include <cmath>

namespace
{
    float toDb (float linear) noexcept
    {
        return linear > 1.0e-9f ? 20.0f * std::log10 (linear) : -120.0f;
    }
}

void TruePeakMeter::prepare (double, int newNumChannels, int newMaxBlockSize)
{
    numChannels = std::clamp (newNumChannels, 1, maxChannels);
    maxBlockSize = std::max (newMaxBlockSize, 32);

    // Two 2x half-band equiripple stages in maximum quality.
    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        (size_t) numChannels, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
    oversampler->initProcessing ((size_t) maxBlockSize);
    oversampler->reset();

    resetRequested.store (false);
    publishSilence();
}

void TruePeakMeter::reset() noexcept
{
    resetRequested.store (true);
    publishSilence();
}

void TruePeakMeter::publishSilence() noexcept
{
    heldPeakLinear.store (0.0f);
    heldPeakDb.store (-120.0f);
    blockPeakDb.store (-120.0f);
}

void TruePeakMeter::process (const juce::AudioBuffer<float>& buffer) noexcept
{
    if (oversampler == nullptr)
        return;

    if (resetRequested.exchange (false))
    {
        oversampler->reset();
        publishSilence();
    }

    const auto m = std::min (numChannels, buffer.getNumChannels());
    const auto n = buffer.getNumSamples();

    if (m <= 0 || n <= 0)
        return;

    float peak = 0.0f;

    // Blocks longer than the prepared size are measured in pieces.
    for (int start = 0; start < n; start += maxBlockSize)
    {
        const auto count = std::min (maxBlockSize, n - start);
        const juce::dsp::AudioBlock<const float> input (buffer.getArrayOfReadPointers(), (size_t) m,
                                                        (size_t) start, (size_t) count);
        const auto up = oversampler->processSamplesUp (input);

        for (size_t c = 0; c < (size_t) m; ++c)
        {
            const auto* x = up.getChannelPointer (c);

            for (size_t i = 0; i < up.getNumSamples(); ++i)
                peak = std::max (peak, std::abs (x[i]));   // a NaN never wins
        }
    }

    const auto held = std::max (heldPeakLinear.load(), peak);
    heldPeakLinear.store (held);
    heldPeakDb.store (toDb (held));
    blockPeakDb.store (toDb (peak));
}
