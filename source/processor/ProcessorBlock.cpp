#include "BrelkEQAudioProcessor.h"
#include "DenormalGuard.h"

void BrelkEQAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (isNonRealtime())
    {
        processBlockOffline (buffer);
        return;
    }

    // Back in real time after offline blocks: a change asked for in between, which the
    // worker left to them, is the worker's again.
    if (offlineBlocks.load (std::memory_order_relaxed))
    {
        offlineBlocks.store (false);
        if (reconfigurationRequested())
            reconfigurationWorker.request();
    }

    previousBlockOffline = false;
    const DenormalGuard noDenormals;
    processBlockShell (buffer, false);
}

// Every block: the input is kept, the analysers fed, and the block goes through the
// configuration when the blocks own it, or comes out delayed by the latency the host was
// told while a configuration is being built elsewhere, with a crossfade between the two.
void BrelkEQAudioProcessor::processBlockShell (juce::AudioBuffer<float>& buffer, bool offline)
{
    clearOutputsWithoutInputs (buffer);
    auto main = getBusBuffer (buffer, false, 0);
    const int64_t blockStart = inputHistory.end();
    inputHistory.write (main);

    const bool analysing = analysisEnabled.load (std::memory_order_relaxed);
    if (analysing)
        feedPreAnalysis (main);

    const auto block = ownership.beginBlock();

    if (block == ConfigurationOwnership::Block::notOwned)
    {
        // The delayed input alone is heard: the configuration fades in when it comes back.
        renderDelayed (main, blockStart);
        configurationCrossfade.jumpTo (false);
    }
    else
    {
        const bool lettingGo = processOwnedBlock (buffer, main, blockStart, offline);
        ownership.endBlock (lettingGo);
    }

    applyPolarityFlip (main);

    if (analysing)
        feedPostAnalysis (main);

    // Only this thread writes it: no locked read-modify-write.
    processedBlocks.store (processedBlocks.load (std::memory_order_relaxed) + 1, std::memory_order_release);
}

bool BrelkEQAudioProcessor::processOwnedBlock (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& main,
                                               int64_t blockStart, bool offline)
{
    const int n = main.getNumSamples();

    if (renderingOffline != offline)
        buildKernelsOnCaller (offline);

    // A freshly built configuration has run over the input up to where its builder
    // stopped: the rest is run through it here, a little at a time (all of it offline),
    // while the block comes out delayed.
    if (configurationPosition < blockStart)
    {
        const int64_t budget = offline ? blockStart - configurationPosition : (int64_t) catchUpPace * juce::jmax (n, 1);
        runConfigurationOverHistory (juce::jmin (blockStart, configurationPosition + budget), catchUpBlock);
    }

    const bool releaseWanted = ownership.isReleaseWanted() || (offline && offlineWantsRebuild());

    if (configurationPosition != blockStart)
    {
        renderDelayed (main, blockStart);
        configurationCrossfade.jumpTo (false);
        return releaseWanted;
    }

    // The sidechain bus is a view into the host's buffer: no copy.
    juce::AudioBuffer<float> sidechain;
    const bool hasSidechain = getBusCount (true) > 1 && getChannelCountOfBus (true, 1) > 0;
    if (hasSidechain)
        sidechain = getBusBuffer (buffer, true, 1);

    if (configurationCrossfade.isAt (true) && ! releaseWanted)
    {
        delayedPath.skip (readPlan().latencySamples(), delayedPathGainDb());
        runConfiguration (main, hasSidechain ? &sidechain : nullptr);
    }
    else
    {
        // The delayed input is heard too: fading to it before the configuration is let go
        // of, or from it as a new one comes in.
        delayedBlock.setSize (main.getNumChannels(), n, false, false, true);
        delayedPath.render (inputHistory, blockStart, delayedBlock, readPlan().latencySamples(), delayedPathGainDb());
        runConfiguration (main, hasSidechain ? &sidechain : nullptr);
        configurationCrossfade.mix (main, delayedBlock, ! releaseWanted);
    }

    configurationPosition = blockStart + n;
    return releaseWanted && configurationCrossfade.isAt (false);
}

