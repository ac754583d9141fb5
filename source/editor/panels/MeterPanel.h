#pragma once

#include "processor/BrelkEQAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Placeholder until the panel is built.
class MeterPanel : public juce::Component
{
public:
    explicit MeterPanel (BrelkEQAudioProcessor& p) : audioProcessor (p) {}

private:
    BrelkEQAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterPanel)
};
