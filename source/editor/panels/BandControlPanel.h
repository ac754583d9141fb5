#pragma once

#include "processor/BrelkEQAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Placeholder until the panel is built.
class BandControlPanel : public juce::Component
{
public:
    explicit BandControlPanel (BrelkEQAudioProcessor& p) : audioProcessor (p) {}

    void selectBand (int band) { selectedBand = juce::jlimit (0, numBands - 1, band); }
    int selectedBand = 0;

private:
    BrelkEQAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandControlPanel)
};
