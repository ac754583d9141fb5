/*
 * Copies each sidechain block into a buffer sized once in prepare and delays it there through
 * DelayedInput, so the buffer is reused rather than reallocated.
 */
#include "SidechainDelay.h"

void SidechainDelay::prepare (int maxBlockSize, int numChannels, int delaySamples)
{
    delay = juce::jmax (0, delaySamples);
    maxBlock = juce::jmax (1, maxBlockSize);
    const int channels = juce::jlimit (1, 2, numChannels);

    if (delay > 0)
        line.prepare (delay, maxBlock, channels);

    delayed.setSize (channels, delay > 0 ? maxBlock : 0);
}

const juce::AudioBuffer<float>& SidechainDelay::process (const juce::AudioBuffer<float>& sidechain) noexcept
{
    const int n = sidechain.getNumSamples();

    // A block longer than the prepared size would not fit the buffer, so it passes through
    // undelayed.
    if (delay == 0 || n > maxBlock)
        return sidechain;

    const int channels = juce::jmin (sidechain.getNumChannels(), delayed.getNumChannels());
    delayed.setSize (channels, n, false, false, true);

    for (int ch = 0; ch < channels; ++ch)
        delayed.copyFrom (ch, 0, sidechain, ch, 0, n);

    line.replaceWithDelayed (delayed, delay);
    return delayed;
}
