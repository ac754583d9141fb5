#pragma once

#include "InputHistory.h"
#include "eq/GainRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The input as it is heard while no configuration is: delayed by the latency the host
// compensates, and with the input and output gains, so that it stays in time and at the
// level of the equalised signal around it. A new delay is crossfaded in, so a new latency
// moves the signal in time without a step.
class DelayedPath
{
public:
    static constexpr double fadeSeconds = 0.01;

    // Allocates; call while no block runs. Starts at `delay`, with no gain.
    void prepare (double sampleRate, int maxBlockSize, int numChannels, int delay);

    // The thread that runs blocks: the samples [blockStart, blockStart + n) of the history,
    // `delay` samples later, into the first channels of dest (n = dest's length).
    void render (const InputHistory& history, int64_t blockStart, juce::AudioBuffer<float>& dest,
                 int delay, float gainDb) noexcept;

    // Not heard this block: the gain takes its setting at once, and a new delay too.
    void skip (int delay, float gainDb) noexcept;

    int currentDelay() const noexcept   { return fadePosition < 0 ? delay : nextDelay; }

private:
    void readTap (const InputHistory& history, int64_t from, float* const* out, int numChannels, int n) const noexcept;

    double rate = 44100.0;
    int delay = 0, nextDelay = 0;
    int fadePosition = -1;   // samples into the fade to nextDelay; -1: no fade
    int fadeLength = 441;
    GainRamp gain;
    juce::AudioBuffer<float> otherTap;
};
