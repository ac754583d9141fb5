#include "BrelkEQAudioProcessor.h"
#include "DenormalGuard.h"

void BrelkEQAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    blockThreads.noteCurrentThread();

    if (isNonRealtime())
    {
        processBlockOffline (buffer);
        return;
    }

    const DenormalGuard noDenormals;

    // While the configuration the host compensates for is still being built elsewhere (or
    // the settings changed since it was), the block comes out in time with it, unequalised.
    // A block that knows a new configuration is wanted leaves the lock alone: blocks run
    // back to back would otherwise keep the worker that builds it waiting.
    if (awaitingConfiguration())
    {
        passDelayed (buffer);
        return;
    }

    const juce::ScopedTryLock lock (stateLock);
    if (! lock.isLocked() || awaitingConfiguration())
    {
        passDelayed (buffer);
        return;
    }

    delayedInput.remember (getBusBuffer (buffer, false, 0));

    if (renderingOffline)
        buildKernelsOnCaller (false);

    processLocked (buffer);
}

bool BrelkEQAudioProcessor::awaitingConfiguration() const noexcept
{
    if (latencySamples.load (std::memory_order_relaxed) != reportedLatency.load (std::memory_order_relaxed))
        return true;

    return reconfigurationRequested() && readPlan().buildKey() != builtPlanKey.load (std::memory_order_relaxed);
}

void BrelkEQAudioProcessor::passDelayed (juce::AudioBuffer<float>& buffer) noexcept
{
    clearOutputsWithoutInputs (buffer);
    auto main = getBusBuffer (buffer, false, 0);
    delayedInput.replaceWithDelayed (main, reportedLatency.load (std::memory_order_relaxed));
}

void BrelkEQAudioProcessor::clearOutputsWithoutInputs (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! buffer.hasBeenCleared())
        for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
            buffer.clear (ch, 0, buffer.getNumSamples());
}

void BrelkEQAudioProcessor::processLocked (juce::AudioBuffer<float>& buffer)
{
    clearOutputsWithoutInputs (buffer);

    // Hosts may send more than they announced: the oversampler and the convolutions
    // are sized for the block length they were built for, so longer blocks go through in pieces.
    const int total = buffer.getNumSamples();
    const int chunkLength = juce::jmax (1, configuredBlockSize);
    if (total <= chunkLength)
    {
        processChunk (buffer);
        return;
    }

    for (int start = 0; start < total; start += chunkLength)
    {
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                        start, juce::jmin (chunkLength, total - start));
        processChunk (chunk);
    }
}

void BrelkEQAudioProcessor::processChunk (juce::AudioBuffer<float>& buffer)
{
    updateChangedEngineParameters (buffer.getNumSamples());

    // The sidechain bus is a view into the host's buffer: no copy.
    juce::AudioBuffer<float> sidechain;
    eqEngine.sidechainBuffer = nullptr;
    if (getBusCount (true) > 1 && getChannelCountOfBus (true, 1) > 0)
    {
        sidechain = getBusBuffer (buffer, true, 1);
        eqEngine.sidechainBuffer = &sidechainDelay.process (sidechain);
    }

    auto main = getBusBuffer (buffer, false, 0);
    const bool analysing = analysisEnabled.load (std::memory_order_relaxed);
    if (analysing)
        feedPreAnalysis (main);

    const int numChannels = juce::jmin (main.getNumChannels(), 2);

    if (processingMode == 0)
        processZeroLatency (main, numChannels);
    else
        processPhaseModes (main, numChannels);

    eqEngine.sidechainBuffer = nullptr;
    applyPolarityFlip (main);

    if (analysing)
        feedPostAnalysis (main);

    // Only this thread writes it: no locked read-modify-write.
    processedBlocks.store (processedBlocks.load (std::memory_order_relaxed) + 1, std::memory_order_release);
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
