/*
 * Drives a TopBar built by the TopBarTest rig against a live processor. It checks that the
 * children sit on computeTopBarLayout's rectangles, that the bar paints, and that the status label
 * follows processor fields on each tick. It also checks that the mode, A/B, copy, undo, check and
 * bypass controls change state as asked. Paths that act at once go through press, set and choose.
 * Clicks whose effect arrives later use triggerClick or run the message loop through runUntil.
 */
#include "TopBarRig.h"

#include "editor/topbar/PresetMenu.h"
#include "editor/topbar/TopBarLayout.h"

class TopBarControlTest : public TopBarTest
{
protected:
    // Reads the toggle states of the three mode buttons, so a whole mode can be compared in one
    // step against lit().
    std::array<bool, 3> litModeButtons()
    {
        return { button ("mode0").getToggleState(), button ("mode1").getToggleState(), button ("mode2").getToggleState() };
    }

    // lit(1) gives {false, true, false}, so one button is lit for a mode in 0..2 and any other
    // mode gives all false.
    static std::array<bool, 3> lit (int mode) { return { mode == 0, mode == 1, mode == 2 }; }
};

TEST_F (TopBarControlTest, ChildrenTakeTheLayoutsRectangles)
{
    const auto layout = computeTopBarLayout (1200, 56);

    EXPECT_EQ (presetBox().getBounds(), layout.presetBox);
    EXPECT_EQ (button ("save").getBounds(), layout.save);
    EXPECT_EQ (button ("mode2").getBounds(), layout.modeButtons[2]);
    EXPECT_EQ (child<juce::Label> ("status").getBounds(), layout.status);
    // The processing-mode combo box must exist as a child, since child() throws otherwise, but it
    // stays hidden.
    EXPECT_FALSE (child<juce::ComboBox> ("procMode").isVisible());
    EXPECT_EQ (button ("copy").getButtonText(), juce::String (juce::CharPointer_UTF8 ("A\xe2\x86\x92" "B")));
    EXPECT_EQ (child<juce::Label> ("title").getText(), "EQ");
}

TEST_F (TopBarControlTest, PaintsTheAmberBaseLineAndTheLogo)
{
    const auto image = topBar->createComponentSnapshot (topBar->getLocalBounds());

    // Row 55 is the bottom row of the 56-px bar. Alpha is forced to 1 so that only the colour is
    // compared.
    EXPECT_EQ (image.getPixelAt (1100, 55).withAlpha (1.0f), juce::Colour (0xffffc857));

    // The logo's silhouette is drawn in cream to amber over the dark background.
    int brightPixels = 0;
    // The scanned region is 130 by 24, which is 3120 pixels, so the check asks for a little over
    // 3% of it to be bright.
    for (int x = 10; x < 140; ++x)
        for (int y = 16; y < 40; ++y)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                ++brightPixels;
    EXPECT_GT (brightPixels, 100);
}

TEST_F (TopBarControlTest, StatusLineFollowsTheProcessor)
{
    processor->processingMode = 2;
    processor->oversamplingFactor = 2;
    processor->latencySamples = 2097;
    processor->currentSampleRate = 48000.0;
    // tick() runs the timer callback directly, so the label updates without waiting for the timer.
    // 2097 samples at 48000 Hz is 43.7 ms.
    tick();

    auto& status = child<juce::Label> ("status");
    EXPECT_EQ (status.getText(), "LIN 43.7 ms  2x");
    EXPECT_EQ (status.findColour (juce::Label::textColourId), juce::Colour (0xffff6b35));

    processor->processingMode = 0;
    processor->oversamplingFactor = 1;
    tick();
    // With mode 0 and factor 1 the text loses both the latency figure and the factor suffix, and
    // the colour falls back from the warning one to the plain one.
    EXPECT_EQ (status.getText(), "0 ms");
    EXPECT_EQ (status.findColour (juce::Label::textColourId), juce::Colour (0xff9a8d72));
}

TEST_F (TopBarControlTest, ModeButtonsLightWhateverChangesTheProcessingMode)
{
    EXPECT_EQ (litModeButtons(), lit (0));

    set ("procMode", 2.0f); // host automation
    EXPECT_EQ (litModeButtons(), lit (2));

    choose (1); // presets leave the mode alone
    EXPECT_EQ (get ("procMode"), 2.0f);
    EXPECT_EQ (litModeButtons(), lit (2));

    press ("ab"); // slot B still holds the opening state
    EXPECT_EQ (litModeButtons(), lit (0));
    press ("ab");
    EXPECT_EQ (litModeButtons(), lit (2));

    // Reset, unlike a factory preset, does set the mode, to 0, and the buttons follow at once.
    choose (resetPresetItemId);
    EXPECT_EQ (get ("procMode"), 0.0f);
    EXPECT_EQ (litModeButtons(), lit (0));
}

