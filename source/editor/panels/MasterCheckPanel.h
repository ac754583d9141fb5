#pragma once

#include "processor/BrelkEQAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Overlay that holds the output's integrated loudness and true peak against four
// loudness targets. Shown and hidden by the editor; it has no controls.
class MasterCheckPanel : public juce::Component,
                         public juce::Timer
{
public:
    explicit MasterCheckPanel (BrelkEQAudioProcessor& p);
    ~MasterCheckPanel() override;

    void paint (juce::Graphics& g) override;
    // The timer runs only while the overlay is shown: hidden, it would wake an idle editor for nothing.
    void visibilityChanged() override;

    // Copies the meters' values (every 100 ms while shown, and when shown) and repaints.
    void timerCallback() override;

    float getIntegratedLufs() const noexcept { return integratedLufs; }
    float getTruePeakDb() const noexcept { return truePeakDb; }

private:
    void drawTargetRow (juce::Graphics& g, juce::Rectangle<float> row, const juce::String& name, float targetLufs);

    BrelkEQAudioProcessor& processor;
    float integratedLufs = -60.0f;
    float truePeakDb = -60.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterCheckPanel)
};
