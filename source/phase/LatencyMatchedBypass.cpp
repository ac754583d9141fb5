#include "LatencyMatchedBypass.h"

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

    int position = writePosition;
    for (int ch = 0; ch < channels; ++ch)
    {
        const float* in = input.getReadPointer (ch);
        float* line = ring.getWritePointer (ch);
        float* out = delayedDry.getWritePointer (ch);
        position = writePosition;
        for (int s = 0; s < n; ++s)
        {
            line[position] = in[s];
            int readPosition = position - delay;
            if (readPosition < 0)
                readPosition += size;
            out[s] = line[readPosition];
            if (++position == size)
                position = 0;
        }
    }
    writePosition = position;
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
