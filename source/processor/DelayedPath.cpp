/*
 * Plays the input history back at a delay, then applies a gain ramp. When the delay changes, a
 * second tap at the new delay is read into otherTap and crossfaded in with a raised-cosine curve
 * over fadeLength samples. fadePosition carries a fade across blocks, and skip drops any fade and
 * jumps to the new settings.
 */
#include "DelayedPath.h"

#include <cmath>

void DelayedPath::prepare (double sampleRate, int maxBlockSize, int numChannels, int startDelay)
{
    // A rate of zero or below falls back to 44100. At that rate, fadeSeconds of 0.01 gives a
    // fadeLength of 441.
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    fadeLength = juce::jmax (1, juce::roundToInt (fadeSeconds * rate));
    // otherTap's length bounds the pieces render works in.
    otherTap.setSize (juce::jlimit (1, 2, numChannels), juce::jmax (1, maxBlockSize));
    delay = nextDelay = juce::jmax (0, startDelay);
    fadePosition = -1;
    gain.jumpTo (0.0f);
}

void DelayedPath::skip (int newDelay, float gainDb) noexcept
{
    delay = nextDelay = juce::jmax (0, newDelay);
    fadePosition = -1;
    gain.jumpTo (gainDb);
}

void DelayedPath::readTap (const InputHistory& history, int64_t from, float* const* out, int numChannels, int n) const noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
        history.copyOrSilence (ch, from, n, out[ch]);
}

void DelayedPath::render (const InputHistory& history, int64_t blockStart, juce::AudioBuffer<float>& dest,
                          int newDelay, float gainDb) noexcept
{
    const int numChannels = juce::jmin (dest.getNumChannels(), 2);
    const int total = dest.getNumSamples();
    newDelay = juce::jmax (0, newDelay);

    // A fade under way ends before the next one starts.
    if (fadePosition < 0 && newDelay != delay)
    {
        // Only picked up when no fade is running. A delay changed mid-fade waits for a later
        // block.
        nextDelay = newDelay;
        fadePosition = 0;
    }

    // In pieces no longer than the second tap's buffer.
    for (int start = 0; start < total; start += otherTap.getNumSamples())
    {
        const int n = juce::jmin (otherTap.getNumSamples(), total - start);
        float* out[2] = { dest.getWritePointer (0, start), numChannels > 1 ? dest.getWritePointer (1, start) : nullptr };
        // Positions before the first written sample read as silence.
        readTap (history, blockStart + start - delay, out, numChannels, n);

        if (fadePosition < 0)
            continue;

        float* other[2] = { otherTap.getWritePointer (0), otherTap.getNumChannels() > 1 ? otherTap.getWritePointer (1) : nullptr };
        const int channels = juce::jmin (numChannels, otherTap.getNumChannels());
        readTap (history, blockStart + start - nextDelay, other, channels, n);

        for (int i = 0; i < n; ++i)
        {
            // p runs from 1 to fadeLength and is held there. At p = fadeLength, w = 0.5 −
            // 0.5·cos(π) = 1, which is the new tap alone.
            const int p = juce::jmin (fadePosition + i + 1, fadeLength);
            const float w = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * (float) p / (float) fadeLength);

            for (int ch = 0; ch < channels; ++ch)
                out[ch][i] += w * (other[ch][i] - out[ch][i]);
        }

        // Counts in whole pieces, so the fade ends on the piece that crosses fadeLength.
        fadePosition += n;

        if (fadePosition >= fadeLength)
        {
            // The rest of the block reads the new tap alone.
            delay = nextDelay;
            // Later pieces skip the mix, because fadePosition is −1.
            fadePosition = -1;
        }
    }

    // Only two channels are rendered. Any others are cleared.
    for (int ch = numChannels; ch < dest.getNumChannels(); ++ch)
        dest.clear (ch, 0, total);

    gain.apply (dest, gainDb, rate);
}
