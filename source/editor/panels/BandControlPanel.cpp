/*
 * Panel that edits the selected band's parameters, plus global analyser, trim, match and freeze
 * controls. User actions write to the processor's parameters, each inside an undo step and a host
 * change gesture. A timer tick reads the parameters back into the controls, with isSyncing set so
 * those updates are not written again. Knob drags share isDragging, draggedKnob and dragParameter,
 * so a whole drag is one undo step and one gesture. selectBand changes selectedBand, and every
 * band parameter lookup builds its ID from it at call time.
 */
#include "BandControlPanel.h"

#include "BandPanelLayout.h"
#include "KnobRanges.h"
#include "KnobValueText.h"
#include "editor/UndoSteps.h"
#include "editor/graph/BandColours.h"
#include "editor/look/EditorFonts.h"

namespace
{
    // Local colours for captions, titles, unlit type buttons, the dynamics box and highlights.
    const juce::Colour captionColour { 0xff9a8d72 };
    const juce::Colour amber { 0xffffc857 };
    const juce::Colour lightText { 0xfff3ead8 };
    const juce::Colour buttonFace { 0xff181b20 };
    const juce::Colour dynamicOrange { 0xffff6b35 };
    const juce::Colour creamHighlight { 0xfffff0c2 };

    // The undo step is named after the parameter, using at most 64 characters of its name.
    juce::String undoName (const juce::RangedAudioParameter& parameter)
    {
        return "Change " + parameter.getName (64);
    }

    // One user action: its own undo step and one host gesture around the write.
    template <typename Write>
    void writeAsOneAction (BrelkEQAudioProcessor& processor, juce::RangedAudioParameter& parameter, Write&& write)
    {
        // The undo step is opened before the host gesture, and the write happens inside the
        // gesture.
        beginUndoStep (processor, undoName (parameter));
        parameter.beginChangeGesture();
        write();
        parameter.endChangeGesture();
    }

    void writePlain (juce::RangedAudioParameter& parameter, double value)
    {
        // The plain knob value goes through the parameter's own range, and the result is clamped
        // to 0..1. A knob range wider than the parameter's range therefore lands on the
        // parameter's end instead of going out of range.
        parameter.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, parameter.convertTo0to1 ((float) value)));
    }
}

