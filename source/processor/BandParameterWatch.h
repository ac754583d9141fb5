#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// Tells the audio thread that a band parameter moved, so that it need not read every
// band parameter on every block: the parameter tree calls parameterChanged right after
// it stores the new value.
class BandParameterWatch  : public juce::AudioProcessorValueTreeState::Listener
{
public:
    void parameterChanged (const juce::String&, float) override   { moved.store (true, std::memory_order_release); }

    // Audio thread: whether a band parameter moved since the last call.
    bool takeMoved() noexcept
    {
        return moved.load (std::memory_order_relaxed) && moved.exchange (false, std::memory_order_acquire);
    }

private:
    std::atomic<bool> moved { true };
};
