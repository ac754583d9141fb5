/*
 * Shared fixture for the top bar tests. ScopedHome gives each test its own HOME. TopBarTest builds
 * a processor and a 1200 x 56 TopBar whose message, confirmation and choice hooks record each
 * request and answer it at once from fields the test sets. Helpers find children by component ID,
 * press buttons, pick menu items and run the timer once. Others read and write parameters in plain
 * units and write preset files into the user folder that HOME leads to.
 */
#pragma once

#include <gtest/gtest.h>

#include "editor/UndoSteps.h"
#include "editor/topbar/TopBar.h"
#include "editor/topbar/UserPresetFolder.h"
#include "TestHelpers.h"

#include <cstdlib>
#include <memory>
#include <vector>

// Points HOME at a fresh folder for one test, so tests running side by side each
// have their own user preset folder.
struct ScopedHome
{
    ScopedHome()
    {
        auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
        // When this environment variable is set, it replaces the system temp folder as the base.
        if (auto* env = std::getenv ("BRELK_TEST_TMP"))
            base = juce::File (juce::String::fromUTF8 (env));

        // getNonexistentChildFile picks a name not yet in use, so tests running side by side get
        // separate folders.
        root = base.getNonexistentChildFile ("topbar-home", "");
        root.createDirectory();

        if (auto* old = std::getenv ("HOME"))
            savedHome = juce::String::fromUTF8 (old);
        // Whether HOME existed is kept apart from its value, so the destructor can tell an unset
        // HOME from an empty one.
        hadHome = std::getenv ("HOME") != nullptr;
        ::setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        if (hadHome)
            ::setenv ("HOME", savedHome.toRawUTF8(), 1);
        else
            ::unsetenv ("HOME");

        // The whole temporary home, written presets included, is removed along with the test.
        root.deleteRecursively();
    }

    juce::File root;
    juce::String savedHome;
    bool hadHome = false;
};

// A processor with a top bar at the design size; messages and questions to the user
// are recorded instead of shown.
class TopBarTest : public ::testing::Test
{
protected:
    struct Message { juce::String title, text; };

    // Declared first, so HOME is set before the processor and top bar are built and is restored
    // only after both are destroyed.
    ScopedHome home;
    std::unique_ptr<BrelkEQAudioProcessor> processor = std::make_unique<BrelkEQAudioProcessor>();
    // Declared after the processor, so it is destroyed before the processor it was built from.
    std::unique_ptr<TopBar> topBar;
    std::vector<Message> messages;
    std::vector<Message> questions;
    // The answer every confirmation gets; false declines.
    bool answerToQuestions = false;
    struct Choice { juce::String title, confirmText; juce::StringArray items; int preselected; };
    std::vector<Choice> choices;
    // The index every chooser gets; the tests use -1 for Cancel.
    int answerToChoices = -1;

    void SetUp() override { makeTopBar(); }

    // Replacing the top bar rebuilds its preset menu from the folder as it is now. The recorded
    // messages, questions and choices are kept.
    void makeTopBar()
    {
        topBar = std::make_unique<TopBar> (*processor);
        topBar->setSize (1200, 56);
        topBar->showMessage = [this] (const juce::String& title, const juce::String& text) { messages.push_back ({ title, text }); };
        topBar->askToConfirm = [this] (const juce::String& title, const juce::String& text, const juce::String&, std::function<void (bool)> onAnswer)
        {
            questions.push_back ({ title, text });
            onAnswer (answerToQuestions);
        };
        topBar->askToChoose = [this] (const juce::String& title, const juce::String&, const juce::StringArray& items, int preselected,
                                      const juce::String& confirmText, std::function<void (int)> onChosen)
        {
            choices.push_back ({ title, confirmText, items, preselected });
            onChosen (answerToChoices);
        };
    }

    template <typename ComponentType>
    ComponentType& child (const juce::String& componentId)
    {
        // A missing ID or a child of the wrong type throws, so the test fails at once instead of
        // dereferencing null.
        auto* found = dynamic_cast<ComponentType*> (topBar->findChildWithID (componentId));
        if (found == nullptr)
            throw std::runtime_error (("no child " + componentId).toStdString());
        return *found;
    }

    juce::ComboBox& presetBox()          { return child<juce::ComboBox> ("presetBox"); }
    juce::TextButton& button (const char* componentId) { return child<juce::TextButton> (componentId); }
    // Calls onClick directly, so the action runs before press returns, unlike triggerClick.
    void press (const char* componentId) { button (componentId).onClick(); }

    // Picks a menu item as the user does: the box changes and the top bar acts on it.
    void choose (int itemId)             { presetBox().setSelectedId (itemId, juce::sendNotificationSync); }
    void tick()                          { topBar->timerCallback(); }

    juce::String boxText()               { return presetBox().getText(); }
    // Item id 0 together with empty text means the box shows its placeholder rather than a preset
    // or a command.
    bool boxShowsPresets()               { return presetBox().getSelectedId() == 0 && boxText().isEmpty(); }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor->apvts.getParameter (id); }
    // Parameters hold normalised values, and get and set convert to the plain units the tests use,
    // such as outGain 6.0f.
    float get (const juce::String& id)   { auto& p = parameter (id); return p.convertFrom0to1 (p.getValue()); }
    void set (const juce::String& id, float plainValue)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    // An edit as the response graph makes it: an undo step, then a write without a gesture.
    void dragNode (const juce::String& id, float plainValue)
    {
        beginUndoStep (*processor, "Move Band");
        set (id, plainValue);
    }

    // An edit as the band panel makes it: an undo step around one gesture.
    void turnKnob (const juce::String& id, float plainValue)
    {
        beginUndoStep (*processor, "Band Knob");
        auto& p = parameter (id);
        p.beginChangeGesture();
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
        p.endChangeGesture();
    }

    juce::File userPresetFolder() const  { return getUserPresetFolder(); }

    // Creates the parent folders first, so names like ../x.json or sub/x.json land beside or
    // beneath the user folder.
    juce::File writeUserPreset (const juce::String& fileName, const juce::String& text)
    {
        auto file = userPresetFolder().getChildFile (fileName);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // A minimal preset with outGain 1.5 and band 3 switched on at the given gain. The tests read
    // that gain back to tell which preset loaded.
    static juce::String presetJson (const juce::String& name, float band3Gain)
    {
        return "{\"name\":\"" + name + "\",\"global\":{\"inGain\":0,\"outGain\":1.5},\"bands\":[{\"i\":3,\"on\":1,\"type\":0,"
               "\"freq\":250.0,\"gain\":" + juce::String (band3Gain) + ",\"q\":0.8,\"slope\":1}]}";
    }

    int itemIdWithText (const juce::String& text)
    {
        auto& box = presetBox();
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == text)
                return box.getItemId (i);
        // 0 means no item carries that text.
        return 0;
    }

    // Runs the message loop until the condition holds, for at most a minute.
    static bool runUntil (const std::function<bool()>& condition)
    {
        // The deadline is 60000 ms ahead. The condition is checked before each 5 ms slice of the
        // message loop, so a condition that already holds returns at once.
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;
            runMessageLoop (5);
        }
        return true;
    }
};