BandControlPanel::BandControlPanel (BrelkEQAudioProcessor& p)
    : processor (p)
{
    setupKnob (frequencyKnob, frequencyCaption, "FREQUENCY");
    setupKnob (gainKnob, gainCaption, "GAIN");
    setupKnob (qKnob, qCaption, "Q");
    setupKnob (analyserSpeedKnob, analyserCaption, "ANALYZER");
    setupKnob (inputTrimKnob, inputCaption, "INPUT");
    setupKnob (outputTrimKnob, outputCaption, "OUTPUT");

    dynamicButton.setTooltip ("Dynamic EQ: this band's gain moves with the signal. "
                              "The graph shows the live movement on the node.");
    thresholdKnob.setTooltip ("Threshold: the band starts pulling down once its own frequency content passes this level.");
    ratioKnob.setTooltip ("Ratio: how hard the overshoot is compressed. 2:1 halves it.");
    attackKnob.setTooltip ("Attack: how fast the band reacts when the signal exceeds the threshold.");
    releaseKnob.setTooltip ("Release: how fast the band recovers after the signal drops.");

    // These ranges belong to the knobs only. Writes map the knob value through each parameter's
    // own range in writePlain, and reads snap it in syncKnobs.
    frequencyKnob.setNormalisableRange (makeLogKnobRange (20.0, 20000.0));
    gainKnob.setRange (-30.0, 30.0, 0.01);
    qKnob.setNormalisableRange (makeLogKnobRange (0.1, 30.0));
    analyserSpeedKnob.setRange (0.0, 1.0, 0.001);
    inputTrimKnob.setRange (-24.0, 24.0, 0.1);
    outputTrimKnob.setRange (-24.0, 24.0, 0.1);

    frequencyKnob.textFromValueFunction = frequencyToText;
    frequencyKnob.valueFromTextFunction = textToFrequency;
    // Threshold is shown and typed in the same decibel format as the gain and trim knobs.
    for (auto* knob : { &gainKnob, &inputTrimKnob, &outputTrimKnob, &thresholdKnob })
    {
        knob->textFromValueFunction = gainToText;
        knob->valueFromTextFunction = textToGain;
    }
    qKnob.textFromValueFunction = qToText;
    qKnob.valueFromTextFunction = textToQ;
    analyserSpeedKnob.textFromValueFunction = percentToText;
    analyserSpeedKnob.valueFromTextFunction = textToPercent;

    bandLabel.setText ("BAND 1", juce::dontSendNotification);
    bandLabel.setJustificationType (juce::Justification::centredLeft);
    bandLabel.setFont (makeHeadingFont (20.0f));
    bandLabel.setColour (juce::Label::textColourId, amber);
    addAndMakeVisible (bandLabel);

    // Item IDs start at 1, so item index i has ID i + 1. The box is added hidden: the type buttons
    // are the visible chooser, and the box holds the selection that syncTypeButtons lights.
    typeBox.addItemList ({ "Bell", "Low Shelf", "High Shelf", "Low Cut", "High Cut", "Notch", "Band Pass", "Tilt Shelf" }, 1);
    typeBox.onChange = [this] { onTypeBoxChange(); };
    addChildComponent (typeBox);

    // These texts follow the item order of typeBox, and button i sets type index i. The loop reads
    // one text per button, so typeButtons must not hold more than these eight.
    static const char* const typeButtonTexts[] = { "BELL", "L-SHF", "H-SHF", "L-CUT", "H-CUT", "NOTCH", "B-PASS", "TILT" };
    for (int i = 0; i < (int) typeButtons.size(); ++i)
    {
        auto& button = typeButtons[(size_t) i];
        button.setButtonText (typeButtonTexts[i]);
        // Clicking does not light a button. syncTypeButtons sets the lit state from the box's
        // selection.
        button.setClickingTogglesState (false);
        button.setComponentID ("typeButton" + juce::String (i));
        button.onClick = [this, i] { onTypeButtonClick (i); };
        addAndMakeVisible (button);
    }

    // Each box's item order is the parameter's choice index order, because writeBandChoice writes
    // the selected item index.
    slopeBox.addItemList ({ "6 dB/oct", "12 dB/oct", "18 dB/oct", "24 dB/oct", "48 dB/oct", "96 dB/oct", "Brickwall" }, 1);
    channelBox.addItemList ({ "Stereo", "Left", "Right", "Mid", "Side" }, 1);
    slopeBox.onChange = [this] { writeBandChoice (slopeBox, "slope"); };
    channelBox.onChange = [this] { writeBandChoice (channelBox, "chan"); };
    addAndMakeVisible (slopeBox);
    addAndMakeVisible (channelBox);

    setupBoxCaption (typeCaption, "TYPE");
    setupBoxCaption (slopeCaption, "SLOPE");
    setupBoxCaption (modeCaption, "MODE");

    setupToggleButton (soloButton, "soloButton", {});
    setupToggleButton (bandOffButton, "bandOffButton", {});
    setupToggleButton (dynamicButton, "dynamicButton", {});
    soloButton.onClick = [this] { writeBandSwitch (soloButton, "solo"); };
    // Lit while the band is enabled: its toggle state is the "on" value itself.
    bandOffButton.onClick = [this] { writeBandSwitch (bandOffButton, "on"); };
    // Turning dynamic on or off shows or hides the dynamics controls, so the layout runs again and
    // the panel repaints.
    dynamicButton.onClick = [this]
    {
        writeBandSwitch (dynamicButton, "dyn");
        resized();
        repaint();
    };

    setupKnob (thresholdKnob, thresholdCaption, "THRESHOLD");
    setupKnob (ratioKnob, ratioCaption, "RATIO");
    setupKnob (attackKnob, attackCaption, "ATTACK");
    setupKnob (releaseKnob, releaseCaption, "RELEASE");
    thresholdKnob.setRange (-60.0, 0.0, 0.1);
    ratioKnob.setRange (1.0, 20.0, 0.1);
    attackKnob.setRange (0.1, 100.0, 0.1);
    releaseKnob.setRange (10.0, 1000.0, 1.0);
    ratioKnob.textFromValueFunction = ratioToText;
    ratioKnob.valueFromTextFunction = textToRatio;
    for (auto* knob : { &attackKnob, &releaseKnob })
    {
        knob->textFromValueFunction = msToText;
        knob->valueFromTextFunction = textToMs;
    }

    // Binding happens after the ranges and text functions are set. Each band binding finds its
    // parameter from selectedBand when it runs, so the same knob follows band changes.
    bindBandSlider (frequencyKnob, "freq");
    bindBandSlider (gainKnob, "gain");
    bindBandSlider (qKnob, "q");
    bindBandSlider (thresholdKnob, "dthr");
    bindBandSlider (ratioKnob, "drat");
    bindBandSlider (attackKnob, "datk");
    bindBandSlider (releaseKnob, "drel");

    // The trim knobs get a fixed colour here. selectBand leaves them out, so it never recolours
    // them.
    const auto trimColour = (int) amber.getARGB();
    bindGlobalSlider (analyserSpeedKnob, "anaSpeed");
    analyserSpeedKnob.setTooltip ("Spectrum analyser ballistics: left = slow and smooth, right = fast and reactive.");
    bindGlobalSlider (inputTrimKnob, "inGain");
    inputTrimKnob.getProperties().set ("bandColour", trimColour);
    inputTrimKnob.setTooltip ("Master input trim before the EQ. Set your gain staging here, then compare fairly with MATCH.");
    bindGlobalSlider (outputTrimKnob, "outGain");
    outputTrimKnob.getProperties().set ("bandColour", trimColour);
    outputTrimKnob.setTooltip ("Master output trim after the EQ. Level match across the Brelk plugins here.");

    setupToggleButton (matchButton, "matchButton",
                       "Gain match: automatically level-matches the EQ'd signal to the input loudness "
                       "so A/B and bypass comparisons are fair.");
    matchButton.onClick = [this] { onMatchClick(); };
    setupToggleButton (freezeButton, "freezeButton",
                       "Freeze both spectrum traces so you can inspect a moment in detail.");
    freezeButton.onClick = [this] { onFreezeClick(); };

    tiltBox.addItemList ({ "Tilt off", "Tilt 3", "Tilt 4.5" }, 1);
    tiltBox.setTooltip ("Display tilt of the analyser. 4.5 dB/oct makes typical full mixes read roughly flat.");
    tiltBox.onChange = [this] { onTiltChange(); };
    addAndMakeVisible (tiltBox);

    // Names for tests and for finding controls from outside (accessibility, scripts).
    const std::pair<juce::Component*, const char*> ids[] = {
        { &frequencyKnob, "frequencyKnob" }, { &gainKnob, "gainKnob" }, { &qKnob, "qKnob" },
        { &analyserSpeedKnob, "analyserSpeedKnob" }, { &inputTrimKnob, "inputTrimKnob" },
        { &outputTrimKnob, "outputTrimKnob" }, { &thresholdKnob, "thresholdKnob" }, { &ratioKnob, "ratioKnob" },
        { &attackKnob, "attackKnob" }, { &releaseKnob, "releaseKnob" }, { &typeBox, "typeBox" },
        { &slopeBox, "slopeBox" }, { &channelBox, "channelBox" }, { &tiltBox, "tiltBox" }, { &bandLabel, "bandLabel" },
        { &thresholdCaption, "thresholdCaption" }, { &ratioCaption, "ratioCaption" },
        { &attackCaption, "attackCaption" }, { &releaseCaption, "releaseCaption" }
    };
    for (const auto& [component, id] : ids)
        component->setComponentID (id);

    // Selecting band 0 runs one sync at once, so the controls show the parameter values before the
    // first timer tick.
    selectBand (0);
    tickPace.start();
}

