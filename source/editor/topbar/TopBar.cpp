/*
 * Builds and runs the editor's header bar: preset browsing, processing and oversampling modes, A/B
 * slots, undo and redo, bypass and the check toggle. The constructor wires controls to callbacks
 * and to parameter attachments that record changes in the processor's undo manager, and it routes
 * dialogs through CentredAlert. resized places every control from computeTopBarLayout and then
 * gives the header buttons one shared text height. A paced timer reads the processor's
 * configuration and a key of the current state. Only when that key changes does it rewrite the
 * status label and call updateDirtyMark.
 */
#include "TopBar.h"

#include "TopBarLayout.h"
#include "TopBarStatus.h"
#include "editor/CentredAlert.h"
#include "editor/LayerKey.h"
#include "editor/ParameterValuesKey.h"
#include "editor/UndoSteps.h"
#include "editor/look/BrelkLookAndFeel.h"
#include "editor/look/ControlShapes.h"
#include "editor/look/EditorFonts.h"

#if BRELK_HAS_BINARY_DATA
 #include "BinaryData.h"
#endif

namespace
{
    // Without embedded binary data, or when the resource is not found, this returns a null image,
    // and paint then skips the logo.
    juce::Image loadLogo()
    {
       #if BRELK_HAS_BINARY_DATA
        int size = 0;
        if (const auto* data = BinaryData::getNamedResource ("brelklogo_png", size))
            return juce::ImageCache::getFromMemory (data, size);
       #endif
        return {};
    }

    // Indexed by k, in the same order as procModeBox's items with ids 1 to 3.
    const char* const modeButtonTexts[] = { "ZERO", "NATURAL", "LINEAR" };

    const char* const modeButtonTooltips[] = {
        "Zero Latency: pure minimum-phase IIR filters, no added delay. The tracking/mixing default.",
        "Natural Phase: short FIR of the composite curve for gentler phase at moderate latency.",
        "Linear Phase: long FIR, zero phase shift at the reported latency. For mastering and parallel chains."
    };
}

// Begins the named undo step when the mouse goes down, ahead of the value change that the click
// makes.
void TopBar::UndoStepOnPress::mouseDown (const juce::MouseEvent&)
{
    beginUndoStep (owner, actionName);
}

