/*
 * Drives a MeterPanel on a processor with no audio running. The tests write meter values straight
 * into the processor's atomics and call timerCallback by hand. They check the child bounds, which
 * clicks restart the measurement, how automated choices light the mode and polarity buttons, one
 * undo step per click, the amount knob's percent text, and the painted pixels of the over light
 * and the phase-drop indicator. The fixture uses the 176 × 454 design size, so the expected
 * rectangles match MeterPanelLayoutTests.
 */
#include <gtest/gtest.h>

#include "editor/panels/MeterPanel.h"
#include "editor/panels/MeterPanelLayout.h"
#include "PanelTestHelpers.h"

namespace
{
    // amber marks a chosen mode or OFF, orange marks a chosen polarity flip and the over and drop
    // lights, and mutedText marks an unlit button.
    const juce::Colour amber (0xffffc857), orange (0xffff6b35), mutedText (0xff9a8d72);

    // Counts every change of one parameter.
    struct ChangeCounter : juce::AudioProcessorParameter::Listener
    {
        // Registers in the constructor and unregisters in the destructor, so a counter must not
        // outlive its parameter.
        explicit ChangeCounter (juce::RangedAudioParameter& p) : parameter (p) { parameter.addListener (this); }
        ~ChangeCounter() override { parameter.removeListener (this); }
        // Every value change counts, whether it comes from automation, the panel or a host.
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}

        juce::RangedAudioParameter& parameter;
        int changes = 0;
    };

    struct MeterPanelFixture : ::testing::Test
    {
        MeterPanelFixture() { panel.setSize (176, 454); }

        // getParameter's result is dereferenced unchecked, so the id must exist.
        juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.apvts.getParameter (id); }

        void setChoice (const juce::String& id, int index)
        {
            auto& p = parameter (id);
            // Choice values are indices. convertTo0to1 turns one into the normalised value that
            // setValueNotifyingHost takes, as host automation would send it.
            p.setValueNotifyingHost (p.convertTo0to1 ((float) index));
        }

        // For a choice parameter, the raw value is its index stored as a float.
        int choice (const juce::String& id) { return (int) processor.apvts.getRawParameterValue (id)->load(); }

        // Meter outputs as the audio thread would publish them.
        void publish (float integrated, float shortTerm, float truePeak)
        {
            processor.loudnessMeter.integratedLufs.store (integrated);
            processor.loudnessMeter.shortTermLufs.store (shortTerm);
            // Written directly, without any audio processing. The panel reads these values at its
            // next timerCallback.
            processor.truePeakMeter.heldPeakDb.store (truePeak);
        }

        juce::TextButton& button (const juce::String& text)
        {
            auto* b = findButton (panel, text);
            EXPECT_NE (b, nullptr) << text;
            return *b;
        }

        // Declared before the panel, which is built from it.
        BrelkEQAudioProcessor processor;
        MeterPanel panel { processor };
    };
}

TEST_F (MeterPanelFixture, ChildrenSitAtTheirDesignRectangles)
{
    using R = juce::Rectangle<int>;
    const std::pair<const char*, R> buttons[] = {
        { "PHASE FIX", R (18, 344, 140, 20) }, { "SAFE", R (18, 417, 44, 20) },  { "BAL", R (66, 417, 44, 20) },
        { "STR", R (114, 417, 44, 20) },       { "OFF", R (44, 264, 38, 22) },   { "INV L", R (86, 264, 38, 22) },
        { "INV R", R (128, 264, 38, 22) },
    };

    for (const auto& [text, bounds] : buttons)
        EXPECT_EQ (button (text).getBounds(), bounds) << text;

    auto* slider = findChild<juce::Slider> (panel);
    ASSERT_NE (slider, nullptr);
    EXPECT_EQ (slider->getBounds(), R (58, 366, 60, 49));
    // The phase-fix area is the bottom section with 8 px side margins: x 8 to 168 and y 322 to
    // 446.
    EXPECT_EQ (panel.getPhaseFixArea(), R (8, 322, 160, 124));
    EXPECT_TRUE (panel.isOpaque());
}