BandControlPanel::~BandControlPanel()
{
    // The pacing is stopped first, so no sync runs while the panel is being torn down.
    tickPace.stop();

    // A knob destroyed mid-drag reports its drag end while being torn down, after this
    // panel's members are gone: unhook the knobs and close the host's gesture here.
    for (auto* knob : { &frequencyKnob, &gainKnob, &qKnob, &analyserSpeedKnob, &inputTrimKnob,
                        &outputTrimKnob, &thresholdKnob, &ratioKnob, &attackKnob, &releaseKnob })
    {
        knob->onDragStart = nullptr;
        knob->onDragEnd = nullptr;
        knob->onValueChange = nullptr;
    }

    // Closes the gesture left open by a drag that never reported its end.
    if (dragParameter != nullptr)
        dragParameter->endChangeGesture();
}

//==============================================================================
void BandControlPanel::setupKnob (juce::Slider& knob, juce::Label& caption, const juce::String& text)
{
    // Knobs have no text box. paintValueTexts draws their values under them instead.
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    addAndMakeVisible (knob);
    setupCaption (caption, text, 9.5f);
}

void BandControlPanel::setupBoxCaption (juce::Label& caption, const juce::String& text)
{
    setupCaption (caption, text, 10.0f);
}

void BandControlPanel::setupCaption (juce::Label& caption, const juce::String& text, float fontHeight)
{
    caption.setText (text, juce::dontSendNotification);
    caption.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), fontHeight, juce::Font::bold));
    caption.setColour (juce::Label::textColourId, captionColour);
    caption.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (caption);
}

