#pragma once

#include "editor/ParameterWake.h"
#include "editor/TickPace.h"
#include "processor/BrelkEQAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The strip under the graph: edits the selected band (type, slope, channel, frequency,
// gain, Q, solo, on/off and dynamics) and carries the analyser speed and tilt, FREEZE,
// the input and output trims and MATCH. Its controls are bound to the parameters by
// hand and refreshed from them every 33 ms, so they follow automation, presets, undo
// and the graph.
class BandControlPanel : public juce::Component,
                         public juce::Timer
{
public:
    explicit BandControlPanel (BrelkEQAudioProcessor& p);
    ~BandControlPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Shows and edits band `band` (limited to 0..23) from now on.
    void selectBand (int band);

    // Copies the parameter values into the controls (every 33 ms while they move, every
    // 250 ms once they have been still for half a second, and on selectBand).
    void timerCallback() override;
    const TickPace& getTickPace() const noexcept { return tickPace; }

private:
    juce::Slider frequencyKnob, gainKnob, qKnob, analyserSpeedKnob, inputTrimKnob, outputTrimKnob,
                 thresholdKnob, ratioKnob, attackKnob, releaseKnob;

    // Holds the band's filter type; never shown, the type buttons stand for it.
    juce::ComboBox typeBox;
    juce::ComboBox slopeBox, channelBox;
    std::array<juce::TextButton, 8> typeButtons;
    juce::TextButton soloButton { "SOLO" }, bandOffButton { "BAND OFF" }, dynamicButton { "DYNAMIC" },
                     matchButton { "MATCH" }, freezeButton { "FREEZE" };
    juce::ComboBox tiltBox;

    juce::Label frequencyCaption, gainCaption, qCaption, typeCaption, slopeCaption, modeCaption,
                analyserCaption, inputCaption, outputCaption;
    juce::Label bandLabel;
    juce::Label thresholdCaption, ratioCaption, attackCaption, releaseCaption;

    BrelkEQAudioProcessor& processor;

public:
    // The band the panel shows and edits; changed only through selectBand.
    int selectedBand = 0;

private:
    bool isSyncing = false;
    bool isDragging = false;

    // The parameter and knob of the drag in progress: a drag edits the parameter it
    // started on even when another band is selected meanwhile.
    juce::RangedAudioParameter* dragParameter = nullptr;
    juce::Slider* draggedKnob = nullptr;

    void setupKnob (juce::Slider& knob, juce::Label& caption, const juce::String& text);
    void setupBoxCaption (juce::Label& caption, const juce::String& text);
    void setupCaption (juce::Label& caption, const juce::String& text, float fontHeight);
    void setupToggleButton (juce::TextButton& button, const juce::String& id, const juce::String& tooltip);

    // Installs drag start, value change and drag end handlers that write the parameter
    // named by `parameterId` (a band parameter suffix or a global ID, per the variant).
    void bindBandSlider (juce::Slider& knob, const char* suffix);
    void bindGlobalSlider (juce::Slider& knob, const juce::String& parameterId);
    void bindSlider (juce::Slider& knob, std::function<juce::RangedAudioParameter*()> findParameter);

    juce::RangedAudioParameter* findBandParameter (const char* suffix) const;
    float readBand (const char* suffix) const;
    float readGlobal (const juce::String& parameterId) const;

    void onTypeBoxChange();
    void onTypeButtonClick (int type);
    void writeBandChoice (juce::ComboBox& box, const char* suffix);
    void writeBandSwitch (juce::TextButton& button, const char* suffix);
    void onMatchClick();
    void onFreezeClick();
    void onTiltChange();

    void syncTypeButtons();
    void syncKnobs();
    // The timer repaints the panel only when what it paints itself has changed.
    uint64_t shownValuesKey();
    bool repaintWhenShownValuesChange();
    uint64_t lastShownValuesKey = 0;
    static void showToggle (juce::Button& button, float rawValue);
    static void showChoice (juce::ComboBox& box, float rawValue);
    static void markChoiceShown (juce::ComboBox& box);

    void paintDynamicsBox (juce::Graphics& g, juce::Rectangle<float> box) const;
    void paintValueTexts (juce::Graphics& g);

    TickPace tickPace { *this, *this, 33, 250, 15 };
    ParameterWake parameterWake { processor, [this] { tickPace.wake(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandControlPanel)
};
