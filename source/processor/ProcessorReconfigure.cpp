#include "BrelkEQAudioProcessor.h"

void BrelkEQAudioProcessor::reconfigure()
{
    int newLatency = 0;
    {
        const juce::ScopedLock lock (stateLock);
        newLatency = applyConfiguration();
    }
    // The VST3 wrapper may call back into the processor from here, so report after unlocking.
    setLatencySamples (newLatency);
}

void BrelkEQAudioProcessor::reconfigureIfRequested()
{
    int newLatency = 0;
    {
        const juce::ScopedLock lock (stateLock);
        if (! reconfigurationRequested())
            return;
        newLatency = applyConfiguration();
    }
    setLatencySamples (newLatency);
}

bool BrelkEQAudioProcessor::reconfigurationRequested() const noexcept
{
    return reconfigureRequests.load() != reconfigureRequestsApplied.load();
}

// Under stateLock; returns the latency to report once it is released.
int BrelkEQAudioProcessor::applyConfiguration()
{
    // Taken before the parameters are read: a change after this point asks again.
    reconfigureRequestsApplied = reconfigureRequests.load();

    const int channels = juce::jmax (1, getChannelCountOfBus (true, 0));
    processingMode = loadIndex (procModeParam, globalDefaults.procMode, 2);
    const int k = loadIndex (osModeParam, globalDefaults.osMode, 3);
    oversamplingFactor = 1 << k;

    oversampler.reset();
    int oversamplerLatency = 0;
    if (oversamplingFactor > 1)
    {
        oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
            (size_t) channels, (size_t) k,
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

    const int kernelMode = processingMode;
    phaseProcessor.engine = &eqEngine;
    phaseProcessor.prepare (fs, block, channels, kernelMode, (kernelMode == 2 ? 12 : 9) + k);
    const int kernelLatency = kernelMode != 0 ? phaseProcessor.latencySamples / oversamplingFactor : 0;

    int phaseFixLatency = 0;
    const bool phaseFixOn = loadSwitch (phaseFixParam, globalDefaults.phaseFix);
    phaseFix.engine = &eqEngine;
    if (phaseFixOn && kernelMode == 0)
    {
        phaseFix.prepare (fs, block, channels, 10 + k);
        phaseFixLatency = phaseFix.latencySamples / oversamplingFactor;
    }
    else
    {
        phaseFix.disable();
    }

    latencySamples = kernelLatency + phaseFixLatency + oversamplerLatency;
    phaseModeBypass.prepare (currentSampleRate, maxBlockSize, channels, latencySamples);
    lastParameterHash = 0;
    parameterHashStale = true;
    ++reconfigurationCount;
    return latencySamples;
}

float BrelkEQAudioProcessor::getLatencyMs() const
{
    if (currentSampleRate <= 0.0)
        return 0.0f;
    return (float) (latencySamples * 1000.0 / currentSampleRate);
}
