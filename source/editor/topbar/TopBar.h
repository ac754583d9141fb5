#pragma once

#include "editor/EditorFileDialog.h"
#include "editor/ParameterWake.h"
#include "editor/TickPace.h"
#include "processor/BrelkEQAudioProcessor.h"
#include "state/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

// The editor's header: logo and title, the preset menu with stepping, A/B compare,
// undo and redo, bypass, save, the CHECK toggle, the processing-mode buttons,
// oversampling and the latency status. Message thread only.
class TopBar : public juce::Component,
               public juce::Timer
{
public:
    explicit TopBar (BrelkEQAudioProcessor& p);
    ~TopBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    const TickPace& getTickPace() const noexcept { return tickPace; }

    // Called with CHECK's new toggle state.
    std::function<void (bool)> onCheckToggled;

    // How the top bar tells the user about a failure and asks before replacing a file.
    // Alert windows by default; tests put their own in.
    std::function<void (const juce::String& title, const juce::String& message)> showMessage;
    std::function<void (const juce::String& title, const juce::String& message,
                        const juce::String& confirmText, std::function<void (bool)> onAnswer)> askToConfirm;
    // A choice from a list: onChosen gets the index chosen, -1 when cancelled.
    std::function<void (const juce::String& title, const juce::String& message, const juce::StringArray& items,
                        int preselected, const juce::String& confirmText, std::function<void (int)> onChosen)> askToChoose;

    // Preset menu and user presets.
    void refreshPresetList();
    void handlePresetMenuItem();
    void stepPreset (int delta);
    void savePresetAs();
    void updateDirtyMark();
    juce::int64 hashCurrentState();

    // Results of the dialogs: the chosen file, empty when the dialog was cancelled.
    void saveChosenPreset (const juce::File& chosenFile, bool fromMenu);
    void loadChosenPreset (const juce::File& chosenFile);
    void deleteChosenPreset (const juce::File& chosenFile);

    // The user presets by name, for the one to delete (then deleteChosenPreset).
    void chooseUserPresetToDelete();

    // A/B comparison.
    void storeStateInSlot (bool slotB);
    void recallSlot (bool slotB);
    void toggleAB();
    void copyToOtherSlot();

    void syncModeButtons();

    int getCurrentPresetId() const noexcept      { return currentPresetId; }
    bool isShowingSlotB() const noexcept         { return showingSlotB; }

private:
    // Starts an undo step when a control that writes a parameter through its attachment
    // is pressed, so that changes made just before cannot slip into that step.
    struct UndoStepOnPress : juce::MouseListener
    {
        UndoStepOnPress (BrelkEQAudioProcessor& p, juce::String name) : owner (p), actionName (std::move (name)) {}
        void mouseDown (const juce::MouseEvent&) override;

        BrelkEQAudioProcessor& owner;
        juce::String actionName;
    };

    BrelkEQAudioProcessor& processor;
    PresetManager presetManager;
    juce::Image logo;

    juce::ComboBox presetBox;
    juce::TextButton abButton { "A" };
    juce::TextButton copyButton;
    juce::TextButton undoButton { "UNDO" };
    juce::TextButton redoButton { "REDO" };
    juce::TextButton bypassButton { "BYPASS" };
    juce::TextButton saveButton { "SAVE" };
    juce::TextButton checkButton { "CHECK" };
    juce::Label titleLabel;
    juce::ComboBox procModeBox;
    juce::ComboBox osModeBox;
    std::array<juce::TextButton, 3> modeButtons;
    juce::Label statusLabel;

    std::unique_ptr<juce::ComboBoxParameterAttachment> procModeAttachment;
    std::unique_ptr<juce::ComboBoxParameterAttachment> osModeAttachment;
    std::unique_ptr<juce::ButtonParameterAttachment> bypassAttachment;
    std::unique_ptr<EditorFileDialog> fileDialog;

    juce::ValueTree abSlots[2];
    bool showingSlotB = false;

    int factoryPresetCount = 0;
    juce::StringArray userPresetPaths;
    juce::TextButton prevPresetButton { "<" };
    juce::TextButton nextPresetButton { ">" };
    int currentPresetId = 0;
    juce::int64 loadedStateHash = 0;
    bool showsDirtyMark = false;
    // What the status line and the dirty mark were last worked out from: hashing the
    // whole state is costly, and a tick whose inputs are unchanged skips it.
    uint64_t checkedInputsKey = 0;
    bool inputsChecked = false;

    // What the preset box showed after the last completed action, restored when an
    // action fails.
    int shownPresetItemId = 0;
    juce::String shownPresetText;

    UndoStepOnPress bypassPress { processor, "Bypass" };
    // Eight times a second while something changes, twice once all has been still for a second.
    TickPace tickPace { *this, *this, 125, 500, 8 };
    ParameterWake parameterWake { processor, [this] { tickPace.wake(); } };
    UndoStepOnPress osModePress { processor, "Oversampling" };

    void addHeaderButtons();
    void shareButtonTextHeight();
    void setTooltips();
    void launchSaveDialog (bool fromMenu);
    void launchLoadDialog();
    void openOnceTheMenuHasGone (std::function<void()> openDialog);
    void writePreset (const juce::File& file, const juce::String& presetName, bool fromMenu);
    void notePresetLoaded (int itemId);
    void rememberShownPreset();
    void restoreShownPreset();
    void clearPresetSelection();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};