void BandControlPanel::setupToggleButton (juce::TextButton& button, const juce::String& id, const juce::String& tooltip)
{
    // Buttons set up here toggle on click. Their handlers then write the new toggle state.
    button.setClickingTogglesState (true);
    button.setComponentID (id);
    if (tooltip.isNotEmpty())
        button.setTooltip (tooltip);
    addAndMakeVisible (button);
}

//==============================================================================
juce::RangedAudioParameter* BandControlPanel::findBandParameter (const char* suffix) const
{
    // Returns null when the band parameter ID is unknown. Every caller checks for that.
    return processor.apvts.getParameter (bandParamID (selectedBand, suffix));
}

float BandControlPanel::readGlobal (const juce::String& parameterId) const
{
    // Reads the parameter's raw, unnormalised value atomically. A missing ID reads as 0.
    if (auto* value = processor.apvts.getRawParameterValue (parameterId))
        return value->load();
    return 0.0f;
}

float BandControlPanel::readBand (const char* suffix) const
{
    return readGlobal (bandParamID (selectedBand, suffix));
}

void BandControlPanel::bindBandSlider (juce::Slider& knob, const char* suffix)
{
    bindSlider (knob, [this, suffix] { return findBandParameter (suffix); });
}

void BandControlPanel::bindGlobalSlider (juce::Slider& knob, const juce::String& parameterId)
{
    bindSlider (knob, [this, parameterId] { return processor.apvts.getParameter (parameterId); });
}

// Three callbacks per knob: drag start, drag end and value change. They share the panel's drag
// state, so only one knob's drag owns the undo step and gesture at a time.
void BandControlPanel::bindSlider (juce::Slider& knob, std::function<juce::RangedAudioParameter*()> findParameter)
{
    knob.onDragStart = [this, &knob, findParameter]
    {
        // A second knob can only start while one is held by keyboard or accessibility;
        // its changes are then written one by one.
        if (isDragging)
            return;

        isDragging = true;
        draggedKnob = &knob;
        // The parameter is found once at drag start and kept, so a band change during the drag
        // still writes to the band the drag began on.
        dragParameter = findParameter();

        if (dragParameter != nullptr)
        {
            // One undo step and one gesture span the whole drag. Value changes during the drag
            // write without opening new ones.
            beginUndoStep (processor, undoName (*dragParameter));
            dragParameter->beginChangeGesture();
        }
    };

    knob.onDragEnd = [this, &knob]
    {
        // Only the knob that started the drag may end it. A later knob's drag start returned
        // early, so its drag end is ignored.
        if (draggedKnob != &knob)
            return;

        if (dragParameter != nullptr)
            dragParameter->endChangeGesture();

        dragParameter = nullptr;
        draggedKnob = nullptr;
        isDragging = false;
    };

    knob.onValueChange = [this, &knob, findParameter]
    {
        // Values put into the knobs during a sync must not be written back as user changes.
        if (isSyncing)
            return;

        // There are three cases: the dragged knob writes into the open gesture, another knob
        // writes during someone else's drag, and a change outside any drag (keys, wheel, typed
        // text) becomes its own action.
        if (draggedKnob == &knob)
        {
            if (dragParameter != nullptr)
                writePlain (*dragParameter, knob.getValue());
        }
        else if (auto* parameter = findParameter())
        {
            if (isDragging)
            {
                // Part of the action already in progress: no undo step of its own.
                parameter->beginChangeGesture();
                writePlain (*parameter, knob.getValue());
                parameter->endChangeGesture();
            }
            else
            {
                writeAsOneAction (processor, *parameter, [&] { writePlain (*parameter, knob.getValue()); });
            }
        }

        // Repaints so the value text under the knob follows the change.
        repaint();
    };
}

