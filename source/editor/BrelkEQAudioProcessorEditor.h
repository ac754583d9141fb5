#pragma once

#include "processor/BrelkEQAudioProcessor.h"

// The processor's editor. While it exists the processor feeds its meters and analysers.
class BrelkEQAudioProcessorEditor : public juce::GenericAudioProcessorEditor
{
public:
    explicit BrelkEQAudioProcessorEditor (BrelkEQAudioProcessor& p);
    ~BrelkEQAudioProcessorEditor() override;

private:
    BrelkEQAudioProcessor& processor;
};
