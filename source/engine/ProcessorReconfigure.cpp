#include "BrelkEQAudioProcessor.h"

void BrelkEQAudioProcessor::reconfigure()
{
    int newLatency = 0;
    {
        const juce::ScopedLock lock (stateLock);

        const int channels = juce::jmax (1, getChannelCountOfBus (true, 0));
        processingMode = procModeParam != nullptr ? (int) procModeParam->load() : 0;
        const int k = osModeParam != nullptr ? (int) osModeParam->load() : 0;
        oversamplingFactor = 1 << juce::jlimit (0, 3, k);

        oversampler.reset();
        int oversamplerLatency = 0;
        if (oversamplingFactor > 1)
        {
            oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
                (size_t) channels, (size_t) juce::jlimit (1, 3, k),
                juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
            oversampler->initProcessing ((size_t) maxBlockSize);
            oversamplerLatency = juce::roundToInt (oversampler->getLatencyInSamples());
        }

        const double fs = oversamplingFactor * currentSampleRate;
        const int block = oversamplingFactor * maxBlockSize;

        // Copy the parameters first as well, so that a prepare starts every band at
        // its current setting instead of gliding there from the engine's defaults.
        updateEngineParameters();
        eqEngine.prepare (fs, block, channels);
        updateEngineParameters();
        eqEngine.updateCoefficients (0);

        if (workBuffer.getNumChannels() != channels || workBuffer.getNumSamples() != block)
            workBuffer.setSize (channels, block, false, false, true);

        latencySamples = oversamplerLatency;
        newLatency = latencySamples;
        lastParameterHash = 0;
        ++reconfigurationCount;
    }
    // The VST3 wrapper may call back into the processor from here, so report after unlocking.
    setLatencySamples (newLatency);
}

float BrelkEQAudioProcessor::getLatencyMs() const
{
    if (currentSampleRate <= 0.0)
        return 0.0f;
    return (float) (latencySamples * 1000.0 / currentSampleRate);
}