TopBar::TopBar (BrelkEQAudioProcessor& p)
    : processor (p), presetManager (p.apvts)
{
    // The literal is split after the escapes so that B is not read as part of the last hex escape.
    copyButton.setButtonText (juce::String (juce::CharPointer_UTF8 ("A\xe2\x86\x92" "B")));

    // Messages, confirmations and choices go through these std::function members, which here call
    // CentredAlert on this component.
    showMessage = [this] (const juce::String& title, const juce::String& message) { CentredAlert::tell (*this, title, message); };
    askToConfirm = [this] (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                           std::function<void (bool)> onAnswer)
    {
        CentredAlert::ask (*this, title, message, confirmText, std::move (onAnswer));
    };
    askToChoose = [this] (const juce::String& title, const juce::String& message, const juce::StringArray& items,
                          int preselected, const juce::String& confirmText, std::function<void (int)> onChosen)
    {
        CentredAlert::choose (*this, title, message, items, preselected, confirmText, std::move (onChosen));
    };

    logo = loadLogo();

    titleLabel.setText ("EQ", juce::dontSendNotification);
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffc857));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setFont (makeHeadingFont (20.0f));
    titleLabel.getProperties().set (labelKeepsOwnFont, true);
    // A word space after the logo, and the rest of the cut for the spaced-out heading,
    // which would not fit inside the default border.
    titleLabel.setBorderSize ({ 0, 6, 0, 0 });
    addAndMakeVisible (titleLabel);

    // The list is filled before onChange is set, so populating the box runs no handler.
    refreshPresetList();
    presetBox.setTextWhenNothingSelected ("Presets");
    presetBox.onChange = [this] { handlePresetMenuItem(); };
    addAndMakeVisible (presetBox);

    prevPresetButton.onClick = [this] { stepPreset (-1); };
    nextPresetButton.onClick = [this] { stepPreset (1); };
    addAndMakeVisible (prevPresetButton);
    addAndMakeVisible (nextPresetButton);

    abButton.onClick = [this] { toggleAB(); };
    copyButton.onClick = [this] { copyToOtherSlot(); };
    // Flushing first puts the latest changes in their own step before undo or redo acts.
    undoButton.onClick = [this] { undoOneStep (processor); };
    redoButton.onClick = [this] { redoOneStep (processor); };
    saveButton.onClick = [this] { savePresetAs(); };

    procModeBox.addItem ("Zero Latency", 1);
    procModeBox.addItem ("Natural Phase", 2);
    procModeBox.addItem ("Linear Phase", 3);
    procModeBox.onChange = [this] { syncModeButtons(); };
    // Added but not made visible: the three mode buttons stand in for it, and it stays as what the
    // parameter attachment drives.
    addChildComponent (procModeBox);

    for (int k = 0; k < 3; ++k)
    {
        auto& button = modeButtons[(size_t) k];
        button.setButtonText (modeButtonTexts[k]);
        button.setComponentID ("mode" + juce::String (k));
        // k is captured by value, so each button selects its own item.
        button.onClick = [this, k]
        {
            beginUndoStep (processor, "Processing Mode");
            // The attachment writes the parameter; syncModeButtons then lights the button.
            procModeBox.setSelectedId (procModeBox.getItemId (k), juce::sendNotificationAsync);
        };
        addAndMakeVisible (button);
    }

    // Created after the items exist, since the attachment selects the box's item by id from the
    // parameter's value.
    procModeAttachment = std::make_unique<juce::ComboBoxParameterAttachment> (*processor.apvts.getParameter ("procMode"),
                                                                               procModeBox, &processor.undoManager);
    // Item ids start at 1, in list order.
    osModeBox.addItemList ({ "1x", "2x", "4x", "8x" }, 1);
    // With true, osModePress also hears presses on the box's child components. It is removed in
    // the destructor.
    osModeBox.addMouseListener (&osModePress, true);
    addAndMakeVisible (osModeBox);

    setTooltips();
    osModeAttachment = std::make_unique<juce::ComboBoxParameterAttachment> (*processor.apvts.getParameter ("osMode"),
                                                                             osModeBox, &processor.undoManager);

    statusLabel.setJustificationType (juce::Justification::centredLeft);
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (0xff9a8d72));
    statusLabel.setFont (makeFont (10.0f, juce::Font::bold));
    addAndMakeVisible (statusLabel);

    bypassButton.setClickingTogglesState (true);
    // As with the oversampling box, a press listener rides on the button in addition to its
    // attachment.
    bypassButton.addMouseListener (&bypassPress, true);
    bypassAttachment = std::make_unique<juce::ButtonParameterAttachment> (*processor.apvts.getParameter ("bypass"),
                                                                           bypassButton, &processor.undoManager);
    checkButton.setClickingTogglesState (true);
    checkButton.onClick = [this]
    {
        if (onCheckToggled)
            onCheckToggled (checkButton.getToggleState());
    };

    addHeaderButtons();

    // The current state is stored in both slots, so each slot holds a state from the start.
    storeStateInSlot (false);
    storeStateInSlot (true);

    presetBox.setComponentID ("presetBox");
    prevPresetButton.setComponentID ("prevPreset");
    nextPresetButton.setComponentID ("nextPreset");
    titleLabel.setComponentID ("title");
    statusLabel.setComponentID ("status");
    procModeBox.setComponentID ("procMode");
    osModeBox.setComponentID ("osMode");

    // Lights the button for the mode the attachment has just selected.
    syncModeButtons();
    tickPace.start();
}

TopBar::~TopBar()
{
    // Stopped first so that no tick runs while the bar is torn down.
    tickPace.stop();
    // The box and button would otherwise keep pointers to listeners that are destroyed with the
    // bar.
    osModeBox.removeMouseListener (&osModePress);
    bypassButton.removeMouseListener (&bypassPress);
}