TEST_F (MeterPanelFixture, ClickOnTheReadoutsRestartsTheMeasurement)
{
    const auto sections = computeMeterSections (176.0f, 454.0f);
    // Both points come from the float sections, so they follow any change in the split. The first
    // is 25 px below the correlation section's top, on its bar. The second is 16 px above that
    // top, on the true-peak value.
    const auto correlationTrackY = juce::roundToInt (sections.correlationTop() + 2.0f + 15.0f + 8.0f);
    const auto truePeakValueY = juce::roundToInt (sections.correlationTop() - 4.0f - 12.0f);

    // (8, 8) and (167, 233) are the restart area's first and last pixels. x 168, x 7 and y 234
    // each lie just outside it.
    const std::pair<juce::Point<int>, bool> clicks[] = {
        { { 88, 60 }, true },                   // LUFS readout
        { { 88, truePeakValueY }, true },       // the TRUE PK value
        { { 8, 8 }, true },
        { { 167, 233 }, true },
        { { 168, 100 }, false },
        { { 7, 100 }, false },
        { { 88, 234 }, false },
        { { 88, correlationTrackY }, false },   // the correlation bar
        { { 88, 400 }, false },                 // phase-fix section
    };

    for (const auto& [point, restarts] : clicks)
    {
        // Before each click the meters are set loud and 40 ticks let the display climb above -15.
        // A restart then shows as a drop to -60.
        publish (-14.0f, -12.0f, -2.0f);
        for (int i = 0; i < 40; ++i)
            panel.timerCallback();
        ASSERT_GT (panel.getDisplay().integratedLufs, -15.0f);

        pressMouseAt (panel, point);

        const auto& d = panel.getDisplay();
        SCOPED_TRACE (point.toString());
        // A restart sets every smoothed level and both holds to the -60 display floor. A click
        // anywhere else leaves them all above it.
        EXPECT_EQ (d.integratedLufs == -60.0f, restarts);
        EXPECT_EQ (d.shortTermLufs == -60.0f, restarts);
        EXPECT_EQ (d.truePeakDb == -60.0f, restarts);
        EXPECT_EQ (d.integratedHold == -60.0f, restarts);
        EXPECT_EQ (d.truePeakHold == -60.0f, restarts);

        // The meters publish silence at once; their state is cleared by the audio thread.
        EXPECT_EQ (processor.loudnessMeter.integratedLufs.load() == -120.0f, restarts);
        EXPECT_EQ (processor.truePeakMeter.heldPeakDb.load() == -120.0f, restarts);
    }
}

TEST_F (MeterPanelFixture, AutomatedChoicesLightTheirButtonsWithinOneTickAndWriteNothingBack)
{
    // Set the way a host would, before the counters exist, so only later changes are counted.
    setChoice ("pfMode", 2);
    setChoice ("polFlip", 1);

    ChangeCounter modeChanges (parameter ("pfMode")), polarityChanges (parameter ("polFlip"));
    // A single tick must be enough for the buttons to show the new choices.
    panel.timerCallback();

    const std::tuple<const char*, bool, juce::Colour> expected[] = {
        { "SAFE", false, mutedText }, { "BAL", false, mutedText }, { "STR", true, amber },
        { "OFF", false, mutedText },  { "INV L", true, orange },   { "INV R", false, mutedText },
    };
    for (const auto& [text, on, colour] : expected)
    {
        EXPECT_EQ (button (text).getToggleState(), on) << text;
        EXPECT_EQ (button (text).findColour (juce::TextButton::textColourOffId), colour) << text;
    }

    // Further ticks must not write the shown state back into the parameters. Otherwise automation
    // would record changes nobody made.
    for (int i = 0; i < 5; ++i)
        panel.timerCallback();
    EXPECT_EQ (modeChanges.changes, 0);
    EXPECT_EQ (polarityChanges.changes, 0);
    EXPECT_EQ (choice ("pfMode"), 2);

    // Going back to 0 lights OFF, in amber, where INV L had been orange.
    setChoice ("polFlip", 0);
    panel.timerCallback();
    EXPECT_TRUE (button ("OFF").getToggleState());
    EXPECT_EQ (button ("OFF").findColour (juce::TextButton::textColourOffId), amber);
}

