#include "BrelkEQAudioProcessor.h"

namespace
{
    // "pfMode" is not among them: a Phase Fix mode changes the kernel, not its length, and
    // a new kernel is crossfaded in while the correction keeps running.
    const char* const reconfiguringParameterIDs[] = { "procMode", "osMode", "phaseFix" };
}

BrelkEQAudioProcessor::BrelkEQAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                          .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)),
      apvts (*this, &undoManager, "BRELK_EQ", createParameterLayout())
{
    for (int band = 0; band < numBands; ++band)
        for (int k = 0; k < numBandParameters; ++k)
            bandParams[band][k] = apvts.getRawParameterValue (bandParamID (band, bandParamSuffixes[k]));

    inGainParam = apvts.getRawParameterValue ("inGain");
    outGainParam = apvts.getRawParameterValue ("outGain");
    autoGainParam = apvts.getRawParameterValue ("autoGain");
    bypassParam = apvts.getRawParameterValue ("bypass");
    chanModeParam = apvts.getRawParameterValue ("chanMode");
    procModeParam = apvts.getRawParameterValue ("procMode");
    osModeParam = apvts.getRawParameterValue ("osMode");
    phaseFixParam = apvts.getRawParameterValue ("phaseFix");
    phaseFixAmtParam = apvts.getRawParameterValue ("phaseFixAmt");
    pfModeParam = apvts.getRawParameterValue ("pfMode");
    polFlipParam = apvts.getRawParameterValue ("polFlip");
    bypassParameter = apvts.getParameter ("bypass");

    // Measures the oversamplers' delays now, so that no thread that announces a
    // latency ever builds one for it.
    ConfigurationPlan::oversamplerLatency (0);

    const auto defaultOf = [this] (const juce::String& id)
    {
        auto* parameter = apvts.getParameter (id);
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getDefaultValue()) : 0.0f;
    };

    for (int band = 0; band < numBands; ++band)
        for (int k = 0; k < numBandParameters; ++k)
            bandParamDefaults[band][k] = defaultOf (bandParamID (band, bandParamSuffixes[k]));

    globalDefaults = { defaultOf ("inGain"), defaultOf ("outGain"), defaultOf ("autoGain"), defaultOf ("bypass"),
                       defaultOf ("chanMode"), defaultOf ("procMode"), defaultOf ("osMode"), defaultOf ("phaseFix"),
                       defaultOf ("phaseFixAmt"), defaultOf ("pfMode"), defaultOf ("polFlip") };

    phaseProcessor.engine = &eqEngine;
    phaseFix.engine = &eqEngine;

    for (auto* id : reconfiguringParameterIDs)
        apvts.addParameterListener (id, this);

    for (int band = 0; band < numBands; ++band)
        for (int k = 0; k < numBandParameters; ++k)
            apvts.addParameterListener (bandParamID (band, bandParamSuffixes[k]), &bandParameterWatch);
}

BrelkEQAudioProcessor::~BrelkEQAudioProcessor()
{
    // A build under way gives up between its stages; the workers are joined, never killed.
    ++buildsToAbandon;
    latencyAnnouncer.stop();
    reconfigurationWorker.stop();

    for (auto* id : reconfiguringParameterIDs)
        apvts.removeParameterListener (id, this);

    for (int band = 0; band < numBands; ++band)
        for (int k = 0; k < numBandParameters; ++k)
            apvts.removeParameterListener (bandParamID (band, bandParamSuffixes[k]), &bandParameterWatch);

    instancePublisher.shutdown();
}

juce::AudioProcessorParameter* BrelkEQAudioProcessor::getBypassParameter() const
{
    return bypassParameter;
}

bool BrelkEQAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainOut = layouts.getMainOutputChannelSet();
    if (mainOut != juce::AudioChannelSet::mono() && mainOut != juce::AudioChannelSet::stereo())
        return false;

    if (layouts.getMainInputChannelSet() != mainOut)
        return false;

    if (layouts.inputBuses.size() > 1)
    {
        const auto sidechain = layouts.getChannelSet (true, 1);
        if (! sidechain.isDisabled()
            && sidechain != juce::AudioChannelSet::mono()
            && sidechain != juce::AudioChannelSet::stereo())
            return false;
    }
    return true;
}

void BrelkEQAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    {
        // A build under way on the worker gives way to this one.
        ++buildsToAbandon;
        const juce::ScopedLock lock (stateLock);
        --buildsToAbandon;
        prepareConfiguration (sampleRate, maximumExpectedSamplesPerBlock);
    }

    // The host may call back from here (to prepare again, say): no lock is held.
    announcePlannedLatency();
}

// Under stateLock; no block runs.
void BrelkEQAudioProcessor::prepareConfiguration (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = sampleRate;
    // A host announcing no block size at all gets what announcing one sample would give.
    maxBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);
    const int block = maxBlockSize.load();
    const int channels = juce::jlimit (1, 2, getChannelCountOfBus (true, 0));
    prepareAnalysis (sampleRate, block);

    // A prepare starts afresh: no block runs, and nothing heard before carries over.
    inputHistory.prepare (sampleRate, historySeconds, channels);
    const auto plan = readPlan();
    delayedPath.prepare (sampleRate, block, channels, plan.latencySamples());
    configurationCrossfade.prepare (sampleRate);
    configurationCrossfade.jumpTo (true);
    delayedBlock.setSize (channels, block);
    catchUpBlock.setSize (channels, block);

    latencyAnnouncer.start();
    reconfigurationWorker.start();
    prepared = true;

    ownership.takeWhileNoBlockRuns();
    const auto requestsTaken = reconfigureRequests.load();
    if (applyConfiguration (plan, {}, false))
    {
        reconfigureRequestsApplied = requestsTaken;
        configurationPosition = 0;
        ownership.handToBlocks();
    }
    else
    {
        ownership.discard();
    }
}

void BrelkEQAudioProcessor::parameterChanged (const juce::String&, float)
{
    // Nothing here waits, locks, allocates or tells the host anything: this runs inside the
    // parameter tree's callbacks, on whatever thread changed the value (an audio thread
    // carrying automation among them). The announcer tells the host the new latency at
    // once and wakes the builder; a batch under way builds it as it ends.
    reconfigureRequests.fetch_add (1);
    latencyAnnouncer.request();
}

void BrelkEQAudioProcessor::beginReconfigurationBatch() noexcept
{
    openBatches.fetch_add (1);
}

void BrelkEQAudioProcessor::endReconfigurationBatch()
{
    if (openBatches.fetch_sub (1) == 1)
        reconfigureIfRequested();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrelkEQAudioProcessor();
}
