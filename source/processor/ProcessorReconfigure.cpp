#include "BrelkEQAudioProcessor.h"
#include "EngineLevels.h"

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
    buildConfiguration (BuildWhen::always);
    // The host may call back from here, so it is told after every lock is left.
    announcePlannedLatency();
}

void BrelkEQAudioProcessor::reconfigureIfRequested()
{
    buildConfiguration (BuildWhen::ifRequested);
    announcePlannedLatency();
}

void BrelkEQAudioProcessor::announceOnWorker()
{
    // A batch under way tells the host as it ends, once for all its changes.
    if (! isReconfigurationBatchOpen())
        announcePlannedLatency();

    reconfigurationWorker.request();
}

void BrelkEQAudioProcessor::buildOnWorker()
{
    // A batch builds its changes itself as it ends, and offline blocks build theirs.
    if (isReconfigurationBatchOpen() || offlineBlocks.load())
        return;

    buildConfiguration (BuildWhen::ifRequested);
}

void BrelkEQAudioProcessor::announcePlannedLatency()
{
    // Only the announcer and control calls get here, never a thread while it runs blocks;
    // the lock keeps two of them from telling the host in the wrong order.
    const juce::ScopedLock lock (announceLock);
    const int latency = readPlan().latencySamples();
    reportedLatency.store (latency);
    setLatencySamples (latency);
}

bool BrelkEQAudioProcessor::reconfigurationRequested() const noexcept
{
    return reconfigureRequests.load() != reconfigureRequestsApplied.load();
}

bool BrelkEQAudioProcessor::isConfigurationCurrent() const
{
    return prepared.load() && ! reconfigurationRequested() && ownership.isBuilt()
           && reportedLatency.load() == readPlan().latencySamples();
}

ConfigurationPlan BrelkEQAudioProcessor::readPlan() const noexcept
{
    ConfigurationPlan plan;
    plan.processingMode = loadIndex (procModeParam, globalDefaults.procMode, 2);
    plan.oversamplingIndex = loadIndex (osModeParam, globalDefaults.osMode, 3);
    plan.phaseFixOn = loadSwitch (phaseFixParam, globalDefaults.phaseFix);
    return plan;
}

bool BrelkEQAudioProcessor::isBuilt (const ConfigurationPlan& plan) const noexcept
{
    return plan.buildKey() == builtPlanKey.load() && currentSampleRate.load() == builtForRate
           && maxBlockSize.load() == configuredBlockSize
           && juce::jmax (1, getChannelCountOfBus (true, 0)) == builtForChannels
           && ownership.isBuilt();
}

int BrelkEQAudioProcessor::idleMilliseconds() const noexcept
{
    // Blocks that stop coming for several of their lengths (and never less than 50 ms)
    // mean the host has stopped processing.
    const double rate = juce::jmax (1.0, currentSampleRate.load());
    return juce::jmax (50, (int) std::ceil (4000.0 * maxBlockSize.load() / rate));
}

bool BrelkEQAudioProcessor::shouldGiveUpBuilding (bool forOfflineBlock) const noexcept
{
    if (buildsToAbandon.load() > 0)
        return true;

    // Offline blocks build what they need themselves, and wait for nobody.
    return ! forOfflineBlock && offlineBlocks.load();
}

bool BrelkEQAudioProcessor::buildConfiguration (BuildWhen when)
{
    const juce::ScopedLock lock (stateLock);

    // Not prepared yet: the first prepareToPlay builds whatever the settings then ask for.
    if (! prepared.load())
        return false;

    // Taken before the parameters are read: a change after this point asks again.
    const auto requestsTaken = reconfigureRequests.load();
    const auto plan = readPlan();

    if (when == BuildWhen::ifRequested && (! reconfigurationRequested() || isBuilt (plan)))
    {
        // Nothing to build (Phase Fix switched in a phase mode, or a mode switched and back
        // before the worker ran): the running filters keep their state.
        reconfigureRequestsApplied = requestsTaken;
        return false;
    }

    // The slow parts are made while the configuration in force still plays.
    auto parts = prepareParts (plan);

    if (! ownership.acquire (idleMilliseconds(), [this] { return shouldGiveUpBuilding (false); }))
        return false;

    if (! applyConfiguration (plan, std::move (parts), true))
    {
        ownership.discard();
        return false;
    }

    ownership.publish();
    reconfigureRequestsApplied = requestsTaken;
    return true;
}

BrelkEQAudioProcessor::ConfigurationParts BrelkEQAudioProcessor::prepareParts (const ConfigurationPlan& plan) const
{
    ConfigurationParts parts;
    const int hostBlock = maxBlockSize.load();
    const int block = plan.oversamplingFactor() * hostBlock;

    if (plan.oversamplingFactor() > 1)
        parts.oversampler = ConfigurationPlan::makeOversampler (juce::jmax (1, getChannelCountOfBus (true, 0)),
                                                                plan.oversamplingIndex, hostBlock);

    // The FFT planner measures every new transform size once per process: done here, the
    // convolutions' own preparation finds them known (the kernel's is prepared in Zero
    // Latency too, unused).
    KernelConvolution::planTransforms (block, 1 << plan.kernelFftOrder());
    if (plan.runsPhaseFix())
        KernelConvolution::planTransforms (block, 1 << plan.phaseFixFftOrder());

    parts.prepared = true;
    return parts;
}