void TopBar::setTooltips()
{
    presetBox.setTooltip ("Factory + user presets. Presets are starting points; the dot marks unsaved tweaks.");
    prevPresetButton.setTooltip ("Previous preset");
    nextPresetButton.setTooltip ("Next preset");

    for (int k = 0; k < 3; ++k)
        modeButtons[(size_t) k].setTooltip (modeButtonTooltips[k]);

    osModeBox.setTooltip ("Oversampling: processes the EQ at a multiple of the host rate for the cleanest "
                          "high-frequency behaviour. Higher factors cost CPU.");

    abButton.setTooltip ("A/B compare: toggle between two full plugin states.");
    copyButton.setTooltip ("Copy the current state into the other A/B slot.");
    undoButton.setTooltip ("Undo the last change.");
    redoButton.setTooltip ("Redo.");
    bypassButton.setTooltip ("True bypass with a click-free crossfade, for honest before/after listening.");
    saveButton.setTooltip ("Save the current state as a user preset.");
    checkButton.setTooltip ("Master Check: full-mix translation report (loudness, peaks, phase, balance).");
}

void TopBar::addHeaderButtons()
{
    // Each button is paired with the component id it is found by.
    const std::pair<juce::TextButton*, const char*> buttons[] = {
        { &abButton, "ab" }, { &copyButton, "copy" }, { &undoButton, "undo" }, { &redoButton, "redo" },
        { &bypassButton, "bypass" }, { &saveButton, "save" }, { &checkButton, "check" }
    };

    for (const auto& [button, componentId] : buttons)
    {
        button->setComponentID (componentId);
        addAndMakeVisible (*button);
    }
}

void TopBar::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // A vertical gradient from top to bottom over the whole bar.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff181b20), w / 2.0f, 0.0f,
                                             juce::Colour (0xff0a0b0e), w / 2.0f, h, false));
    g.fillAll();

    // A faint cream sheen over the top half, with alpha 15 of 255.
    g.setColour (juce::Colour (0xfffff0c2).withAlpha ((juce::uint8) 15));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, h / 2.0f));

    g.setColour (juce::Colour (0x558a642d));
    g.drawHorizontalLine (1, 0.0f, w);

    // An accent strip 1.6 px tall at the bottom. Its gradient runs from dark amber at the left
    // edge to bright amber at the centre, and the end colour holds beyond the centre.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff7a531f), 0.0f, h,
                                             juce::Colour (0xffffc857), w / 2.0f, h, false));
    g.fillRect (juce::Rectangle<float> (0.0f, h - 1.6f, w, 1.6f));

    if (! logo.isValid())
        return;

    // The logo shows as its silhouette filled with a cream-to-amber gradient.
    const auto logoHeight = juce::jmin ((float) juce::jmax (getHeight(), 0) - 22.0f, 24.0f);

    // Bars 22 px tall or shorter draw no logo.
    if (logoHeight <= 0.0f)
        return;

    // The width keeps the image's aspect ratio at the chosen height.
    const auto logoWidth = (float) logo.getWidth() * logoHeight / (float) logo.getHeight();
    const auto y = h / 2.0f - logoHeight / 2.0f;
    const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                               .getTransformToFit (logo.getBounds().toFloat(), { 10.0f, y, logoWidth, logoHeight });

    juce::Graphics::ScopedSaveState saved (g);
    // Clips to the image's alpha at its placement, so the following fill colours only the logo's
    // shape.
    g.reduceClipRegion (logo, placement);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfffff0c2), 10.0f, y,
                                             juce::Colour (0xffd9a441), 10.0f, y + logoHeight, false));
    // The rectangle reaches 2 px past the logo on each side, so the clipped shape is covered
    // whole.
    g.fillRect (juce::Rectangle<float> (8.0f, y - 2.0f, juce::jmax (logoWidth + 4.0f, 0.0f), juce::jmax (logoHeight + 4.0f, 0.0f)));
}