//==============================================================================
void BandControlPanel::onTypeBoxChange()
{
    // The selection is marked as shown before the isSyncing check. showChoice then treats the box
    // as in step with the parameter, not as holding a pending choice.
    markChoiceShown (typeBox);
    syncTypeButtons();

    if (isSyncing)
        return;

    // The cast gives null when the type parameter is missing or is not a choice. An empty box
    // selection gives index -1, and nothing is written in either case.
    auto* type = dynamic_cast<juce::AudioParameterChoice*> (findBandParameter ("type"));
    const int index = typeBox.getSelectedItemIndex();
    if (type == nullptr || index < 0)
        return;

    // Assigning the index to the choice parameter writes it and notifies the host.
    writeAsOneAction (processor, *type, [&] { *type = index; });
}

void BandControlPanel::onTypeButtonClick (int typeIndex)
{
    // The type is written here, not on the box's asynchronous change message: a timer
    // tick before that message would put the old type back into the box and lose the click.
    if (auto* type = dynamic_cast<juce::AudioParameterChoice*> (findBandParameter ("type")))
        if (type->getIndex() != typeIndex)
            writeAsOneAction (processor, *type, [&] { *type = typeIndex; });

    // A type index beyond the box's items maps to ID 0, which clears the box's selection.
    const int id = typeIndex < typeBox.getNumItems() ? typeIndex + 1 : 0;
    if (typeBox.getSelectedId() != id)
    {
        // Set without notification, so onTypeBoxChange does not run and write the type a second
        // time.
        typeBox.setSelectedId (id, juce::dontSendNotification);
        markChoiceShown (typeBox);
        syncTypeButtons();
    }
}

void BandControlPanel::writeBandChoice (juce::ComboBox& box, const char* suffix)
{
    // Marked before the isSyncing check, as in onTypeBoxChange. A sync's own update then counts as
    // shown.
    markChoiceShown (box);
    if (isSyncing)
        return;

    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (findBandParameter (suffix));
    const int index = box.getSelectedItemIndex();
    if (choice == nullptr || index < 0)
        return;

    writeAsOneAction (processor, *choice, [&] { *choice = index; });
}

void BandControlPanel::writeBandSwitch (juce::TextButton& button, const char* suffix)
{
    if (isSyncing)
        return;

    // A missing parameter, or one that is not a bool, writes nothing.
    if (auto* on = dynamic_cast<juce::AudioParameterBool*> (findBandParameter (suffix)))
        writeAsOneAction (processor, *on, [&] { *on = button.getToggleState(); });
}

void BandControlPanel::onMatchClick()
{
    if (isSyncing)
        return;

    // The toggle state after the click is written as 1 or 0.
    if (auto* autoGain = processor.apvts.getParameter ("autoGain"))
        writeAsOneAction (processor, *autoGain,
                          [&] { autoGain->setValueNotifyingHost (matchButton.getToggleState() ? 1.0f : 0.0f); });
}

void BandControlPanel::onFreezeClick()
{
    // Freeze is not a parameter: it is not undoable, and the timer never syncs it. Both analysers
    // get the same flag.
    const bool frozen = freezeButton.getToggleState();
    processor.preAnalyser.frozen.store (frozen);
    processor.postAnalyser.frozen.store (frozen);
}

void BandControlPanel::onTiltChange()
{
    markChoiceShown (tiltBox);
    if (isSyncing)
        return;

    auto* tilt = processor.apvts.getParameter ("anaTilt");
    const int index = tiltBox.getSelectedItemIndex();
    if (tilt == nullptr || index < 0)
        return;

    // The index is written as a plain value through the tilt parameter's own range. For example,
    // index 2 is mapped with convertTo0to1(2).
    writeAsOneAction (processor, *tilt, [&] { writePlain (*tilt, index); });
}

