#include "SidechainDelay.h"

void SidechainDelay::prepare (int maxBlockSize, int numChannels, int delaySamples)
{
    delay = juce::jmax (0, delaySamples);
    const int block = juce::jmax (1, maxBlockSize);
    maxBlock = block;
    const int channels = juce::jlimit (1, 2, numChannels);
    const int size = juce::nextPowerOfTwo (delay + block);
    line.setSize (channels, delay > 0 ? size : 0);
    line.clear();
    delayed.setSize (channels, delay > 0 ? block : 0);
    mask = size - 1;
    writePosition = 0;
}

const juce::AudioBuffer<float>& SidechainDelay::process (const juce::AudioBuffer<float>& sidechain) noexcept
{
    const int n = sidechain.getNumSamples();

    if (delay == 0 || n > maxBlock)
        return sidechain;

    const int channels = juce::jmin (sidechain.getNumChannels(), line.getNumChannels());
    delayed.setSize (channels, n, true, false, true);

    for (int ch = 0; ch < channels; ++ch)
    {
        const float* in = sidechain.getReadPointer (ch);
        float* ring = line.getWritePointer (ch);
        float* out = delayed.getWritePointer (ch);

        for (int s = 0; s < n; ++s)
        {
            const int at = (writePosition + s) & mask;
            ring[at] = in[s];
            out[s] = ring[(at - delay) & mask];
        }
    }

    writePosition = (writePosition + n) & mask;
    return delayed;
}
