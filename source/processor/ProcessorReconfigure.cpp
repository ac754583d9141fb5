#include "BrelkEQAudioProcessor.h"

namespace
{
    thread_local int reconfigurationsOnThisThread = 0;
}

int BrelkEQAudioProcessor::reconfigurationsRunOnThisThread() noexcept
{
    return reconfigurationsOnThisThread;
}

void BrelkEQAudioProcessor::reconfigure()
{
    {
        const juce::ScopedLock lock (stateLock);
        applyConfiguration();
    }
    // The VST3 wrapper may call back into the processor from here, so report after unlocking.
    announcePlannedLatency();
}

void BrelkEQAudioProcessor::reconfigureIfRequested()
{
    // Not prepared yet: the first prepareToPlay builds whatever the settings then ask for.
    if (prepared.load())
    {
        const juce::ScopedLock lock (stateLock);
        if (! reconfigurationRequested())
            return;
        applyRequestedConfiguration();
    }

    announcePlannedLatency();
}

void BrelkEQAudioProcessor::reconfigureOnWorker()
{
    // The host hears of the new latency before the work that makes it true: a host that
    // sets up an export right after the change compensates for the right figure.
    announcePlannedLatency();
    reconfigureIfRequested();
}

void BrelkEQAudioProcessor::announcePlannedLatency()
{
    const juce::ScopedLock lock (latencyReportLock);
    const int latency = readPlan().latencySamples();
    setLatencySamples (latency);
    reportedLatency.store (latency);
}

bool BrelkEQAudioProcessor::reconfigurationRequested() const noexcept
{
    return reconfigureRequests.load() != reconfigureRequestsApplied.load();
}

bool BrelkEQAudioProcessor::isConfigurationCurrent() const
{
    return prepared.load() && ! reconfigurationRequested() && reportedLatency.load() == readPlan().latencySamples();
}

ConfigurationPlan BrelkEQAudioProcessor::readPlan() const noexcept
{
    ConfigurationPlan plan;
    plan.processingMode = loadIndex (procModeParam, globalDefaults.procMode, 2);
    plan.oversamplingIndex = loadIndex (osModeParam, globalDefaults.osMode, 3);
    plan.phaseFixOn = loadSwitch (phaseFixParam, globalDefaults.phaseFix);
    return plan;
}

bool BrelkEQAudioProcessor::applyRequestedConfiguration()
{
    // Taken before the parameters are read: a change after this point asks again.
    const auto requestsTaken = reconfigureRequests.load();
    const auto plan = readPlan();

    if (plan.buildKey() == builtPlanKey.load() && currentSampleRate.load() == builtForRate
        && maxBlockSize.load() == configuredBlockSize && juce::jmax (1, getChannelCountOfBus (true, 0)) == builtForChannels)
    {
        // Nothing to build (Phase Fix switched in a phase mode, or a mode switched and back
        // before the worker ran): the running filters keep their state.
        reconfigureRequestsApplied = requestsTaken;
        return false;
    }

    applyConfiguration();
    return true;
}

// Under stateLock.
void BrelkEQAudioProcessor::applyConfiguration()
{
    // Taken before the parameters are read: a change after this point asks again.
    const auto requestsTaken = reconfigureRequests.load();
    const auto plan = readPlan();

    const int channels = juce::jmax (1, getChannelCountOfBus (true, 0));
    const int hostBlock = maxBlockSize.load();
    const double hostRate = currentSampleRate.load();
    const int k = plan.oversamplingIndex;
    const int factor = plan.oversamplingFactor();

    processingMode = plan.processingMode;
    oversamplingFactor = factor;

    oversampler.reset();
    int oversamplerLatency = 0;
    if (factor > 1)
    {
        oversampler = ConfigurationPlan::makeOversampler (channels, k, hostBlock);
        oversamplerLatency = juce::roundToInt (oversampler->getLatencyInSamples());
    }

    const double fs = factor * hostRate;
    const int block = factor * hostBlock;

    // Copy the parameters first as well, so that a prepare starts every band at
    // its current setting instead of gliding there from the engine's defaults.
    updateEngineParameters();
    eqEngine.prepare (fs, block, channels);
    updateEngineParameters();
    eqEngine.updateCoefficients (0);

    // A fresh configuration starts at the current gains rather than ramping to them.
    phaseInputGain.jumpTo (loadFinite (inGainParam, globalDefaults.inGain));
    phaseOutputGain.jumpTo (loadFinite (outGainParam, globalDefaults.outGain));

    if (workBuffer.getNumChannels() != channels || workBuffer.getNumSamples() != block)
        workBuffer.setSize (channels, block, false, false, true);

    const int kernelMode = plan.processingMode;
    phaseProcessor.engine = &eqEngine;
    phaseProcessor.prepare (fs, block, channels, kernelMode, plan.kernelFftOrder());
    const int kernelLatency = kernelMode != 0 ? phaseProcessor.latencySamples / factor : 0;

    int phaseFixLatency = 0;
    phaseFix.engine = &eqEngine;
    if (plan.runsPhaseFix())
    {
        phaseFix.prepare (fs, block, channels, plan.phaseFixFftOrder());
        phaseFixLatency = phaseFix.latencySamples / factor;
    }
    else
    {
        phaseFix.disable();
    }

    latencySamples = kernelLatency + phaseFixLatency + oversamplerLatency;
    jassert (latencySamples == plan.latencySamples());
    phaseModeBypass.prepare (hostRate, hostBlock, channels, latencySamples);
    sidechainDelay.prepare (hostBlock, 2, phaseFixLatency);
    configuredBlockSize = hostBlock;
    builtForRate = hostRate;
    builtForChannels = channels;
    builtPlanKey = plan.buildKey();
    lastParameterHash = 0;
    parameterHashStale = true;
    ++reconfigurationCount;
    ++reconfigurationsOnThisThread;
    reconfigureRequestsApplied = requestsTaken;
}

float BrelkEQAudioProcessor::getLatencyMs() const
{
    const double rate = currentSampleRate.load();
    if (rate <= 0.0)
        return 0.0f;
    return (float) (latencySamples.load() * 1000.0 / rate);
}
