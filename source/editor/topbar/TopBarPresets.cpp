/*
 * Fills the preset box from the factory list and the user preset folder, and runs whatever the
 * box's menu chose: reset, save, load from file, delete, a user preset or a factory preset.
 * Commands that open a dialog wait asynchronously until the menu is gone. Asynchronous answers
 * hold a SafePointer and do nothing once the top bar is gone. The id and state hash of the loaded
 * preset drive the dirty mark. The text the box last showed is kept, so a failed or cancelled
 * action can put it back.
 */
#include "TopBar.h"

#include "PresetMenu.h"
#include "PresetStateHash.h"
#include "UserPresetFolder.h"
#include "editor/UndoSteps.h"
#include "editor/WholeWindow.h"

namespace
{
    const juce::String dirtyMarker (juce::CharPointer_UTF8 (" \xe2\x80\xa2"));
}

void TopBar::refreshPresetList()
{
    // No notification is sent, so emptying and refilling the box is not taken as a user's choice.
    presetBox.clear (juce::dontSendNotification);

    const auto factoryPresets = PresetManager::getFactoryPresetList();
    factoryPresetCount = factoryPresets.size();
    userPresetPaths = listUserPresetPaths (getUserPresetFolder());

    for (const auto& entry : buildPresetMenu (factoryPresets, userPresetPaths))
    {
        switch (entry.kind)
        {
            case PresetMenuEntry::Kind::item:      presetBox.addItem (entry.text, entry.id); break;
            case PresetMenuEntry::Kind::heading:   presetBox.addSectionHeading (entry.text); break;
            case PresetMenuEntry::Kind::separator: presetBox.addSeparator(); break;
        }
    }

    // This records the rebuilt box as the state to restore after a failed action.
    rememberShownPreset();
}

void TopBar::handlePresetMenuItem()
{
    const int id = presetBox.getSelectedId();

    // Id 0 means no item is selected, as when the box holds free text or has been cleared.
    if (id == 0)
        return;

    // The menu that chose it has just closed: draw the window whole where it lay.
    drawWindowWholeSoon (*this);

    if (id == resetPresetItemId)
    {
        beginUndoStep (processor, "Reset to Default");
        presetManager.resetToDefaults();
        clearPresetSelection();
        return;
    }

    if (id == savePresetItemId)
    {
        openOnceTheMenuHasGone ([this] { launchSaveDialog (true); });
        return;
    }

    if (id == loadPresetFileItemId)
    {
        openOnceTheMenuHasGone ([this] { launchLoadDialog(); });
        return;
    }

    if (id == deleteUserPresetItemId)
    {
        openOnceTheMenuHasGone ([this] { chooseUserPresetToDelete(); });
        return;
    }

    // User presets take consecutive ids from firstUserPresetItemId. With three user presets, id
    // firstUserPresetItemId + 2 opens userPresetPaths[2].
    if (id >= firstUserPresetItemId && id < firstUserPresetItemId + userPresetPaths.size())
    {
        const juce::File file (userPresetPaths[id - firstUserPresetItemId]);
        // The undo step starts before anything changes, so the whole load lands in one step.
        beginUndoStep (processor, "Load User Preset");

        if (! presetManager.loadPresetFile (file))
        {
            // The box goes back to the preset it showed before this item was picked.
            restoreShownPreset();
            showMessage ("Preset not loaded",
                         "The preset \"" + file.getFileNameWithoutExtension() + "\" could not be loaded from\n"
                             + file.getFullPathName() + "\n\nThe file is missing, unreadable or not a preset. "
                             "Nothing was changed.");
            return;
        }

        notePresetLoaded (id);
        return;
    }

    // Any other id counts as a factory preset. Id k applies the k-th entry of the freshly loaded
    // factory list, at index k − 1.
    beginUndoStep (processor, "Load Factory Preset");
    juce::StringArray names;
    const auto presets = PresetManager::loadFactoryPresets (names);

    if (id >= 1 && id <= presets.size())
        presetManager.applyPresetJson (presets.getReference (id - 1));

    notePresetLoaded (id);
}

