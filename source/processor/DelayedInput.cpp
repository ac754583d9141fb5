/*
 * Replaces a block in place with older input. Each piece of the block is first written into a
 * power-of-two ring per channel, then read back at the same positions shifted back by the delay.
 * prepare sizes the ring for the largest delay plus one piece, which replaceWithDelayed relies on.
 */
#include "DelayedInput.h"

#include <algorithm>

void DelayedInput::prepare (int maxDelaySamples, int maxBlockSize, int numChannels)
{
    maxDelay = juce::jmax (0, maxDelaySamples);
    maxChunk = juce::jmax (1, maxBlockSize);
    // For example, maxDelay 1000 and maxChunk 512 give 1512, rounded to 2048 with mask 2047. That
    // leaves room for a piece plus the delay behind it.
    const int size = juce::nextPowerOfTwo (maxDelay + maxChunk);
    ring.setSize (juce::jmax (1, numChannels), size);
    ring.clear();
    mask = size - 1;
    writePosition = 0;
}

void DelayedInput::write (const juce::AudioBuffer<float>& block, int start, int n) noexcept
{
    const int channels = juce::jmin (block.getNumChannels(), ring.getNumChannels());

    // In at most two runs: up to the ring's end, then from its start.
    const int first = juce::jmin (n, mask + 1 - writePosition);

    for (int ch = 0; ch < channels; ++ch)
    {
        const float* in = block.getReadPointer (ch, start);
        float* line = ring.getWritePointer (ch);
        std::copy_n (in, first, line + writePosition);
        // Copies nothing unless the run wraps past the ring's end.
        std::copy_n (in + first, n - first, line);
    }

    writePosition = (writePosition + n) & mask;
}

void DelayedInput::replaceWithDelayed (juce::AudioBuffer<float>& block, int delay) noexcept
{
    // Delays beyond the prepared maximum are clamped to it.
    delay = juce::jlimit (0, maxDelay, delay);
    const int channels = juce::jmin (block.getNumChannels(), ring.getNumChannels());

    // In pieces no longer than prepared for, so that a piece never overwrites what it reads.
    for (int start = 0; start < block.getNumSamples(); start += maxChunk)
    {
        const int n = juce::jmin (maxChunk, block.getNumSamples() - start);
        // Taken before write moves writePosition on.
        const int pieceStart = writePosition;
        write (block, start, n);

        for (int ch = 0; ch < channels; ++ch)
        {
            const float* line = ring.getReadPointer (ch);
            float* out = block.getWritePointer (ch, start);
            for (int s = 0; s < n; ++s)
                out[s] = line[(pieceStart + s - delay) & mask];
        }
    }

    // Channels the ring lacks come out silent.
    for (int ch = channels; ch < block.getNumChannels(); ++ch)
        block.clear (ch, 0, block.getNumSamples());
}
