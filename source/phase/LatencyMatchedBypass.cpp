#include "LatencyMatchedBypass.h"

#include <algorithm>

void LatencyMatchedBypass::prepare (double sampleRate, int maxBlockSize, int numChannels, int delaySamples)
{
    delay = juce::jmax (0, delaySamples);
    numChannels = juce::jmax (1, numChannels);
    ring.setSize (numChannels, delay + 1);
    ring.clear();
    delayedDry.setSize (numChannels, juce::jmax (1, maxBlockSize));
    delayedDry.clear();
    writePosition = 0;
    rampStep = (float) (1.0 / juce::jmax (1.0, 0.01 * (sampleRate > 0.0 ? sampleRate : 44100.0)));
}

void LatencyMatchedBypass::pushDry (const juce::AudioBuffer<float>& input) noexcept
{
    const int n = juce::jmin (input.getNumSamples(), delayedDry.getNumSamples());
    const int channels = juce::jmin (input.getNumChannels(), ring.getNumChannels());
    const int size = ring.getNumSamples();

    if (n <= 0 || size <= 0)
        return;

    // Copies count samples between the ring (from position at, wrapping) and a block.
    const auto wrapped = [size] (int at, int count, auto&& copy)
    {
        const int first = juce::jmin (count, size - at);
        copy (at, 0, first);
        if (first < count)
            copy (0, first, count - first);
    };

    // The first `delay` outputs come from the ring (written by earlier blocks, and not
    // overwritten by this one before they are read), the rest straight from the input.
    const int fromRing = juce::jmin (n, delay);
    const int readPosition = (writePosition + size - delay) % size;
    const int kept = juce::jmin (n, size);   // only the newest samples stay in the ring
    const int keptPosition = (writePosition + n - kept) % size;

    for (int ch = 0; ch < channels; ++ch)
    {
        const float* in = input.getReadPointer (ch);
        float* line = ring.getWritePointer (ch);
        float* out = delayedDry.getWritePointer (ch);

        wrapped (readPosition, fromRing, [=] (int r, int o, int count) { std::copy_n (line + r, count, out + o); });
        std::copy_n (in, n - fromRing, out + fromRing);
        wrapped (keptPosition, kept, [=] (int r, int o, int count) { std::copy_n (in + (n - kept) + o, count, line + r); });
    }

    writePosition = (writePosition + n) % size;
}

void LatencyMatchedBypass::mix (juce::AudioBuffer<float>& processed, bool bypassed) noexcept
{
    const float target = bypassed ? 1.0f : 0.0f;
    const int n = juce::jmin (processed.getNumSamples(), delayedDry.getNumSamples());
    const int channels = juce::jmin (processed.getNumChannels(), delayedDry.getNumChannels());

    if (bypassMix == target)
    {
        if (bypassed)
            for (int ch = 0; ch < channels; ++ch)
                processed.copyFrom (ch, 0, delayedDry, ch, 0, n);
        return;
    }

    float mixValue = bypassMix;
    for (int ch = 0; ch < channels; ++ch)
    {
        float* wet = processed.getWritePointer (ch);
        const float* dry = delayedDry.getReadPointer (ch);
        mixValue = bypassMix;
        for (int s = 0; s < n; ++s)
        {
            mixValue = target > mixValue ? juce::jmin (target, mixValue + rampStep)
                                         : juce::jmax (target, mixValue - rampStep);
            wet[s] += (dry[s] - wet[s]) * mixValue;
        }
    }
    bypassMix = mixValue;
}