// A command's dialog opens over a whole editor: the box goes back to what it showed, and
// the dialog waits until the menu has gone and the window has been drawn again where
// the menu lay.
void TopBar::openOnceTheMenuHasGone (std::function<void()> openDialog)
{
    restoreShownPreset();

    // The SafePointer makes this a no-op if the top bar is destroyed before the call runs.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<TopBar> (this), openDialog]
    {
        if (safeThis == nullptr)
            return;

        // This returns true only if some menu was still open. The check repeats on a later message
        // until none is left.
        if (juce::PopupMenu::dismissAllActiveMenus())
        {
            // Menus close asynchronously: look again once this one has.
            safeThis->openOnceTheMenuHasGone (openDialog);
            return;
        }

        drawWindowWholeNow (*safeThis);
        openDialog();
    });
}

void TopBar::stepPreset (int delta)
{
    // A result of 0 means there is no preset to step to. Any other id is selected with a
    // synchronous notification, so listeners on the box react before this returns.
    const int id = stepPresetId (currentPresetId, factoryPresetCount, userPresetPaths.size(), delta);

    if (id != 0)
        presetBox.setSelectedId (id, juce::sendNotificationSync);
}

void TopBar::savePresetAs()
{
    launchSaveDialog (false);
}

// The SAVE button leaves the box alone; the menu's "Save preset..." clears it when done.
void TopBar::launchSaveDialog (bool fromMenu)
{
    const auto folder = getUserPresetFolder();

    // An empty folder stands for "no usable home folder". The dialog then opens with no suggested
    // file.
    if (folder != juce::File())
        folder.createDirectory();

    // The previous dialog is destroyed first, so only one file dialog exists at a time.
    fileDialog.reset();
    fileDialog = std::make_unique<EditorFileDialog> (*this, "Save Brelk EQ preset",
                                                     folder != juce::File() ? folder.getChildFile ("My Preset.json") : juce::File(),
                                                     "*.json", EditorFileDialog::Purpose::save,
                                                     [this, fromMenu] (const juce::File& file) { saveChosenPreset (file, fromMenu); });
}

void TopBar::launchLoadDialog()
{
    fileDialog.reset();
    fileDialog = std::make_unique<EditorFileDialog> (*this, "Load Brelk EQ preset", getUserPresetFolder(), "*.json",
                                                     EditorFileDialog::Purpose::load,
                                                     [this] (const juce::File& file) { loadChosenPreset (file); });
}

void TopBar::chooseUserPresetToDelete()
{
    juce::StringArray names;
    for (const auto& path : userPresetPaths)
        names.add (juce::File (path).getFileNameWithoutExtension());

    if (names.isEmpty())
    {
        clearPresetSelection();
        return;
    }

    // When the loaded preset is a user preset, it is preselected. For example, currentPresetId =
    // firstUserPresetItemId + 3 preselects name 3. Otherwise the first name is preselected.
    const auto current = currentPresetId - firstUserPresetItemId;
    // This copy keeps the chosen index tied to the list the user saw, even if the member list is
    // rebuilt before the answer arrives.
    const auto paths = userPresetPaths;
    askToChoose ("Delete a user preset", "Which user preset do you want to delete?", names,
                 current >= 0 && current < names.size() ? current : 0, juce::String (juce::CharPointer_UTF8 ("Delete\xe2\x80\xa6")),
                 [safeThis = juce::Component::SafePointer<TopBar> (this), paths] (int index)
                 {
                     if (safeThis == nullptr)
                         return;

                     if (index >= 0 && index < paths.size())
                         safeThis->deleteChosenPreset (juce::File (paths[index]));
                     else
                         safeThis->clearPresetSelection();
                 });
}

void TopBar::saveChosenPreset (const juce::File& chosenFile, bool fromMenu)
{
    if (chosenFile == juce::File())
    {
        if (fromMenu)
            clearPresetSelection();
        return;
    }

    // A typed "Bass" becomes "Bass.json" next to it, and a chosen "Bass.json" stays as it is.
    const auto target = getPresetSaveTarget (chosenFile);

    // The dialog warned only about the name as typed; the .json file may be another one.
    if (target.file != chosenFile && target.file.existsAsFile())
    {
        askToConfirm ("Replace preset?",
                      "A preset named \"" + target.presetName + "\" already exists:\n" + target.file.getFullPathName()
                          + "\n\nDo you want to replace it?",
                      "Replace",
                      [safeThis = juce::Component::SafePointer<TopBar> (this), target, fromMenu] (bool replace)
                      {
                          if (safeThis == nullptr)
                              return;

                          if (replace)
                              safeThis->writePreset (target.file, target.presetName, fromMenu);
                          else if (fromMenu)
                              safeThis->clearPresetSelection();
                      });
        return;
    }

    writePreset (target.file, target.presetName, fromMenu);
}

