#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>

// Inter-sample peak of a signal by 4x up-sampling, held until the next reset.
class TruePeakMeter
{
public:
    static constexpr int maxChannels = 8;

    TruePeakMeter() = default;

    // Before processing starts: builds a new up-sampler and resets the meter. The
    // rate is not needed: the up-sampler's filters are relative to it.
    void prepare (double sampleRate, int numChannels, int maxBlockSize);

    // Audio thread: measures the first min(numChannels, buffer channels) channels.
    void process (const juce::AudioBuffer<float>& buffer) noexcept;

    // Any thread: the published values drop to -120 dBTP at once; the up-sampler's
    // memory is cleared at the start of the next process().
    void reset() noexcept;

    bool isPrepared() const noexcept { return oversampler != nullptr; }
    int getNumChannels() const noexcept { return numChannels; }
    int getMaxBlockSize() const noexcept { return maxBlockSize; }

    std::atomic<float> heldPeakDb { -120.0f };
    std::atomic<float> blockPeakDb { -120.0f };
    std::atomic<float> heldPeakLinear { 0.0f };

private:
    void publishSilence() noexcept;

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    int numChannels = 2;
    int maxBlockSize = 0;
    std::atomic<bool> resetRequested { false };

    JUCE_DECLARE_NON_COPYABLE (TruePeakMeter)
};