void BrelkEQAudioProcessor::runConfigurationOverHistory (int64_t end, juce::AudioBuffer<float>& scratch)
{
    const int chunk = juce::jmax (1, juce::jmin (configuredBlockSize, scratch.getNumSamples()));

    while (configurationPosition < end)
    {
        const int n = (int) juce::jmin ((int64_t) chunk, end - configurationPosition);
        juce::AudioBuffer<float> piece (scratch.getArrayOfWritePointers(), scratch.getNumChannels(), 0, n);

        // Input no longer kept is skipped: the configuration then starts from what is.
        if (! inputHistory.read (configurationPosition, n, piece))
        {
            configurationPosition = end;
            return;
        }

        runConfiguration (piece, nullptr);
        configurationPosition += n;
    }
}

void BrelkEQAudioProcessor::renderDelayed (juce::AudioBuffer<float>& main, int64_t blockStart) noexcept
{
    // The latency of the configuration the settings ask for: what the host is told (at
    // once, by the announcer), and the same offline whatever the other threads do.
    delayedPath.render (inputHistory, blockStart, main, readPlan().latencySamples(), delayedPathGainDb());
}

float BrelkEQAudioProcessor::delayedPathGainDb() const noexcept
{
    // The input and output gains as the configuration applies them; the equaliser's own
    // curve is what the delayed input lacks.
    return loadFinite (inGainParam, globalDefaults.inGain) + loadFinite (outGainParam, globalDefaults.outGain);
}

void BrelkEQAudioProcessor::clearOutputsWithoutInputs (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! buffer.hasBeenCleared())
        for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
            buffer.clear (ch, 0, buffer.getNumSamples());
}

void BrelkEQAudioProcessor::runConfiguration (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain)
{
    // Hosts may send more than they announced: the oversampler and the convolutions
    // are sized for the block length they were built for, so longer blocks go through in pieces.
    const int total = main.getNumSamples();
    const int chunkLength = juce::jmax (1, configuredBlockSize);
    if (total <= chunkLength)
    {
        processChunk (main, sidechain);
        return;
    }

    for (int start = 0; start < total; start += chunkLength)
    {
        const int n = juce::jmin (chunkLength, total - start);
        juce::AudioBuffer<float> chunk (main.getArrayOfWritePointers(), main.getNumChannels(), start, n);

        if (sidechain != nullptr)
        {
            auto* sidechainChannels = const_cast<float* const*> (sidechain->getArrayOfReadPointers());
            const juce::AudioBuffer<float> sidechainChunk (sidechainChannels, sidechain->getNumChannels(), start, n);
            processChunk (chunk, &sidechainChunk);
        }
        else
        {
            processChunk (chunk, nullptr);
        }
    }
}

void BrelkEQAudioProcessor::processChunk (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain)
{
    // A batch of changes under way is taken as a whole once it has ended.
    if (! isReconfigurationBatchOpen())
        updateChangedEngineParameters (main.getNumSamples());

    eqEngine.sidechainBuffer = sidechain != nullptr ? &sidechainDelay.process (*sidechain) : nullptr;

    const int numChannels = juce::jmin (main.getNumChannels(), 2);

    if (processingMode == 0)
        processZeroLatency (main, numChannels);
    else
        processPhaseModes (main, numChannels);

    eqEngine.sidechainBuffer = nullptr;
}

void BrelkEQAudioProcessor::processZeroLatency (juce::AudioBuffer<float>& main, int numChannels)
{
    const bool phaseFixOn = loadSwitch (phaseFixParam, globalDefaults.phaseFix);
    if (phaseFixOn)
    {
        phaseFix.amount = juce::jlimit (0.0f, 1.0f, loadFinite (phaseFixAmtParam, globalDefaults.phaseFixAmt));
        const int mode = loadIndex (pfModeParam, globalDefaults.pfMode, 2);
        if (phaseFix.mode.exchange (mode) != mode)
            phaseFix.requestRebuild();

        if (takeParameterHashChange())
            phaseFix.requestRebuild();
    }

    // With the phase fix, bypass is the latency-matched crossfade around the whole
    // path, as in the phase modes: the engine and the kernel stay equalised, so
    // switching back needs no rebuild.
    if (phaseFixOn)
    {
        eqEngine.bypassed = false;
        phaseModeBypass.pushDry (main);
    }

    // The phase fix runs before the equaliser: its delay then comes before every change the
    // block carries, so a change is heard where the host, compensating that delay, placed
    // it, as in the phase modes. The two filters commute, so the order leaves the sound as
    // it was; the dynamics' detectors hear the corrected signal, and the external sidechain
    // is delayed to match it.
    const auto run = [this, phaseFixOn] (juce::AudioBuffer<float>& b)
    {
        if (phaseFixOn)
        {
            if (renderingOffline)
            {
                // The kernel follows this block's settings: the bands publish them first.
                eqEngine.updateCoefficients (0);
                phaseFix.updateKernelNow();
            }
            phaseFix.process (b);
        }
        eqEngine.process (b);
    };

    if (oversampler != nullptr && oversamplingFactor > 1)
        processOversampled (main, numChannels, run);
    else
        run (main);

    if (phaseFixOn)
        phaseModeBypass.mix (main, loadSwitch (bypassParam, globalDefaults.bypass));
}

