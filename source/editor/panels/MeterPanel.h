#pragma once

#include "MeterBlocks.h"
#include "MeterSmoothing.h"
#include "editor/ParameterWake.h"
#include "editor/TickPace.h"
#include "processor/BrelkEQAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// The column beside the response graph: output loudness, true peak with its over
// light, output correlation with the input's as a marker, polarity suspicion and the
// polarity buttons, the equaliser's change of correlation and the phase-fix controls.
// A click on the loudness or true-peak readout restarts the measurement.
class MeterPanel : public juce::Component,
                   public juce::Timer
{
public:
    explicit MeterPanel (BrelkEQAudioProcessor& p);
    ~MeterPanel() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Every 33 ms while the meters move (every 250 ms once they have been still for half
    // a second): reads the meters, smooths them and brings the button rows in line with
    // the parameters.
    void timerCallback() override;
    const TickPace& getTickPace() const noexcept { return tickPace; }

    juce::Rectangle<int> getPhaseFixArea() const;

    const MeterDisplay& getDisplay() const noexcept { return display; }

private:
    void restartMeasurement();
    void syncButtonRows();
    void writeChoice (const juce::String& parameterID, int index, const juce::String& actionName);
    int readChoice (const juce::String& parameterID) const;

    void drawReadout (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& caption,
                      const juce::String& valueText, const juce::String& subText, float value, float rangeMin,
                      float rangeMax, float hold) const;
    void drawMeterBar (juce::Graphics& g, juce::Rectangle<float> area, float value, float rangeMin, float rangeMax,
                       float hold) const;
    void paintTruePeakBlock (juce::Graphics& g, float top, float height, float width) const;
    void paintCorrelationBlock (juce::Graphics& g, float top, float height, float width) const;
    void paintEqPhaseBlock (juce::Graphics& g, float top, float height, float width) const;
    void paintPhaseFixSection (juce::Graphics& g, float top, float height, float width) const;

    BrelkEQAudioProcessor& processor;

    juce::TextButton phaseFixButton { "PHASE FIX" };
    juce::Slider amountSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> phaseFixAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> amountAttachment;
    std::array<juce::TextButton, 3> phaseFixModeButtons;
    std::array<juce::TextButton, 3> polarityButtons;
    bool isSyncing = false;

    MeterDisplay display;
    MeterBlocks::Keys shownBlocks {};
    bool blocksShown = false;

    // Repaints the blocks whose shown values have changed since the last tick; true when any had.
    bool repaintChangedBlocks();

    TickPace tickPace { *this, *this, 33, 250, 15 };
    ParameterWake parameterWake { processor, [this] { tickPace.wake(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterPanel)
};
