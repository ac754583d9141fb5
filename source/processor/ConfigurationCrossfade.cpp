/*
 * Blends a configuration's output into the delayed input with a raised-cosine weight that moves
 * one step per sample. `prepare` rescales the fade to the sample rate and keeps which side was
 * heard.
 */
#include "ConfigurationCrossfade.h"

#include <cmath>

void ConfigurationCrossfade::prepare (double sampleRate) noexcept
{
    // Any position above zero counts as heard, so a fade caught part way lands fully on the
    // configuration.
    const bool heard = position > 0;
    // For example, 0.01 s at 48000 Hz gives 480 steps. A rate of zero or less falls back to 44100.
    fadeLength = juce::jmax (1, juce::roundToInt (fadeSeconds * (sampleRate > 0.0 ? sampleRate : 44100.0)));
    jumpTo (heard);
}

void ConfigurationCrossfade::mix (juce::AudioBuffer<float>& processed, const juce::AudioBuffer<float>& delayed,
                                  bool towardsConfiguration) noexcept
{
    const int n = processed.getNumSamples();
    const int channels = juce::jmin (processed.getNumChannels(), delayed.getNumChannels());
    const int step = towardsConfiguration ? 1 : -1;
    const float pi = juce::MathConstants<float>::pi;
    float* out[2] = {};
    const float* dry[2] = {};

    for (int ch = 0; ch < juce::jmin (channels, 2); ++ch)
    {
        out[ch] = processed.getWritePointer (ch);
        dry[ch] = delayed.getReadPointer (ch);
    }

    for (int i = 0; i < n; ++i)
    {
        position = juce::jlimit (0, fadeLength, position + step);
        // The weight runs from 0 at position 0 to 1 at fadeLength.
        const float w = 0.5f - 0.5f * std::cos (pi * (float) position / (float) fadeLength);

        for (int ch = 0; ch < juce::jmin (channels, 2); ++ch)
            out[ch][i] = dry[ch][i] + w * (out[ch][i] - dry[ch][i]);
    }

    // Channels that `delayed` lacks are silenced.
    for (int ch = channels; ch < processed.getNumChannels(); ++ch)
        processed.clear (ch, 0, n);
}
