#pragma once

#include "processor/BrelkEQAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Placeholder until the panel is built.
class EQGraphComponent : public juce::Component
{
public:
    explicit EQGraphComponent (BrelkEQAudioProcessor& p) : audioProcessor (p) {}

    std::function<void (int)> onBandSelected;
    int selectedBand = 0;

private:
    BrelkEQAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQGraphComponent)
};
