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

    // Audio thread: remembers the dry input of this block (before processing).
    void pushDry (const juce::AudioBuffer<float>& input) noexcept;

    // Audio thread: mixes the processed block with the delayed dry input according to
    // the bypass switch, ramping between them.
    void mix (juce::AudioBuffer<float>& processed, bool bypassed) noexcept;

    int getDelaySamples() const noexcept { return delay; }

private:
    juce::AudioBuffer<float> ring;
    juce::AudioBuffer<float> delayedDry;
    int delay = 0;
    int writePosition = 0;
    float bypassMix = 0.0f;
    float rampStep = 1.0f;
};