TEST_F (TopBarControlTest, ModeButtonIsOneUndoStepOfItsOwn)
{
    dragNode ("outGain", 2.0f); // not yet in the tree when the button is clicked

    press ("mode1");
    // The mode button's write lands later, so the test runs the message loop until the parameter
    // moves.
    ASSERT_TRUE (runUntil ([this] { return get ("procMode") == 1.0f; }));
    EXPECT_EQ (litModeButtons(), lit (1));

    press ("mode1"); // the lit button changes nothing
    // 20 ms of message loop gives any late write time to land before the check that nothing
    // changed.
    runMessageLoop (20);
    EXPECT_EQ (get ("procMode"), 1.0f);
    EXPECT_EQ (litModeButtons(), lit (1));

    // The first undo takes back only the mode change while outGain keeps the drag's 2, so the
    // click opened its own step after the drag's.
    press ("undo");
    EXPECT_EQ (get ("procMode"), 0.0f);
    EXPECT_EQ (get ("outGain"), 2.0f);
    EXPECT_EQ (litModeButtons(), lit (0));

    // The second undo reaches the drag's own step.
    press ("undo");
    EXPECT_EQ (get ("outGain"), 0.0f);
}

TEST_F (TopBarControlTest, ABSwitchesBetweenTwoFullStates)
{
    const auto gainAtOpen = get ("outGain");
    set ("outGain", 6.0f);

    press ("ab");
    EXPECT_EQ (button ("ab").getButtonText(), "B");
    EXPECT_TRUE (topBar->isShowingSlotB());
    // Slot B was filled when the top bar was built, before outGain became 6.
    EXPECT_EQ (get ("outGain"), gainAtOpen);

    press ("ab");
    EXPECT_EQ (button ("ab").getButtonText(), "A");
    EXPECT_EQ (get ("outGain"), 6.0f);
}

TEST_F (TopBarControlTest, CopyFillsTheOtherSlotFromTheLiveState)
{
    set ("outGain", 6.0f);
    press ("copy");
    press ("ab");
    EXPECT_EQ (button ("ab").getButtonText(), "B");
    EXPECT_EQ (get ("outGain"), 6.0f);

    // With B active the copy goes into A.
    set ("outGain", -4.0f);
    press ("copy");
    set ("outGain", 1.0f);
    press ("ab");
    EXPECT_EQ (button ("ab").getButtonText(), "A");
    EXPECT_EQ (get ("outGain"), -4.0f);
    press ("ab");
    EXPECT_EQ (get ("outGain"), 1.0f);
}

TEST_F (TopBarControlTest, SwitchingClearsTheUndoHistory)
{
    turnKnob ("outGain", 5.0f);
    press ("ab");
    press ("ab");
    // Two switches return to slot A with outGain still at 5, but the knob's undo step is gone, so
    // undo leaves 5.
    ASSERT_EQ (get ("outGain"), 5.0f);

    press ("undo");
    EXPECT_EQ (get ("outGain"), 5.0f);
}

TEST_F (TopBarControlTest, FactoryPresetUndoesAndRedoesInOneStep)
{
    const auto band0On = get (bandParamID (0, "on"));
    choose (2);
    // The whole state as XML, so a full restore is compared rather than one parameter.
    const auto presetState = processor->apvts.copyState().toXmlString();

    press ("undo");
    EXPECT_EQ (get (bandParamID (0, "on")), band0On);
    EXPECT_NE (processor->apvts.copyState().toXmlString(), presetState);

    // Redo brings back the preset state exactly, so choosing a preset was a single undo step.
    press ("redo");
    EXPECT_EQ (processor->apvts.copyState().toXmlString(), presetState);
}

TEST_F (TopBarControlTest, CheckTogglesAndReportsEachState)
{
    std::vector<bool> reported;
    topBar->onCheckToggled = [&reported] (bool on) { reported.push_back (on); };

    for (size_t clicks = 1; clicks <= 2; ++clicks)
    {
        button ("check").triggerClick();
        // onCheckToggled fires only after triggerClick returns, so each click waits for its report
        // before the next one.
        ASSERT_TRUE (runUntil ([&] { return reported.size() == clicks; }));
    }

    EXPECT_EQ (reported, (std::vector<bool> { true, false }));
    EXPECT_FALSE (button ("check").getToggleState());
}

TEST_F (TopBarControlTest, BypassButtonAndParameterMoveTogether)
{
    auto& bypass = button ("bypass");
    EXPECT_FALSE (bypass.getToggleState());

    set ("bypass", 1.0f);
    // A parameter write shows on the button synchronously, while the click below reaches the
    // parameter only after the message loop runs.
    EXPECT_TRUE (bypass.getToggleState());

    bypass.triggerClick();
    ASSERT_TRUE (runUntil ([this] { return get ("bypass") == 0.0f; }));
    EXPECT_FALSE (bypass.getToggleState());
}