// Under stateLock, the configuration owned by the caller.
bool BrelkEQAudioProcessor::applyConfiguration (const ConfigurationPlan& plan, ConfigurationParts parts, bool primeFromHistory)
{
    if (! parts.prepared)
        parts = prepareParts (plan);

    const bool forOfflineBlock = offlineBlocks.load();
    const auto givenUp = [this, forOfflineBlock] { return shouldGiveUpBuilding (forOfflineBlock); };

    const int channels = juce::jmax (1, getChannelCountOfBus (true, 0));
    const int hostBlock = maxBlockSize.load();
    const double hostRate = currentSampleRate.load();
    const int factor = plan.oversamplingFactor();

    // Whatever is left half-built is rebuilt by the next build.
    builtPlanKey = -1;

    // Levels measured by the configuration that ran (dynamics and automatic gain) carry over.
    const bool carryLevels = primeFromHistory && builtForRate > 0.0;
    const auto levels = EngineLevels::capture (eqEngine);

    processingMode = plan.processingMode;
    oversamplingFactor = factor;

    oversampler = std::move (parts.oversampler);
    int oversamplerLatency = 0;
    if (oversampler != nullptr)
    {
        oversampler->reset();
        oversamplerLatency = juce::roundToInt (oversampler->getLatencyInSamples());
    }

    if (givenUp())
        return false;

    const double fs = factor * hostRate;
    const int block = factor * hostBlock;

    // Copy the parameters first as well, so that a prepare starts every band at
    // its current setting instead of gliding there from the engine's defaults.
    updateEngineParameters();
    eqEngine.prepare (fs, block, channels);
    updateEngineParameters();
    eqEngine.updateCoefficients (0);

    if (carryLevels)
        levels.restore (eqEngine);

    // A fresh configuration starts at the current gains rather than ramping to them.
    phaseInputGain.jumpTo (loadFinite (inGainParam, globalDefaults.inGain));
    phaseOutputGain.jumpTo (loadFinite (outGainParam, globalDefaults.outGain));

    if (workBuffer.getNumChannels() != channels || workBuffer.getNumSamples() != block)
        workBuffer.setSize (channels, block, false, false, true);

    // The kernels of the current curve are built here, before the configuration is heard,
    // and put in force at once; the workers take over later changes of the curve.
    const int kernelMode = plan.processingMode;
    phaseProcessor.engine = &eqEngine;
    phaseProcessor.prepare (fs, block, channels, kernelMode, plan.kernelFftOrder(), false);
    if (kernelMode != 0)
    {
        phaseProcessor.updateKernelNow();
        phaseProcessor.startRebuilding();
    }
    const int kernelLatency = kernelMode != 0 ? phaseProcessor.latencySamples / factor : 0;

    if (givenUp())
        return false;

    int phaseFixLatency = 0;
    phaseFix.engine = &eqEngine;
    if (plan.runsPhaseFix())
    {
        phaseFix.amount = juce::jlimit (0.0f, 1.0f, loadFinite (phaseFixAmtParam, globalDefaults.phaseFixAmt));
        phaseFix.mode = loadIndex (pfModeParam, globalDefaults.pfMode, 2);
        phaseFix.prepare (fs, block, channels, plan.phaseFixFftOrder(), false);
        phaseFix.updateKernelNow();
        phaseFix.startRebuilding();
        phaseFixLatency = phaseFix.latencySamples / factor;
    }
    else
    {
        phaseFix.disable();
    }

    if (givenUp())
        return false;

    latencySamples = kernelLatency + phaseFixLatency + oversamplerLatency;
    jassert (latencySamples == plan.latencySamples());
    phaseModeBypass.prepare (hostRate, hostBlock, channels, latencySamples);
    sidechainDelay.prepare (hostBlock, 2, phaseFixLatency);
    configuredBlockSize = hostBlock;
    builtForRate = hostRate;
    builtForChannels = channels;
    // The kernels in force are those of the current settings: no block asks for them again.
    lastParameterHash = computeParameterHash();
    parameterHashStale = false;
    phaseEngineSettled = false;

    if (primeFromHistory)
        primeConfiguration (plan, forOfflineBlock);

    if (givenUp())
        return false;

    builtPlanKey = plan.buildKey();
    ++reconfigurationCount;
    ++reconfigurationsOnThisThread;
    return true;
}

float BrelkEQAudioProcessor::getLatencyMs() const
{
    const double rate = currentSampleRate.load();
    if (rate <= 0.0)
        return 0.0f;
    return (float) (latencySamples.load() * 1000.0 / rate);
}
