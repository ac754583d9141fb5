/*
 * Delays the dry input by the processing latency in a ring buffer and blends the processed block
 * toward it while bypassed. pushDry() must see each block before mix() handles it, because it
 * records where that block starts in the ring. mix() reads the samples that lie delay before that
 * start. When fully bypassed it copies them outright, and when fully active it leaves the output
 * alone. In between it ramps over about 10 ms.
 */
#include "LatencyMatchedBypass.h"

#include "SampleCopy.h"

#include <algorithm>

void LatencyMatchedBypass::prepare (double sampleRate, int maxBlockSize, int numChannels, int delaySamples)
{
    delay = juce::jmax (0, delaySamples);
    maxBlock = juce::jmax (1, maxBlockSize);
    numChannels = juce::jmax (1, numChannels);
    // A power of two that holds the delay plus one block, so indices wrap by masking: delay 1000
    // and block 512 give 2048, mask 2047.
    const int size = juce::nextPowerOfTwo (delay + maxBlock);
    ring.setSize (numChannels, size);
    ring.clear();
    ringMask = size - 1;
    writePosition = 0;
    blockPosition = 0;
    blockLength = 0;
    // One full ramp lasts 0.01 × sampleRate samples, for example 480 at 48000 Hz. It falls back to
    // 44100 when no rate is known.
    rampStep = (float) (1.0 / juce::jmax (1.0, 0.01 * (sampleRate > 0.0 ? sampleRate : 44100.0)));
}

void LatencyMatchedBypass::pushDry (const juce::AudioBuffer<float>& input) noexcept
{
    // Samples past maxBlock are not stored, and blockLength also caps what mix() touches.
    const int n = juce::jmin (input.getNumSamples(), maxBlock);
    const int channels = juce::jmin (input.getNumChannels(), ring.getNumChannels());
    blockLength = juce::jmax (0, n);
    blockPosition = writePosition;

    if (n <= 0)
        return;

    // The write is split into a run up to the ring's end and the rest wrapped to its start.
    const int first = juce::jmin (n, ringMask + 1 - writePosition);

    for (int ch = 0; ch < channels; ++ch)
    {
        const float* in = input.getReadPointer (ch);
        float* line = ring.getWritePointer (ch);
        copySamples (line + writePosition, in, first);
        copySamples (line, in + first, n - first);
    }

    writePosition = (writePosition + n) & ringMask;
}

void LatencyMatchedBypass::mix (juce::AudioBuffer<float>& processed, bool bypassed) noexcept
{
    const float target = bypassed ? 1.0f : 0.0f;

    // Fully active needs no dry signal, so the processed block passes unchanged.
    if (bypassMix == target && ! bypassed)
        return;

    const int n = juce::jmin (processed.getNumSamples(), blockLength);
    const int channels = juce::jmin (processed.getNumChannels(), ring.getNumChannels());

    // The dry samples for this block: delay samples before it, in at most two runs.
    const int readPosition = (blockPosition - delay) & ringMask;
    const int first = juce::jmin (n, ringMask + 1 - readPosition);

    if (bypassMix == target)
    {
        for (int ch = 0; ch < channels; ++ch)
        {
            const float* line = ring.getReadPointer (ch);
            float* out = processed.getWritePointer (ch);
            std::copy_n (line + readPosition, first, out);
            std::copy_n (line, n - first, out + first);
        }
        return;
    }

    float mixValue = bypassMix;
    for (int ch = 0; ch < channels; ++ch)
    {
        float* wet = processed.getWritePointer (ch);
        const float* line = ring.getReadPointer (ch);
        // Every channel ramps from the same stored value, so all channels fade alike. The last
        // channel's end value is kept.
        mixValue = bypassMix;

        for (int s = 0; s < n; ++s)
        {
            const float dry = line[(readPosition + s) & ringMask];
            mixValue = target > mixValue ? juce::jmin (target, mixValue + rampStep)
                                         : juce::jmax (target, mixValue - rampStep);
            // A mix of 0 keeps the wet sample and 1 replaces it with the dry one.
            wet[s] += (dry - wet[s]) * mixValue;
        }
    }
    bypassMix = mixValue;
}