//==============================================================================
void BandControlPanel::selectBand (int band)
{
    // Out-of-range bands are clamped: -1 becomes band 0, and numBands becomes the last band.
    selectedBand = juce::jlimit (0, numBands - 1, band);

    const auto colour = getBandColour (selectedBand);
    bandLabel.setText ("BAND " + juce::String (selectedBand + 1), juce::dontSendNotification);
    bandLabel.setColour (juce::Label::textColourId, colour);

    // The trim knobs are left out and keep the colour set in the constructor.
    for (auto* knob : { &frequencyKnob, &gainKnob, &qKnob, &analyserSpeedKnob,
                        &thresholdKnob, &ratioKnob, &attackKnob, &releaseKnob })
        knob->getProperties().set ("bandColour", (int) colour.getARGB());
    // Among the knobs shown here, only the frequency knob gets the LED ring flag.
    frequencyKnob.getProperties().set ("ledRing", true);

    // Syncs at once, so the controls show the new band's values without waiting for a tick.
    timerCallback();
    repaint();
}

void BandControlPanel::syncKnobs()
{
    // Band IDs are built from selectedBand on every sync. The analyser and trim knobs read fixed
    // global IDs.
    const std::pair<juce::Slider*, juce::String> knobs[] = {
        { &frequencyKnob, bandParamID (selectedBand, "freq") }, { &gainKnob, bandParamID (selectedBand, "gain") },
        { &qKnob, bandParamID (selectedBand, "q") }, { &thresholdKnob, bandParamID (selectedBand, "dthr") },
        { &ratioKnob, bandParamID (selectedBand, "drat") }, { &attackKnob, bandParamID (selectedBand, "datk") },
        { &releaseKnob, bandParamID (selectedBand, "drel") },
        { &analyserSpeedKnob, "anaSpeed" }, { &inputTrimKnob, "inGain" }, { &outputTrimKnob, "outGain" }
    };

    for (const auto& [knob, id] : knobs)
    {
        double value = readGlobal (id);
        if (auto* parameter = processor.apvts.getParameter (id))
        {
            const auto& range = parameter->getNormalisableRange();
            // The raw value is passed through parameterValueOnGrid with the parameter's range
            // start and interval before it is shown.
            value = parameterValueOnGrid ((float) value, range.start, range.interval);
        }
        // Set without notification, so onValueChange does not run for values that come from the
        // parameters.
        knob->setValue (value, juce::dontSendNotification);
    }
}

void BandControlPanel::showToggle (juce::Button& button, float rawValue)
{
    // Bool parameters read as 0 or 1. Anything above one half counts as on.
    const bool on = rawValue > 0.5f;
    if (on != button.getToggleState())
        button.setToggleState (on, juce::dontSendNotification);
}

// A box reports a choice from its popup (or wheel, or keys) asynchronously: until onChange
// has written it, the parameter still holds the old value, and putting that back into the
// box would lose the user's choice. The index the box last showed for the parameter tells
// such a pending choice apart.
static const juce::Identifier shownChoiceIndex { "shownChoiceIndex" };

void BandControlPanel::showChoice (juce::ComboBox& box, float rawValue)
{
    const auto& properties = box.getProperties();
    // A selection that differs from the last shown index is a user choice not yet written.
    // Example: the box showed index 2 and the user picked 4. The box is then left alone until
    // onChange marks 4 as shown.
    if (properties.contains (shownChoiceIndex) && (int) properties[shownChoiceIndex] != box.getSelectedItemIndex())
        return;

    // The raw choice value is truncated to an index. An index outside the box's items clears the
    // selection.
    const int index = (int) rawValue;
    if (index != box.getSelectedItemIndex())
        box.setSelectedId (index >= 0 && index < box.getNumItems() ? index + 1 : 0, juce::dontSendNotification);
    markChoiceShown (box);
}

void BandControlPanel::markChoiceShown (juce::ComboBox& box)
{
    box.getProperties().set (shownChoiceIndex, box.getSelectedItemIndex());
}

