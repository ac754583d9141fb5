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
    threadRoles.noteControlThread();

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
    for (auto* id : reconfiguringParameterIDs)
        apvts.removeParameterListener (id, this);

    for (int band = 0; band < numBands; ++band)
        for (int k = 0; k < numBandParameters; ++k)
            apvts.removeParameterListener (bandParamID (band, bandParamSuffixes[k]), &bandParameterWatch);

    cancelPendingUpdate();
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
    threadRoles.noteControlThread();
    currentSampleRate = sampleRate;
    // A host announcing no block size at all gets what announcing one sample would give.
    maxBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);
    prepareAnalysis (sampleRate, maxBlockSize);
    reconfigure();
}

void BrelkEQAudioProcessor::parameterChanged (const juce::String&, float)
{
    reconfigureRequests.fetch_add (1);

    // Made on the message thread or the host's control thread (the editor, a host's
    // controller, a script), the change is in force, latency and all, when the call returns,
    // so a host that asks for the latency or starts processing next finds it right. Made on
    // the audio thread (automation) or a thread not seen before, it waits for the message
    // thread.
    if (threadRoles.isControlThread())
    {
        if (reconfigurationBatchDepth.load() == 0)
            reconfigureIfRequested();
        return;
    }

    reconfigurePending.store (true);
    triggerAsyncUpdate();
}

void BrelkEQAudioProcessor::handleAsyncUpdate()
{
    // An offline block or a prepareToPlay may have applied the change already.
    if (reconfigurePending.exchange (false))
        reconfigureIfRequested();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrelkEQAudioProcessor();
}