void BrelkEQAudioProcessor::processPhaseModes (juce::AudioBuffer<float>& main, int numChannels)
{
    // The kernel is built from the bands' designs, which take their settings at once.
    // Once they are designed and published, only new settings can change them.
    if (phaseEngineSettled)
    {
        eqEngine.publishSwitches();
    }
    else
    {
        for (auto& band : eqEngine.bands)
        {
            if (band.smoothedFrequency != band.frequency || band.smoothedGainDb != band.gainDb || band.smoothedQ != band.q)
            {
                band.smoothedFrequency = band.frequency;
                band.smoothedGainDb = band.gainDb;
                band.smoothedQ = band.q;
                band.needsRedesign = true;
            }
        }
        eqEngine.updateCoefficients (0);
        phaseEngineSettled = true;
    }

    if (takeParameterHashChange())
        phaseProcessor.requestRebuild();

    if (renderingOffline)
        phaseProcessor.updateKernelNow();

    // The processed path keeps running while bypassed, so switching back is seamless.
    phaseModeBypass.pushDry (main);

    phaseInputGain.apply (main, loadFinite (inGainParam, globalDefaults.inGain), currentSampleRate);

    if (oversampler != nullptr && oversamplingFactor > 1)
        processOversampled (main, numChannels, [this] (juce::AudioBuffer<float>& b) { phaseProcessor.process (b); });
    else
        phaseProcessor.process (main);

    phaseOutputGain.apply (main, loadFinite (outGainParam, globalDefaults.outGain), currentSampleRate);

    phaseModeBypass.mix (main, loadSwitch (bypassParam, globalDefaults.bypass));
}

template <typename Process>
void BrelkEQAudioProcessor::processOversampled (juce::AudioBuffer<float>& main, int numChannels, Process&& process)
{
    juce::dsp::AudioBlock<float> block (main);
    auto up = oversampler->processSamplesUp (block);
    const int upLength = (int) up.getNumSamples();

    if (workBuffer.getNumChannels() != numChannels || workBuffer.getNumSamples() != upLength)
        workBuffer.setSize (numChannels, upLength, false, false, true);

    for (int ch = 0; ch < numChannels; ++ch)
        workBuffer.copyFrom (ch, 0, up.getChannelPointer ((size_t) ch), upLength);

    process (workBuffer);

    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::copy (up.getChannelPointer ((size_t) ch), workBuffer.getReadPointer (ch), upLength);

    oversampler->processSamplesDown (block);
}

void BrelkEQAudioProcessor::applyPolarityFlip (juce::AudioBuffer<float>& main)
{
    const int mode = loadIndex (polFlipParam, globalDefaults.polFlip, 2);
    const float targetLeft = mode == 1 ? -1.0f : 1.0f;
    const float targetRight = mode == 2 ? -1.0f : 1.0f;

    if (polarityGainLeft == targetLeft && polarityGainRight == targetRight
        && targetLeft == 1.0f && targetRight == 1.0f)
        return;

    const double rate = currentSampleRate.load (std::memory_order_relaxed);
    const double fs = rate > 0.0 ? rate : 44100.0;
    const float step = (float) (2.0 / (0.005 * fs));
    const auto moveToward = [step] (float current, float target)
    {
        return current < target ? juce::jmin (current + step, target)
                                : juce::jmax (current - step, target);
    };

    const int numChannels = main.getNumChannels();
    float* left = numChannels > 0 ? main.getWritePointer (0) : nullptr;
    float* right = numChannels > 1 ? main.getWritePointer (1) : nullptr;

    for (int s = 0; s < main.getNumSamples(); ++s)
    {
        polarityGainLeft = moveToward (polarityGainLeft, targetLeft);
        polarityGainRight = moveToward (polarityGainRight, targetRight);
        if (left != nullptr && polarityGainLeft != 1.0f)
            left[s] *= polarityGainLeft;
        if (right != nullptr && polarityGainRight != 1.0f)
            right[s] *= polarityGainRight;
    }
}
