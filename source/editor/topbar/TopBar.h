#pragma once

#include "processor/BrelkEQAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Placeholder until the panel is built.
class TopBar : public juce::Component
{
public:
    explicit TopBar (BrelkEQAudioProcessor& p) : audioProcessor (p) {}

    std::function<void (bool)> onCheckToggled;

private:
    BrelkEQAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};
