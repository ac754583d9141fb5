#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>

// What the processing mode, oversampling and phase-fix settings ask of the processor,
// and the latency that configuration has. The latency follows from the settings alone,
// so it can be told to the host before the work that builds the configuration is done.
struct ConfigurationPlan
{
    int processingMode = 0;      // 0 Zero Latency, 1 Natural Phase, 2 Linear Phase
    int oversamplingIndex = 0;   // 0..3: 1x, 2x, 4x, 8x
    bool phaseFixOn = false;

    int oversamplingFactor() const noexcept   { return 1 << oversamplingIndex; }
    // The kernel covers the same time at every factor.
    int kernelFftOrder() const noexcept       { return (processingMode == 2 ? 12 : 9) + oversamplingIndex; }
    bool runsPhaseFix() const noexcept        { return phaseFixOn && processingMode == 0; }
    int phaseFixFftOrder() const noexcept     { return 10 + oversamplingIndex; }

    // Host samples: half of each kernel in use, and the oversampler's delay.
    int latencySamples() const;
    // The largest latency any settings give.
    static int maximumLatencySamples();

    // Equal for settings that build the same configuration (the phase fix counts only
    // where it runs).
    int buildKey() const noexcept
    {
        return processingMode | (oversamplingIndex << 2) | (runsPhaseFix() ? 1 << 4 : 0);
    }

    // The processor's oversampler at 2^index (index 1..3), prepared for blocks of
    // maxBlockSize host samples.
    static std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler (int numChannels, int index, int maxBlockSize);

    // The delay that oversampler adds, in host samples (0 at index 0). Measured once per
    // process, by the first call: the processor makes it while it is being built, so no
    // audio thread ever builds the oversamplers it measures.
    static int oversamplerLatency (int index);
};
