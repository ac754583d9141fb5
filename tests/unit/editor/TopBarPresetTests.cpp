/*
 * Exercises the preset side of TopBar against real files in a per-test HOME. It covers the preset
 * menu built from factory and user presets, and the marker that a timer tick adds when the state
 * drifts from the current preset. It also covers loading, saving, deleting and stepping through
 * presets. File actions go through saveChosenPreset, loadChosenPreset and deleteChosenPreset as if
 * a dialog had returned that file, with an empty File for a cancelled dialog. The rig records
 * every message, question and chooser the top bar raises and answers them from answerToQuestions
 * and answerToChoices.
 */
#include "TopBarRig.h"
#include "PanelTestHelpers.h"

#include "editor/topbar/PresetMenu.h"

namespace
{
    // The suffix the box appends to a preset name once the state has moved away from that preset.
    // It is compared as a whole only.
    const juce::String marker (juce::CharPointer_UTF8 (" \xe2\x80\xa2"));

    // Factory presets take item ids from 1 in list order, so this is the text of item 1.
    juce::String firstFactoryName() { return PresetManager::getFactoryPresetList()[0].name; }
}

class TopBarPresetTest : public TopBarTest {};

TEST_F (TopBarPresetTest, MenuListsUserPresetsOnlyWhenThereAreSome)
{
    auto& box = presetBox();
    EXPECT_TRUE (boxShowsPresets());
    EXPECT_EQ (box.getTextWhenNothingSelected(), "Presets");
    EXPECT_EQ (box.getItemText (0), "Default (Init)");
    EXPECT_EQ (box.getItemText (box.getNumItems() - 1), "Load preset file...");
    // With no user presets, neither the delete command nor any user item is in the menu.
    EXPECT_EQ (box.indexOfItemId (deleteUserPresetItemId), -1);
    EXPECT_EQ (box.indexOfItemId (firstUserPresetItemId), -1);
    EXPECT_EQ (box.getItemText (box.indexOfItemId (1)), firstFactoryName());

    writeUserPreset ("Warm.json", presetJson ("Warm", 4.0f));
    // The menu is built when the top bar is made, so the new file only shows up after the top bar
    // is rebuilt.
    makeTopBar();

    auto& rebuilt = presetBox();
    EXPECT_EQ (rebuilt.getItemText (rebuilt.indexOfItemId (firstUserPresetItemId)), "Warm");
    EXPECT_EQ (rebuilt.getItemText (rebuilt.getNumItems() - 1), "Delete a user preset...");
    EXPECT_EQ (rebuilt.getItemId (rebuilt.getNumItems() - 1), deleteUserPresetItemId);
}

TEST_F (TopBarPresetTest, MarkerFollowsTheStateOnTheNextTick)
{
    // The tests call tick() themselves, so the 125 ms interval is checked here but never waited
    // on.
    EXPECT_EQ (topBar->getTimerInterval(), 125);

    choose (1);
    EXPECT_EQ (boxText(), firstFactoryName());
    tick();
    // Straight after a load the state matches the preset, so the tick adds no marker.
    EXPECT_EQ (boxText(), firstFactoryName());

    const auto before = parameter ("outGain").getValue();
    set ("outGain", 3.0f);
    tick();
    EXPECT_EQ (boxText(), firstFactoryName() + marker);
    // While marked, the box shows text without a selected item, hence id 0.
    EXPECT_EQ (presetBox().getSelectedId(), 0);

    parameter ("outGain").setValueNotifyingHost (before);
    tick();
    // Putting the value back clears the marker and reselects item 1. This shows the tick compares
    // the state with the preset rather than remembering that an edit happened.
    EXPECT_EQ (boxText(), firstFactoryName());
    EXPECT_EQ (presetBox().getSelectedId(), 1);
}

TEST_F (TopBarPresetTest, ResetClearsTheBoxAndTheMarkerComesBackOnlyIfItWasNotShown)
{
    for (const bool dirtyBeforeReset : { false, true })
    {
        SCOPED_TRACE (dirtyBeforeReset ? "marker shown before the reset" : "no marker before the reset");
        // Each pass starts from a reset and a fresh load of item 1, so the first pass leaves
        // nothing behind for the second.
        choose (resetPresetItemId);
        choose (1);
        tick();

        if (dirtyBeforeReset)
        {
            set ("outGain", 2.0f);
            tick();
            ASSERT_EQ (boxText(), firstFactoryName() + marker);
        }

        choose (resetPresetItemId);
        EXPECT_TRUE (boxShowsPresets());
        // Reset turns band 0 off and empties the box at once, before any tick.
        EXPECT_EQ (get (bandParamID (0, "on")), 0.0f);

        tick();
        // After the tick, a reset that followed a marked state leaves the box empty. A reset from
        // an unmarked state brings back item 1's name with the marker.
        if (dirtyBeforeReset)
            EXPECT_TRUE (boxShowsPresets());
        else
            EXPECT_EQ (boxText(), firstFactoryName() + marker);
    }
}

