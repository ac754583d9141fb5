#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The last moments of an input, read back a given delay later: the sidechain goes through
// one to stay aligned with the phase fix.
class DelayedInput
{
public:
    // Allocates; call while no block runs.
    void prepare (int maxDelaySamples, int maxBlockSize, int numChannels);

    // Audio thread: remembers the block and replaces it with the input `delay` samples
    // earlier (0 where nothing was remembered yet).
    void replaceWithDelayed (juce::AudioBuffer<float>& block, int delay) noexcept;

private:
    void write (const juce::AudioBuffer<float>& block, int start, int n) noexcept;

    juce::AudioBuffer<float> ring;
    int mask = 0;
    int maxDelay = 0;
    int maxChunk = 1;
    int writePosition = 0;
};
