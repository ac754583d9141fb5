#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Bypass for the paths that add latency: the bypassed signal is the input delayed by the
// same latency the host compensates, and switching crossfades over 10 ms, so toggling
// bypass neither shifts the track in time nor clicks.
class LatencyMatchedBypass
{
public:
    // Allocates; call while the audio thread is kept out.
    void prepare (double sampleRate, int maxBlockSize, int numChannels, int delaySamples);

    // Audio thread: remembers the dry input of this block (before processing), up to
    // the prepared maximum block size.
    void pushDry (const juce::AudioBuffer<float>& input) noexcept;

    // Audio thread: mixes the processed block (the one last given to pushDry) with the
    // delayed dry input according to the bypass switch, ramping between them.
    void mix (juce::AudioBuffer<float>& processed, bool bypassed) noexcept;

    int getDelaySamples() const noexcept { return delay; }

private:
    // The input history: at least delay + maxBlockSize samples, so the delayed samples of
    // the newest block are still there when mix() reads them, in place. While neither
    // bypassed nor ramping, each block costs one write into it.
    juce::AudioBuffer<float> ring;
    int ringMask = 0;
    int maxBlock = 1;
    int delay = 0;
    int writePosition = 0;
    int blockPosition = 0;      // where the newest block starts in the ring
    int blockLength = 0;
    float bypassMix = 0.0f;
    float rampStep = 1.0f;
};