TEST_F (MeterPanelFixture, EachButtonClickIsItsOwnUndoStep)
{
    // Starts from an empty history so that the two undo calls below reach exactly the two clicks.
    processor.undoManager.clearUndoHistory();

    button ("SAFE").triggerClick();
    // The click's parameter change arrives through the message loop, so messages are pumped until
    // it shows.
    ASSERT_TRUE (runMessagesUntil ([this] { return choice ("pfMode") == 0; }));
    EXPECT_EQ (choice ("pfMode"), 0);
    EXPECT_TRUE (button ("SAFE").getToggleState());   // lit at once, not at the next tick

    button ("INV L").triggerClick();
    ASSERT_TRUE (runMessagesUntil ([this] { return choice ("polFlip") == 1; }));
    EXPECT_EQ (choice ("polFlip"), 1);

    processor.apvts.copyState();   // what the undo button does before undoing
    // Undo steps back one click at a time: first polFlip returns to 0, then pfMode returns to 1,
    // its value before the SAFE click.
    ASSERT_TRUE (processor.undoManager.undo());
    EXPECT_EQ (choice ("polFlip"), 0);
    EXPECT_EQ (choice ("pfMode"), 0);

    ASSERT_TRUE (processor.undoManager.undo());
    EXPECT_EQ (choice ("pfMode"), 1);
}

TEST_F (MeterPanelFixture, AmountKnobReadsInPercent)
{
    auto* slider = findChild<juce::Slider> (panel);
    ASSERT_NE (slider, nullptr);

    EXPECT_EQ (slider->getTextFromValue (slider->getValue()), "50%");   // the default amount
    // Text typed without a percent sign is read as a percent and written through to phaseFixAmt as
    // 0.25.
    slider->setValue (slider->getValueFromText ("25"), juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("phaseFixAmt")->load(), 0.25f);
    EXPECT_EQ (slider->getTextFromValue (slider->getValue()), "25%");
    EXPECT_DOUBLE_EQ (slider->getValueFromText ("75%"), 0.75);
}

TEST_F (MeterPanelFixture, PaintShowsTheOverLightAndTheDropIndicator)
{
    const auto s = computeMeterSections (176.0f, 454.0f);
    // The over light's centre is 4 px right of the middle of the 148 px span starting at x 10, and
    // 7 px below the true-peak section's top. The drop light is 21% across the 156 px row, centred
    // in a readout row of at most 20 px.
    const auto overLight = juce::Point<float> (10.0f + (160.0f - 12.0f) / 2.0f + 4.0f, s.truePeakTop() + 2.0f + 5.0f).roundToInt();
    const auto dropLight = juce::Point<float> (10.0f + 156.0f * 0.21f, s.eqPhaseTop() + 2.0f + 14.0f + juce::jmin (20.0f, s.eqPhaseHeight - 16.0f) / 2.0f).roundToInt();

    const auto pixel = [this] (juce::Point<int> p) {
        // Renders the whole panel again for each lookup, so the pixel reflects the last tick.
        return panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f).getPixelAt (p.x, p.y);
    };

    publish (-20.0f, -20.0f, -6.0f);
    panel.timerCallback();
    // A -6 dB peak is below 0 dB, so the over light stays dark.
    EXPECT_NE (pixel (overLight), orange);

    // +2 dB is over 0 dB. Ten ticks give the smoothed display time to follow before the pixel is
    // read.
    publish (-20.0f, -20.0f, 2.0f);
    for (int i = 0; i < 10; ++i)
        panel.timerCallback();
    EXPECT_EQ (pixel (overLight), orange);

    // Correlation falls from 0.9 to 0.5 between two ticks, which counts as a drop and lights the
    // indicator.
    processor.postCorrelation.correlation.store (0.9f);
    panel.timerCallback();
    processor.postCorrelation.correlation.store (0.5f);
    panel.timerCallback();
    EXPECT_EQ (pixel (dropLight), orange);
}