void TopBar::writePreset (const juce::File& file, const juce::String& presetName, bool fromMenu)
{
    // The folder is created in case it was removed since the dialog opened.
    file.getParentDirectory().createDirectory();

    if (! presetManager.savePresetFile (file, presetName))
    {
        if (fromMenu)
            restoreShownPreset();

        showMessage ("Preset not saved",
                     "The preset \"" + presetName + "\" could not be written to\n" + file.getFullPathName()
                         + "\n\nCheck that the folder is writable and that no folder has that name.");
        return;
    }

    // The list is rebuilt so the new preset shows in the menu.
    refreshPresetList();

    if (fromMenu)
        clearPresetSelection();
}

void TopBar::loadChosenPreset (const juce::File& chosenFile)
{
    // A cancelled dialog gives an empty File, which does not exist. It skips loading and only
    // clears the box.
    if (chosenFile.existsAsFile())
    {
        beginUndoStep (processor, "Load Preset");

        if (! presetManager.loadPresetFile (chosenFile))
        {
            // This undoes the box change; the parameters are left as they were.
            restoreShownPreset();
            showMessage ("Preset not loaded",
                         "The file\n" + chosenFile.getFullPathName() + "\nis not a preset or could not be read. "
                         "Nothing was changed.");
            return;
        }
    }

    clearPresetSelection();
}

void TopBar::deleteChosenPreset (const juce::File& chosenFile)
{
    // The box is cleared first, whatever the confirmation's answer turns out to be.
    clearPresetSelection();

    // Only files inside the user preset folder, and only once the user has confirmed:
    // the file is gone for good.
    if (! chosenFile.existsAsFile() || ! chosenFile.isAChildOf (getUserPresetFolder()))
        return;

    const auto presetName = chosenFile.getFileNameWithoutExtension();
    askToConfirm ("Delete preset?",
                  "Delete the user preset \"" + presetName + "\"?\n" + chosenFile.getFullPathName()
                      + "\n\nThe file is deleted for good; this cannot be undone.",
                  "Delete",
                  [safeThis = juce::Component::SafePointer<TopBar> (this), chosenFile] (bool confirmed)
                  {
                      if (safeThis == nullptr || ! confirmed)
                          return;

                      if (! chosenFile.deleteFile())
                          safeThis->showMessage ("Preset not deleted", "The file\n" + chosenFile.getFullPathName() + "\ncould not be deleted.");

                      // The list is rebuilt even when the deletion failed.
                      safeThis->refreshPresetList();
                  });
}

void TopBar::updateDirtyMark()
{
    // Id 0 means no preset is current, so there is nothing to mark.
    if (currentPresetId == 0)
        return;

    const bool dirty = hashCurrentState() != loadedStateHash;

    // The box is touched only when the mark appears or disappears. Repeated ticks with the same
    // result leave it as is.
    if (dirty == showsDirtyMark)
        return;

    showsDirtyMark = dirty;
    const int index = presetBox.indexOfItemId (currentPresetId);
    // An item that is no longer in the box gives an empty base text.
    const auto itemText = index >= 0 ? presetBox.getItemText (index) : juce::String();

    // Text that matches no item leaves the box with no selected id. rememberShownPreset then keeps
    // this marked text as free text.
    presetBox.setText (dirty ? itemText + dirtyMarker : itemText, juce::dontSendNotification);
    rememberShownPreset();
}

juce::int64 TopBar::hashCurrentState()
{
    return hashParameterState (processor.apvts);
}

void TopBar::notePresetLoaded (int itemId)
{
    currentPresetId = itemId;
    // The state right after loading is the baseline. Any later change to the hash makes the preset
    // read as modified.
    loadedStateHash = hashCurrentState();
    showsDirtyMark = false;
    rememberShownPreset();
}

void TopBar::rememberShownPreset()
{
    shownPresetItemId = presetBox.getSelectedId();
    shownPresetText = presetBox.getText();
}

void TopBar::restoreShownPreset()
{
    // When no item was selected, the free text shown is put back instead. That text can be a name
    // that carries the dirty mark.
    if (shownPresetItemId != 0)
        presetBox.setSelectedId (shownPresetItemId, juce::dontSendNotification);
    else
        presetBox.setText (shownPresetText, juce::dontSendNotification);
}

void TopBar::clearPresetSelection()
{
    // With id 0 the box shows nothing, and the empty box becomes what a failed action restores.
    presetBox.setSelectedId (0, juce::dontSendNotification);
    rememberShownPreset();
}
