#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// Calls back when any of a processor's parameters changes on the message thread (an
// edit, an undo, a preset load), so that a slowed panel timer can pick up its fast rate
// before its next slow tick. Changes made on other threads (host automation on the
// audio thread) are left to that tick: nothing here may lock or post from there.
class ParameterWake : private juce::AudioProcessorParameter::Listener
{
public:
    ParameterWake (juce::AudioProcessor& processor, std::function<void()> onMessageThreadChange);
    ~ParameterWake() override;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessor& processor;
    std::function<void()> onChange;
};
