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

namespace
{
    // The instance whose parameterChanged is telling the host a new latency on this thread.
    thread_local const BrelkEQAudioProcessor* announcingFromParameterCallback = nullptr;
}

void BrelkEQAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = sampleRate;
    // A host announcing no block size at all gets what announcing one sample would give.
    maxBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);
    prepareAnalysis (sampleRate, maxBlockSize);
    delayedInput.prepare (ConfigurationPlan::maximumLatencySamples(), maxBlockSize,
                          juce::jlimit (1, 2, getChannelCountOfBus (true, 0)));
    reconfigurationWorker.start();
    prepared = true;

    // A host that prepares again as it hears of a new latency does so inside the parameter
    // callback that told it, which holds locks an audio thread takes: the worker builds it.
    if (announcingFromParameterCallback == this)
    {
        reconfigureRequests.fetch_add (1);
        reconfigurationWorker.request();
        return;
    }

    reconfigure();
}

void BrelkEQAudioProcessor::parameterChanged (const juce::String&, float)
{
    reconfigureRequests.fetch_add (1);

    // A state restore, preset, reset, A/B recall or undo on this thread builds it as it ends.
    if (ReconfigurationBatch::isOpenOnThisThread (*this))
        return;

    // Never built here: this runs inside the parameter tree's callbacks, whose locks an
    // audio thread carrying automation takes too, and may run on an audio thread. The new
    // latency is known from the settings, so a thread that runs no blocks tells the host at
    // once (a host that asks right after setting the mode finds it); on an audio thread the
    // worker tells it first thing.
    if (! blockThreads.includesCurrentThread())
    {
        const juce::ScopedValueSetter<const BrelkEQAudioProcessor*> announcing (announcingFromParameterCallback, this);
        announcePlannedLatency();
    }

    reconfigurationWorker.request();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrelkEQAudioProcessor();
}
