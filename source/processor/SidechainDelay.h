#pragma once

#include "DelayedInput.h"

// Delays the sidechain by as much as the main signal is delayed before the equaliser
// (the phase fix runs first), so that external dynamics stay aligned with the audio
// they act on.
class SidechainDelay
{
public:
    // Allocates; call while the audio thread is kept out. A delay of 0 passes blocks through.
    void prepare (int maxBlockSize, int numChannels, int delaySamples);

    // Audio thread: the sidechain block delayed, or the block itself when there is no
    // delay. The result lives until the next call.
    const juce::AudioBuffer<float>& process (const juce::AudioBuffer<float>& sidechain) noexcept;

private:
    DelayedInput line;
    juce::AudioBuffer<float> delayed;
    int delay = 0;
    int maxBlock = 0;
};
