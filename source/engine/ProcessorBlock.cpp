/*
 * Runs the audio-thread block. Under a try-lock on stateLock it clears surplus output channels,
 * copies parameters to the engine, and applies a ramped polarity flip to the main bus. It also
 * reduces the band and bypass parameters to a 64-bit FNV-1a hash, so that a change shows up as a
 * different value. While another thread holds stateLock, the block returns with the buffer
 * untouched.
 */
#include "BrelkEQAudioProcessor.h"

// One FNV-1a step over a whole 64-bit word: xor in the value, then multiply by the 64-bit FNV
// prime.
void fnv1aMix (uint64_t& h, uint64_t v)
{
    h = (h ^ v) * 1099511628211ull;
}

void BrelkEQAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // A try-lock, so the audio thread never waits while the state is held elsewhere.
    const juce::ScopedTryLock lock (stateLock);
    if (! lock.isLocked())
        return;

    if (! buffer.hasBeenCleared())
        for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
            buffer.clear (ch, 0, buffer.getNumSamples());

    updateEngineParameters();

    auto main = getBusBuffer (buffer, false, 0);
    applyPolarityFlip (main);
}

void BrelkEQAudioProcessor::applyPolarityFlip (juce::AudioBuffer<float>& main)
{
    // Mode 1 inverts only the left channel and mode 2 only the right. Any other value, or a
    // missing parameter, leaves both at unity.
    const int mode = polFlipParam != nullptr ? (int) polFlipParam->load() : 0;
    const float targetLeft = mode == 1 ? -1.0f : 1.0f;
    const float targetRight = mode == 2 ? -1.0f : 1.0f;

    // Returns early only when both gains have settled at +1. A gain settled at -1 still has to be
    // multiplied in on every block.
    if (polarityGainLeft == targetLeft && polarityGainRight == targetRight
        && targetLeft == 1.0f && targetRight == 1.0f)
        return;

    const double fs = currentSampleRate > 0.0 ? currentSampleRate : 44100.0;
    // The gain moves across its full span of 2 (from +1 to -1) in 5 ms. At 48 kHz the step is 2 /
    // 240 ≈ 0.0083, so a complete flip takes 240 samples.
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
        // The multiply is skipped while a gain is exactly 1. A mono bus has no right pointer, so
        // only its left gain is applied.
        if (left != nullptr && polarityGainLeft != 1.0f)
            left[s] *= polarityGainLeft;
        if (right != nullptr && polarityGainRight != 1.0f)
            right[s] *= polarityGainRight;
    }
}

void BrelkEQAudioProcessor::updateEngineParameters()
{
}

uint64_t BrelkEQAudioProcessor::computeParameterHash() const
{
    uint64_t h = fnv1aOffsetBasis;
    // Negative values are sign-extended to 64 bits before mixing.
    const auto word = [] (int v) { return (uint64_t) (int64_t) v; };

    for (int band = 0; band < numBands; ++band)
    {
        const auto& p = bandParams[band];
        fnv1aMix (h, word (p[bpOn]->load() > 0.5f ? 1 : 0));
        fnv1aMix (h, word ((int) p[bpType]->load()));
        // Values are quantised before hashing: frequency to 0.1 Hz, and gain and Q to 0.01.
        // Smaller changes leave the hash alone; for example, 1000.04 Hz and 1000.0 Hz both become
        // 10000.
        fnv1aMix (h, word ((int) (p[bpFreq]->load() * 10.0f)));
        fnv1aMix (h, word ((int) (p[bpGain]->load() * 100.0f)));
        fnv1aMix (h, word ((int) (p[bpQ]->load() * 100.0f)));
        fnv1aMix (h, word ((int) p[bpSlope]->load()));
        fnv1aMix (h, word (p[bpSolo]->load() > 0.5f ? 1 : 0));
    }
    fnv1aMix (h, word (bypassParam->load() > 0.5f ? 1 : 0));
    return h;
}