TEST_F (TopBarPresetTest, FactoryAndUserPresetOfOneNameSelectTheFactoryItem)
{
    writeUserPreset (firstFactoryName() + ".json", presetJson (firstFactoryName(), 4.0f));
    // refreshPresetList rebuilds the menu in place, so the user file gets firstUserPresetItemId
    // beside the factory item of the same name.
    topBar->refreshPresetList();

    choose (firstUserPresetItemId);
    EXPECT_EQ (get (bandParamID (3, "gain")), 4.0f);
    // The id records the user item that was chosen, even though the two names coincide.
    EXPECT_EQ (topBar->getCurrentPresetId(), firstUserPresetItemId);

    const auto before = parameter ("outGain").getValue();
    set ("outGain", -3.0f);
    tick();
    EXPECT_EQ (boxText(), firstFactoryName() + marker);

    parameter ("outGain").setValueNotifyingHost (before);
    tick();
    EXPECT_EQ (boxText(), firstFactoryName());
    // Once the state matches again the box lands on factory item 1, not on the user item that was
    // loaded.
    EXPECT_EQ (presetBox().getSelectedId(), 1);
}

TEST_F (TopBarPresetTest, UserPresetThatFailsToLoadChangesNothingAndSaysSo)
{
    struct Case { const char* what; bool deleteAfterListing; const char* text; };
    const Case cases[] = {
        { "corrupt file", false, "{ \"name\": \"Broken\", \"bands\": [ " },
        { "file gone since the menu was built", true, "{}" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from an empty folder, so Broken.json is the only user preset and takes
        // firstUserPresetItemId.
        userPresetFolder().deleteRecursively();
        const auto file = writeUserPreset ("Broken.json", c.text);
        makeTopBar();
        // Clears messages left over from the previous case, which would break the count of one
        // below.
        messages.clear();

        choose (1);
        set ("outGain", 2.5f);
        tick();
        const auto shown = boxText();
        ASSERT_EQ (shown, firstFactoryName() + marker);
        const auto gainBefore = get (bandParamID (3, "gain"));

        if (c.deleteAfterListing)
            file.deleteFile();

        choose (firstUserPresetItemId);

        ASSERT_EQ (messages.size(), 1u);
        EXPECT_EQ (messages[0].title, "Preset not loaded");
        EXPECT_TRUE (messages[0].text.contains ("Broken"));
        // A failed load leaves the text, current id, parameters and marker as they were, and the
        // next tick keeps them that way.
        EXPECT_EQ (boxText(), shown);
        EXPECT_EQ (topBar->getCurrentPresetId(), 1);
        EXPECT_EQ (get ("outGain"), 2.5f);
        EXPECT_EQ (get (bandParamID (3, "gain")), gainBefore);

        tick();
        EXPECT_EQ (boxText(), shown);
    }
}

TEST_F (TopBarPresetTest, SaveAppendsJsonToTheChosenName)
{
    set ("outGain", 1.0f);
    // false marks a save from the SAVE button. The chosen file has no .json extension.
    topBar->saveChosenPreset (userPresetFolder().getChildFile ("Bright.Vocal"), false);

    const auto written = userPresetFolder().getChildFile ("Bright.Vocal.json");
    ASSERT_TRUE (written.existsAsFile());
    // The text after the last dot stays part of the name and is not swapped for .json.
    EXPECT_FALSE (userPresetFolder().getChildFile ("Bright.json").exists());
    EXPECT_EQ (juce::JSON::parse (written)["name"].toString(), "Bright.Vocal");
    EXPECT_TRUE (questions.empty());
    EXPECT_TRUE (messages.empty());
    EXPECT_EQ (presetBox().getItemText (presetBox().indexOfItemId (firstUserPresetItemId)), "Bright.Vocal");
    // The saved preset appears in the rebuilt menu, yet the current id becomes 0.
    EXPECT_EQ (topBar->getCurrentPresetId(), 0);
}

TEST_F (TopBarPresetTest, SaveAsksBeforeReplacingTheJsonFileOfATypedName)
{
    const auto existing = writeUserPreset ("Warm.json", presetJson ("Warm", 4.0f));
    const auto original = existing.loadFileAsString();
    set ("outGain", 1.0f);

    answerToQuestions = false;
    // The typed name gains .json and collides with Warm.json, so a question is asked. Answering no
    // leaves the file untouched.
    topBar->saveChosenPreset (userPresetFolder().getChildFile ("Warm"), false);
    ASSERT_EQ (questions.size(), 1u);
    EXPECT_TRUE (questions[0].text.contains ("Warm"));
    EXPECT_EQ (existing.loadFileAsString(), original);

    answerToQuestions = true;
    topBar->saveChosenPreset (userPresetFolder().getChildFile ("Warm"), false);
    EXPECT_EQ (questions.size(), 2u);
    EXPECT_NE (existing.loadFileAsString(), original);
    EXPECT_EQ (juce::JSON::parse (existing)["name"].toString(), "Warm");

    // A name chosen with its extension was already confirmed in the dialog.
    topBar->saveChosenPreset (existing, false);
    // Passing the .json file itself asks nothing and raises no message.
    EXPECT_EQ (questions.size(), 2u);
    EXPECT_TRUE (messages.empty());
}

TEST_F (TopBarPresetTest, SaveThatCannotBeWrittenKeepsSelectionAndMarker)
{
    // A directory named Warm.json makes the write fail while the name still looks like a preset
    // file.
    userPresetFolder().getChildFile ("Warm.json").createDirectory();
    makeTopBar();

    for (const bool fromMenu : { false, true })
    {
        SCOPED_TRACE (fromMenu ? "Save preset... in the menu" : "SAVE button");
        messages.clear();
        choose (1);
        set ("outGain", fromMenu ? 2.0f : 3.0f);
        tick();
        const auto shown = boxText();
        ASSERT_EQ (shown, firstFactoryName() + marker);

        if (fromMenu) // the box shows the command while its dialog is open
            presetBox().setSelectedId (savePresetItemId, juce::dontSendNotification);

        // The second argument tells whether the save came from the menu's command.
        topBar->saveChosenPreset (userPresetFolder().getChildFile ("Warm.json"), fromMenu);

        ASSERT_EQ (messages.size(), 1u);
        EXPECT_EQ (messages[0].title, "Preset not saved");
        // Either way, a failed write keeps the marked text and current id 1 instead of clearing
        // the box, and the directory stays in place.
        EXPECT_EQ (boxText(), shown);
        EXPECT_EQ (topBar->getCurrentPresetId(), 1);
        tick();
        EXPECT_EQ (boxText(), shown);
        EXPECT_TRUE (userPresetFolder().getChildFile ("Warm.json").isDirectory());
        // Resetting lets the next pass start again from an unmarked box.
        choose (resetPresetItemId);
    }
}

TEST_F (TopBarPresetTest, CancelledDialogsFromTheMenuClearTheBox)
{
    choose (1);
    presetBox().setSelectedId (savePresetItemId, juce::dontSendNotification);
    // An empty File is a cancelled dialog. Cancelled from the menu, the box drops the command and
    // shows nothing.
    topBar->saveChosenPreset ({}, true);
    EXPECT_TRUE (boxShowsPresets());

    choose (1);
    // Cancelled from the SAVE button, the box keeps the loaded preset's name.
    topBar->saveChosenPreset ({}, false);
    EXPECT_EQ (boxText(), firstFactoryName());

    presetBox().setSelectedId (loadPresetFileItemId, juce::dontSendNotification);
    // A cancelled load also clears the box but keeps the current preset id.
    topBar->loadChosenPreset ({});
    EXPECT_TRUE (boxShowsPresets());
    EXPECT_EQ (topBar->getCurrentPresetId(), 1);
}

TEST_F (TopBarPresetTest, LoadingAFileIsOneUndoStepAndLeavesThePresetIdentity)
{
    // The ../ prefix puts these files beside the user folder rather than inside it, so they are
    // loaded as plain files and never listed as user presets.
    const auto file = writeUserPreset ("../Elsewhere.json", presetJson ("Elsewhere", -6.0f));
    const auto corrupt = writeUserPreset ("../Corrupt.json", "[1, 2");
    choose (1);
    const auto gainAfterFactory = get (bandParamID (3, "gain"));

    presetBox().setSelectedId (loadPresetFileItemId, juce::dontSendNotification);
    // A file load replaces the state but not the preset identity: the box empties and the current
    // id stays 1.
    topBar->loadChosenPreset (file);
    EXPECT_EQ (get (bandParamID (3, "gain")), -6.0f);
    EXPECT_TRUE (boxShowsPresets());
    EXPECT_EQ (topBar->getCurrentPresetId(), 1);

    press ("undo");
    EXPECT_EQ (get (bandParamID (3, "gain")), gainAfterFactory);
    press ("redo");
    EXPECT_EQ (get (bandParamID (3, "gain")), -6.0f);

    choose (1);
    presetBox().setSelectedId (loadPresetFileItemId, juce::dontSendNotification);
    // A corrupt file raises one message and the box returns to item 1, whose state choose(1)
    // restored just before.
    topBar->loadChosenPreset (corrupt);
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (boxText(), firstFactoryName());
    EXPECT_EQ (presetBox().getSelectedId(), 1);
}

TEST_F (TopBarPresetTest, DeletingAUserPresetRenumbersTheRest)
{
    writeUserPreset ("One.json", presetJson ("One", 1.0f));
    writeUserPreset ("Two.json", presetJson ("Two", 2.0f));
    makeTopBar();

    // The listing order is the directory's: find which id each file got.
    const int idOne = itemIdWithText ("One"), idTwo = itemIdWithText ("Two");
    // Whichever file the directory lists first must take the first user id.
    ASSERT_EQ (juce::jmin (idOne, idTwo), firstUserPresetItemId);
    const int first = juce::jmin (idOne, idTwo), second = juce::jmax (idOne, idTwo);
    const auto firstName = first == idOne ? juce::String ("One") : juce::String ("Two");
    const auto secondName = first == idOne ? juce::String ("Two") : juce::String ("One");

    choose (second);
    answerToQuestions = true;
    // Deleting the first-listed file moves the other one down to firstUserPresetItemId.
    topBar->deleteChosenPreset (userPresetFolder().getChildFile (firstName + ".json"));

    EXPECT_FALSE (userPresetFolder().getChildFile (firstName + ".json").exists());
    EXPECT_TRUE (boxShowsPresets());
    EXPECT_EQ (itemIdWithText (secondName), firstUserPresetItemId);
    EXPECT_EQ (presetBox().indexOfItemId (second), -1);
    // The current id still holds the old number, which no item carries any more.
    EXPECT_EQ (topBar->getCurrentPresetId(), second);

    // The current id names nothing now: a marker stands alone and stepping starts at the ends.
    set ("outGain", 4.0f);
    tick();
    EXPECT_EQ (boxText(), marker);

    // From an id that names nothing, next goes to the start of the list, item 1.
    press ("nextPreset");
    EXPECT_EQ (topBar->getCurrentPresetId(), 1);
    EXPECT_EQ (boxText(), firstFactoryName());
}

TEST_F (TopBarPresetTest, DeleteTouchesOnlyFilesInsideTheUserFolder)
{
    const auto outside = writeUserPreset ("../Outside.json", "{}");
    const auto nested = writeUserPreset ("sub/Nested.json", "{}");
    const auto folderNamedLikeAPreset = userPresetFolder().getChildFile ("Folder.json");
    folderNamedLikeAPreset.createDirectory();

    answerToQuestions = true;
    // A file outside the folder, a directory and a missing file are each refused before any
    // question is asked.
    topBar->deleteChosenPreset (outside);
    topBar->deleteChosenPreset (folderNamedLikeAPreset);
    topBar->deleteChosenPreset (userPresetFolder().getChildFile ("Missing.json"));
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_TRUE (folderNamedLikeAPreset.isDirectory());
    EXPECT_TRUE (questions.empty());

    // A file in a subfolder of the user folder still counts as inside it and is deleted without a
    // message.
    topBar->deleteChosenPreset (nested);
    EXPECT_FALSE (nested.exists());
    EXPECT_TRUE (messages.empty());
}

TEST_F (TopBarPresetTest, DeletingAsksFirstNamingThePresetAndCancelKeepsIt)
{
    const auto file = writeUserPreset ("Warm Vocal.json", presetJson ("Warm Vocal", 2.0f));
    makeTopBar();
    ASSERT_EQ (itemIdWithText ("Warm Vocal"), firstUserPresetItemId);

    answerToQuestions = false;
    topBar->deleteChosenPreset (file);
    ASSERT_EQ (questions.size(), 1u);
    // The question names the preset in quotes.
    EXPECT_TRUE (questions[0].text.contains ("\"Warm Vocal\"")) << questions[0].text;
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (itemIdWithText ("Warm Vocal"), firstUserPresetItemId);

    answerToQuestions = true;
    topBar->deleteChosenPreset (file);
    EXPECT_EQ (questions.size(), 2u);
    EXPECT_FALSE (file.exists());
    // After the delete the menu is rebuilt without the item, so itemIdWithText finds nothing and
    // returns 0.
    EXPECT_EQ (itemIdWithText ("Warm Vocal"), 0);
}

// "Delete a user preset..." offers the user presets by name, with a button that says what
// it does; the one chosen is then confirmed by name, and Cancel at either step deletes
// nothing. The box never reads the command while its dialog is open.
TEST_F (TopBarPresetTest, DeleteOffersTheUserPresetsByNameAndConfirmsTheOneChosen)
{
    const auto warm = writeUserPreset ("Warm Vocal.json", presetJson ("Warm Vocal", 2.0f));
    const auto bright = writeUserPreset ("Bright.json", presetJson ("Bright", 3.0f));
    makeTopBar();
    // Bright becomes the current preset, so the chooser should preselect it.
    choose (itemIdWithText ("Bright"));

    // Chooses the delete command and checks that the box still shows its earlier text. It then
    // returns runMessagesUntil's result for another chooser being recorded.
    const auto chooseDelete = [this]
    {
        const auto asked = choices.size();
        const auto shown = boxText();
        choose (deleteUserPresetItemId);
        EXPECT_EQ (boxText(), shown) << "the box shows what it showed before, not the command";
        return runMessagesUntil ([this, asked] { return choices.size() > asked; });
    };

    // -1 answers the chooser as Cancel, so no question follows and both files stay.
    answerToChoices = -1;
    ASSERT_TRUE (chooseDelete());
    EXPECT_TRUE (questions.empty());
    EXPECT_TRUE (warm.existsAsFile() && bright.existsAsFile());

    const auto& offered = choices.back();
    EXPECT_TRUE (offered.items.contains ("Warm Vocal") && offered.items.contains ("Bright")) << offered.items.joinIntoString (", ");
    EXPECT_EQ (offered.items.size(), 2);
    EXPECT_EQ (offered.items[offered.preselected], "Bright") << "the current preset comes first";
    EXPECT_TRUE (offered.confirmText.startsWith ("Delete")) << offered.confirmText;
    EXPECT_TRUE (boxShowsPresets()) << "a cancelled command clears the box, as its other dialogs do";

    // Picking Warm Vocal by its index then leads to one confirmation naming it, answered yes.
    answerToChoices = offered.items.indexOf ("Warm Vocal");
    answerToQuestions = true;
    ASSERT_TRUE (chooseDelete());
    ASSERT_EQ (questions.size(), 1u);
    EXPECT_TRUE (questions[0].text.contains ("\"Warm Vocal\"")) << questions[0].text;
    EXPECT_FALSE (warm.exists());
    EXPECT_TRUE (bright.existsAsFile());
}

TEST_F (TopBarPresetTest, StepButtonsLoadNeighboursAndWrap)
{
    writeUserPreset ("Warm.json", presetJson ("Warm", 4.0f));
    makeTopBar();
    const int factoryCount = PresetManager::getFactoryPresetList().size();

    // From the opening state, prev lands on the last item in the menu, here the only user preset.
    press ("prevPreset");
    EXPECT_EQ (topBar->getCurrentPresetId(), firstUserPresetItemId);
    EXPECT_EQ (boxText(), "Warm");
    EXPECT_EQ (get (bandParamID (3, "gain")), 4.0f);

    press ("nextPreset");
    EXPECT_EQ (topBar->getCurrentPresetId(), 1);
    // From item 1, prev wraps to the user preset and then steps back to the last factory item,
    // whose id equals the factory count.
    press ("prevPreset");
    press ("prevPreset");
    EXPECT_EQ (topBar->getCurrentPresetId(), factoryCount);
    EXPECT_EQ (boxText(), PresetManager::getFactoryPresetList()[factoryCount - 1].name);
}

TEST_F (TopBarPresetTest, UndoRevertsOneUserActionAtATime)
{
    const auto outGainAtStart = get ("outGain");
    const auto band3GainAtStart = get (bandParamID (3, "gain"));

    writeUserPreset ("Warm.json", presetJson ("Warm", 4.0f));
    makeTopBar();
    choose (firstUserPresetItemId);
    ASSERT_EQ (get (bandParamID (3, "gain")), 4.0f);
    // presetJson always sets outGain to 1.5 and band 3's gain to the value given.
    ASSERT_EQ (get ("outGain"), 1.5f);

    dragNode (bandParamID (3, "gain"), 7.0f);
    turnKnob ("outGain", -2.0f);

    // Each row gives the values expected after pressing its button. The preset load, the node drag
    // and the knob turn are one step each, and an extra undo at the start of history changes
    // nothing.
    struct Step { const char* button; float band3Gain, outGain; };
    const Step steps[] = {
        { "undo", 7.0f, 1.5f },
        { "undo", 4.0f, 1.5f },
        { "undo", band3GainAtStart, outGainAtStart },
        { "undo", band3GainAtStart, outGainAtStart },   // nothing left to undo
        { "redo", 4.0f, 1.5f },
        { "redo", 7.0f, 1.5f },
        { "redo", 7.0f, -2.0f },
    };

    for (const auto& step : steps)
    {
        press (step.button);
        EXPECT_EQ (get (bandParamID (3, "gain")), step.band3Gain) << step.button;
        EXPECT_EQ (get ("outGain"), step.outGain) << step.button;
    }
}

TEST_F (TopBarPresetTest, UserFolderLivesInTheHomeFolderAndNowhereElse)
{
    EXPECT_TRUE (userPresetFolder().isAChildOf (home.root)) << userPresetFolder().getFullPathName();
    EXPECT_TRUE (userPresetFolder().getFullPathName().endsWith ("/.config/Application Support/Brelk Audio/Brelk EQ/Presets"));

    ::setenv ("HOME", "", 1);
    // An empty HOME gives no user folder at all. ScopedHome puts HOME back when the test ends.
    EXPECT_EQ (getUserPresetFolder(), juce::File());

    makeTopBar();
    EXPECT_EQ (presetBox().indexOfItemId (firstUserPresetItemId), -1);
    const auto stray = home.root.getChildFile ("Stray.json");
    stray.replaceWithText ("{}");
    // With no user folder nothing counts as inside it, so the file is kept.
    topBar->deleteChosenPreset (stray);
    EXPECT_TRUE (stray.existsAsFile());
}

// In a fresh install no preset has been saved and the user preset folder does not exist:
// "Load preset file..." opens in the nearest folder that does, its file name box empty,
// and the file chosen there loads.
TEST_F (TopBarPresetTest, LoadDialogOfAFreshInstallStartsWithNoFileNameAndLoadsTheFileChosen)
{
    // The dialog is a real window and needs a display. Its parts can only be searched as
    // components when the library's own chooser is used.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display";
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's own file dialog is used here";

    ASSERT_FALSE (userPresetFolder().exists());
    const auto file = home.root.getChildFile ("Warm.json");
    ASSERT_TRUE (file.replaceWithText (presetJson ("Warm", 4.0f)));

    choose (loadPresetFileItemId);
    juce::FileChooserDialogBox* dialog = nullptr;
    // The chooser opens later, so the desktop's top-level components are polled until one of them
    // is the dialog box.
    ASSERT_TRUE (runUntil ([&]
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents() && dialog == nullptr; ++i)
            dialog = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i));
        return dialog != nullptr;
    }));

    auto* browser = findInside<juce::FileBrowserComponent> (*dialog);
    ASSERT_NE (browser, nullptr);
    // The browser's one text box is its file name box.
    auto* nameBox = findInside<juce::TextEditor> (*browser);
    ASSERT_NE (nameBox, nullptr);
    EXPECT_EQ (nameBox->getText(), "");
    // The user folder does not exist, so the browser must start in a directory that does.
    EXPECT_TRUE (browser->getRoot().isDirectory()) << browser->getRoot().getFullPathName();

    browser->setRoot (home.root);
    browser->setFileName (file.getFileName());
    auto* load = findInside<juce::TextButton> (*dialog, [] (const juce::TextButton& b) { return b.getButtonText() == "Load"; });
    ASSERT_NE (load, nullptr);
    // The load happens after the click, through the message loop.
    load->triggerClick();

    EXPECT_TRUE (runUntil ([&] { return get (bandParamID (3, "gain")) == 4.0f; }));
    EXPECT_TRUE (boxShowsPresets());
}