void TopBar::resized()
{
    const auto layout = computeTopBarLayout (getWidth(), getHeight());

    titleLabel.setBounds (layout.title);
    prevPresetButton.setBounds (layout.prevPreset);
    presetBox.setBounds (layout.presetBox);
    nextPresetButton.setBounds (layout.nextPreset);
    abButton.setBounds (layout.ab);
    copyButton.setBounds (layout.copy);
    saveButton.setBounds (layout.save);
    checkButton.setBounds (layout.check);
    bypassButton.setBounds (layout.bypass);
    redoButton.setBounds (layout.redo);
    undoButton.setBounds (layout.undo);
    statusLabel.setBounds (layout.status);
    osModeBox.setBounds (layout.osMode);

    for (size_t k = 0; k < modeButtons.size(); ++k)
        modeButtons[k].setBounds (layout.modeButtons[k]);

    // Runs after the buttons get their bounds, because the shared height depends on their widths.
    shareButtonTextHeight();
}

// The header's buttons show their texts at one size: CHECK, narrow beside its LED, sets it.
void TopBar::shareButtonTextHeight()
{
    std::vector<juce::TextButton*> row { &prevPresetButton, &nextPresetButton, &abButton, &copyButton, &undoButton,
                                         &redoButton, &bypassButton, &saveButton, &checkButton };
    for (auto& button : modeButtons)
        row.push_back (&button);

    std::vector<ButtonTextFit> fits;
    // Buttons without a width yet are left out of the fit.
    for (const auto* button : row)
        if (button->getWidth() > 0)
            fits.push_back ({ button->getButtonText(), button->getWidth(), button->getClickingTogglesState() });

    // Bold, as a lit button draws its text.
    const auto height = getSharedButtonTextHeight (makeFont (13.0f, juce::Font::bold), fits);

    for (auto* button : row)
    {
        // Only buttons whose stored height changes are updated and repainted.
        if (button->getProperties()[buttonTextHeight] != juce::var (height))
        {
            button->getProperties().set (buttonTextHeight, height);
            button->repaint();
        }
    }
}

void TopBar::timerCallback()
{
    // The configuration may change on another thread: each figure is read once.
    const int processingMode = processor.processingMode.load();
    const int oversamplingFactor = processor.oversamplingFactor.load();
    const int latencySamples = processor.latencySamples.load();
    const double sampleRate = processor.currentSampleRate.load();
    // Folds the parameter values, the four figures, the current preset id and the loaded state's
    // hash into one key. A change in any of them counts as new.
    const auto key = LayerKey().add (parameterValuesKey (processor)).add (processingMode)
                               .add (oversamplingFactor).add (latencySamples)
                               .add ((float) sampleRate).add (currentPresetId)
                               .add ((uint64_t) loadedStateHash).get();
    // The first tick always counts as new.
    const auto somethingNew = ! inputsChecked || key != checkedInputsKey;
    checkedInputsKey = key;
    inputsChecked = true;

    if (somethingNew)
    {
        const auto status = makeTopBarStatus (processingMode, oversamplingFactor, latencySamples, sampleRate);
        statusLabel.setText (status.text, juce::dontSendNotification);
        statusLabel.setColour (juce::Label::textColourId, status.colour);

        updateDirtyMark();
    }

    // tickPace is told whether this tick found a change.
    tickPace.afterTick (somethingNew);
}

void TopBar::syncModeButtons()
{
    // -1 when nothing is selected, which lights no button.
    const int selected = procModeBox.getSelectedItemIndex();

    for (int k = 0; k < 3; ++k)
    {
        auto& button = modeButtons[(size_t) k];
        const bool lit = selected == k;
        // dontSendNotification keeps this from running the button's onClick, which would begin an
        // undo step.
        button.setToggleState (lit, juce::dontSendNotification);
        // A lit button gets the amber tint and bright text, and the others get the bar's dark
        // tone.
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (lit ? 0x558a642d : 0xff181b20));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (lit ? 0xffffc857 : 0xff9a8d72));
        button.repaint();
    }
}