void BandControlPanel::timerCallback()
{
    // isSyncing stays set for the whole callback, so every update made here is kept from being
    // written back.
    isSyncing = true;

    // A knob being dragged shows the user's value, and so do its neighbours.
    if (! isDragging)
        syncKnobs();

    showToggle (matchButton, readGlobal ("autoGain"));
    showChoice (tiltBox, readGlobal ("anaTilt"));

    const float type = readBand ("type"), slope = readBand ("slope"), channel = readBand ("chan");
    showChoice (typeBox, type);
    showChoice (slopeBox, slope);
    showChoice (channelBox, channel);

    const float solo = readBand ("solo"), on = readBand ("on"), dynamic = readBand ("dyn");
    showToggle (soloButton, solo);
    showToggle (bandOffButton, on);

    // The layout runs again only when the dynamic state has changed, because it decides which
    // dynamics controls are visible.
    if ((dynamic > 0.5f) == dynamicButton.getToggleState())
    {
        syncTypeButtons();
    }
    else
    {
        dynamicButton.setToggleState (dynamic > 0.5f, juce::dontSendNotification);
        syncTypeButtons();
        resized();
    }

    const auto shownValuesChanged = repaintWhenShownValuesChange();
    // isSyncing is cleared before the pacing step, which gets whether the shown values changed.
    isSyncing = false;
    tickPace.afterTick (shownValuesChanged);
}

void BandControlPanel::syncTypeButtons()
{
    // With no selection the index is -1, which matches no button, so every button shows unlit.
    const int selected = typeBox.getSelectedItemIndex();
    const auto highlight = getFilterTypeColour (selected);

    for (int i = 0; i < (int) typeButtons.size(); ++i)
    {
        auto& button = typeButtons[(size_t) i];
        const bool lit = i == selected;
        // The lit button takes the filter type's colour: a translucent fill with text in the full
        // colour.
        button.setColour (juce::TextButton::buttonColourId, lit ? highlight.withAlpha ((juce::uint8) 0x4c) : buttonFace);
        button.setColour (juce::TextButton::textColourOffId, lit ? highlight : captionColour);
        // Both repaint the button when they change it.
        button.setToggleState (lit, juce::dontSendNotification);
    }

    // From the timer, the panel is repainted when what it shows has changed.
    if (! isSyncing)
        repaint();
}

//==============================================================================
void BandControlPanel::resized()
{
    // The same layout function runs in paint, so the painted boxes and separators line up with
    // these bounds.
    const auto layout = computeBandPanelLayout (getWidth(), getHeight());

    bandLabel.setBounds (layout.bandLabel);
    frequencyCaption.setBounds (layout.frequencyCaption);
    frequencyKnob.setBounds (layout.frequencyKnob);
    gainCaption.setBounds (layout.gainCaption);
    gainKnob.setBounds (layout.gainKnob);
    qCaption.setBounds (layout.qCaption);
    qKnob.setBounds (layout.qKnob);
    typeCaption.setBounds (layout.typeCaption);
    for (size_t i = 0; i < typeButtons.size(); ++i)
        typeButtons[i].setBounds (layout.typeButtons[i]);
    slopeCaption.setBounds (layout.slopeCaption);
    slopeBox.setBounds (layout.slopeBox);
    modeCaption.setBounds (layout.modeCaption);
    channelBox.setBounds (layout.channelBox);
    soloButton.setBounds (layout.soloButton);
    bandOffButton.setBounds (layout.bandOffButton);

    dynamicButton.setBounds (layout.dynamicButton);
    thresholdCaption.setBounds (layout.thresholdCaption);
    thresholdKnob.setBounds (layout.thresholdKnob);
    ratioCaption.setBounds (layout.ratioCaption);
    ratioKnob.setBounds (layout.ratioKnob);
    attackCaption.setBounds (layout.attackCaption);
    attackKnob.setBounds (layout.attackKnob);
    releaseCaption.setBounds (layout.releaseCaption);
    releaseKnob.setBounds (layout.releaseKnob);
    analyserCaption.setBounds (layout.analyserCaption);
    analyserSpeedKnob.setBounds (layout.analyserSpeedKnob);
    freezeButton.setBounds (layout.freezeButton);
    tiltBox.setBounds (layout.tiltBox);
    inputCaption.setBounds (layout.inputCaption);
    inputTrimKnob.setBounds (layout.inputTrimKnob);
    outputCaption.setBounds (layout.outputCaption);
    outputTrimKnob.setBounds (layout.outputTrimKnob);
    matchButton.setBounds (layout.matchButton);

    // The dynamics controls are hidden when dynamic is off. paintValueTexts then skips their
    // values too.
    const bool dynamic = dynamicButton.getToggleState();
    for (auto* component : std::initializer_list<juce::Component*> {
             &thresholdKnob, &ratioKnob, &attackKnob, &releaseKnob,
             &thresholdCaption, &ratioCaption, &attackCaption, &releaseCaption })
        component->setVisible (dynamic);
}

