/*
 * Builds the oversampler a configuration uses and derives the latency of any settings from the
 * kernel and phase-fix FFT orders plus a measured oversampler delay, so the latency is known
 * without building anything.
 */
#include "ConfigurationPlan.h"
#include "phase/PhaseFix.h"
#include "phase/PhaseProcessor.h"

#include <array>

std::unique_ptr<juce::dsp::Oversampling<float>> ConfigurationPlan::makeOversampler (int numChannels, int index, int maxBlockSize)
{
    // The index is clamped to 1..3 stages, so index 0 would still build a 2x oversampler. The
    // channel count is at least 1.
    auto oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        (size_t) juce::jmax (1, numChannels), (size_t) juce::jlimit (1, 3, index),
        juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
    oversampler->initProcessing ((size_t) juce::jmax (1, maxBlockSize));
    return oversampler;
}

int ConfigurationPlan::oversamplerLatency (int index)
{
    // Measured once, on the first call, by a function-local static. Slot 0 stays 0, since 1x uses
    // no oversampler.
    static const auto latencies = []
    {
        std::array<int, 4> measured {};
        for (int k = 1; k < (int) measured.size(); ++k)
            measured[(size_t) k] = juce::roundToInt (makeOversampler (1, k, 32)->getLatencyInSamples());
        return measured;
    }();

    return latencies[(size_t) juce::jlimit (0, 3, index)];
}

int ConfigurationPlan::latencySamples() const
{
    const int factor = oversamplingFactor();
    // The orders are at oversampled rate. For example, mode 2 at index 1 has order 13, and its
    // latency is divided by 2 to give host samples.
    const int kernel = processingMode != 0 ? PhaseProcessor::latencyForOrder (kernelFftOrder()) / factor : 0;
    const int phaseFix = runsPhaseFix() ? PhaseFix::latencyForOrder (phaseFixFftOrder()) / factor : 0;
    return kernel + phaseFix + oversamplerLatency (oversamplingIndex);
}

int ConfigurationPlan::maximumLatencySamples()
{
    int largest = 0;
    // 3 modes, 4 indices and both phase-fix settings give 24 plans in all.
    for (int mode = 0; mode < 3; ++mode)
        for (int index = 0; index < 4; ++index)
            for (bool phaseFix : { false, true })
                largest = juce::jmax (largest, ConfigurationPlan { mode, index, phaseFix }.latencySamples());
    return largest;
}