//==============================================================================
void BandControlPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // A vertical gradient from the button face colour at the top to near black at the bottom.
    g.setGradientFill ({ buttonFace, w / 2.0f, 0.0f, juce::Colour (0xff060709), w / 2.0f, h, false });
    g.fillAll();

    g.setColour (creamHighlight.withAlpha ((juce::uint8) 0x0a));
    // A faint highlight over the top 40 percent of the panel. The max keeps the height from going
    // negative.
    g.fillRect (0.0f, 0.0f, w, std::max (0.0f, 0.4f * h));

    const auto layout = computeBandPanelLayout (getWidth(), getHeight());

    // The dynamics box is drawn only when the panel is tall enough for bandPanelHasDynamicsBox.
    if (bandPanelHasDynamicsBox (h))
        paintDynamicsBox (g, layout.dynamicsBox.toFloat());

    const auto bandColour = getBandColour (selectedBand);
    g.setColour (bandColour);
    // A 2 px band-colour stripe across the top, capped at the panel height, followed by a fading
    // wash 22 px tall.
    g.fillRect (0.0f, 0.0f, w, std::min (h, 2.0f));
    g.setGradientFill ({ bandColour.withAlpha ((juce::uint8) 0x1f), w / 2.0f, 2.0f,
                         juce::Colours::transparentBlack, w / 2.0f, 24.0f, false });
    g.fillRect (0.0f, 2.0f, w, 22.0f);

    // Separators between the upper row's groups, in the middle of the gaps between them.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x14));
    for (const int x : layout.separatorX)
        g.fillRect ((float) x, (float) layout.separatorTop, 1.0f,
                    (float) std::max (0, layout.separatorBottom - layout.separatorTop));

    paintValueTexts (g);
}

void BandControlPanel::paintDynamicsBox (juce::Graphics& g, juce::Rectangle<float> box) const
{
    // Dynamic is read from the parameter, not from the button, so the box follows the stored
    // state.
    const bool dynamic = readBand ("dyn") > 0.5f;
    const auto centreX = box.getCentreX();

    // Orange tones when dynamic is on, and dark greys otherwise. The outline is also drawn thicker
    // when dynamic is on.
    const auto topColour = dynamic ? dynamicOrange.withAlpha ((juce::uint8) 0x2e)
                                   : juce::Colour (0xff111316).darker (0.15f);
    const auto bottomColour = dynamic ? dynamicOrange.withAlpha ((juce::uint8) 0x0a) : juce::Colour (0xff05060a);
    g.setGradientFill ({ topColour, centreX, box.getY(), bottomColour, centreX, box.getBottom(), false });
    g.fillRoundedRectangle (box, 4.0f);

    g.setColour (dynamic ? dynamicOrange.withAlpha ((juce::uint8) 0x8c)
                         : juce::Colours::black.withAlpha ((juce::uint8) 0x8c));
    g.drawRoundedRectangle (box.reduced (0.4f), 4.0f, dynamic ? 1.4f : 1.0f);

    g.setColour (creamHighlight.withAlpha ((juce::uint8) 0x0f));
    g.drawRoundedRectangle (box.reduced (1.4f), 3.0f, 0.6f);
}

void BandControlPanel::paintValueTexts (juce::Graphics& g)
{
    g.setColour (lightText);
    // 13 like the captions: at the smallest editor size still 9.75 px on screen.
    g.setFont (makeFont (13.0f, juce::Font::plain));

    // Each knob's value text is drawn in the area bandPanelValueTextArea derives from the knob's
    // bounds.
    for (auto* knob : { &frequencyKnob, &gainKnob, &qKnob, &analyserSpeedKnob, &inputTrimKnob,
                              &outputTrimKnob, &thresholdKnob, &ratioKnob, &attackKnob, &releaseKnob })
    {
        if (! knob->isVisible())
            continue;

        // getTextFromValue uses the text function set in the constructor, so each knob shows its
        // own unit format.
        g.drawText (knob->getTextFromValue (knob->getValue()), bandPanelValueTextArea (knob->getBounds()),
                    juce::Justification::centred, false);
    }
}
