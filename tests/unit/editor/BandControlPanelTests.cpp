/*
 * Drives the band control panel against a real processor the way a user and a host would: knobs
 * are dragged through their own mouse handlers, buttons are clicked and boxes set, while direct
 * parameter writes stand for automation or undo. HostLog listens on the processor and records
 * gesture begins, value changes and gesture ends by parameter index, so each test can check
 * exactly what a host would see. timerCallback is called by hand to bring the controls up to date
 * with the parameters, and waitFor runs the message loop for writes that land only once it runs.
 * Each test gets a fresh processor and a 1200 × 190 panel.
 */
#include "editor/panels/BandControlPanel.h"
#include "editor/panels/BandPanelLayout.h"
#include "editor/graph/BandColours.h"
#include "editor/look/BrelkLookAndFeel.h"
#include "editor/look/LabelText.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
    // Records what the host would see of the parameters: gesture starts and ends and
    // value changes, by parameter index.
    struct HostLog : juce::AudioProcessorListener
    {
        struct Event
        {
            char kind;   // 'b'egin, 'c'hange, 'e'nd
            int index;
        };
        std::vector<Event> events;

        // Only per-parameter events are recorded; general processor changes are ignored.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.push_back ({ 'c', index }); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ 'b', index }); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ 'e', index }); }

        int count (char kind) const
        {
            return (int) std::count_if (events.begin(), events.end(), [kind] (const Event& e) { return e.kind == kind; });
        }
    };

    // A left-button drag on a knob, through the knob's own mouse handling.
    struct KnobDrag
    {
        // The mouse goes down at the knob's centre as soon as a KnobDrag is made, so the drag
        // lasts until release is called or the panel is destroyed.
        explicit KnobDrag (juce::Slider& s) : knob (s)
        {
            knob.mouseDown (event (start, false));
        }

        // Moves the mouse `pixels` up from where the drag started.
        void moveTo (float pixels) { knob.mouseDrag (event (start.translated (0.0f, -pixels), true)); }
        void release() { knob.mouseUp (event (start, true)); }

        // Each event carries the drag's start point and the press time, so the slider treats every
        // move as part of one drag from the same mouse-down.
        juce::MouseEvent event (juce::Point<float> at, bool dragged) const
        {
            return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob,
                     juce::Time::getCurrentTime(), start, downTime, 1, dragged };
        }

        juce::Slider& knob;
        // This depends on the member order: knob is declared first, so it is bound before start
        // reads its bounds.
        juce::Point<float> start = knob.getLocalBounds().getCentre().toFloat();
        juce::Time downTime = juce::Time::getCurrentTime();
    };

    class BandControlPanelTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            panel->setSize (1200, 190);
            // The panel is built before SetUp runs, so anything it does during construction is
            // never logged.
            processor->addListener (&log);
        }

        // Runs before the members are destroyed, so a gesture ended by the panel's destruction in
        // teardown is not logged.
        void TearDown() override { processor->removeListener (&log); }

        template <typename Type>
        Type& child (const juce::String& id) const
        {
            // A missing control throws, so the test fails with the missing ID in the message
            // rather than dereferencing null.
            auto* found = dynamic_cast<Type*> (panel->findChildWithID (id));
            if (found == nullptr)
                throw std::runtime_error (("no control " + id).toStdString());
            return *found;
        }

        juce::Slider& knob (const juce::String& id) const { return child<juce::Slider> (id); }
        juce::Button& button (const juce::String& id) const { return child<juce::Button> (id); }
        juce::ComboBox& box (const juce::String& id) const { return child<juce::ComboBox> (id); }

        void set (const juce::String& id, float plainValue)
        {
            auto* parameter = processor->apvts.getParameter (id);
            // This notifies listeners, so each write shows up in the log as a change event; tests
            // that check the panel's own writes clear the log afterwards.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        }

        float raw (const juce::String& id) const { return processor->apvts.getRawParameterValue (id)->load(); }
        int indexOf (const juce::String& id) const { return processor->apvts.getParameter (id)->getParameterIndex(); }

        // Runs the message loop until `done` holds, for at most a minute.
        static bool waitFor (const std::function<bool()>& done)
        {
            // The loop runs in 5 ms slices, and done() is checked once more at the end, so a
            // condition that turns true during the last slice still counts.
            const auto deadline = juce::Time::getMillisecondCounter() + 60000;
            while (! done() && juce::Time::getMillisecondCounter() < deadline)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            return done();
        }

        // An UNDO as the user makes it: parameter values reach the undo history when flushed.
        void undo()
        {
            // copyState performs the flush, so it must come before the undo.
            processor->apvts.copyState();
            processor->undoManager.undo();
        }

        // Declared before the panel, so the processor is built first and destroyed last; the panel
        // keeps a reference to it.
        std::unique_ptr<BrelkEQAudioProcessor> processor = std::make_unique<BrelkEQAudioProcessor>();
        std::unique_ptr<BandControlPanel> panel = std::make_unique<BandControlPanel> (*processor);
        HostLog log;
    };
}

TEST_F (BandControlPanelTest, SelectBandLimitsTheIndexAndShowsTheBandAtOnce)
{
    struct Case { int asked, shown; const char* label; };
    // -3 clamps to 0 and 40 to 23, the last of 24 bands; labels count from 1.
    for (const auto& c : { Case { -3, 0, "BAND 1" }, Case { 40, 23, "BAND 24" }, Case { 7, 7, "BAND 8" } })
    {
        // Setting the gain before the selection lets the knob's 4.5 prove that selectBand
        // refreshes the controls with no timer tick.
        set (bandParamID (c.shown, "gain"), 4.5f);
        panel->selectBand (c.asked);

        const auto colour = getBandColour (c.shown);
        auto& label = child<juce::Label> ("bandLabel");
        EXPECT_EQ (panel->selectedBand, c.shown);
        EXPECT_EQ (label.getText(), c.label);
        EXPECT_EQ (label.findColour (juce::Label::textColourId), colour);
        EXPECT_DOUBLE_EQ (knob ("gainKnob").getValue(), 4.5);
        EXPECT_EQ ((int) knob ("gainKnob").getProperties()["bandColour"], (int) colour.getARGB());
        EXPECT_EQ ((int) knob ("releaseKnob").getProperties()["bandColour"], (int) colour.getARGB());
    }

    // Controls not tied to a band keep the same colour after all three selections.
    EXPECT_EQ ((int) knob ("inputTrimKnob").getProperties()["bandColour"], (int) 0xffffc857);
    EXPECT_TRUE ((bool) knob ("frequencyKnob").getProperties()["ledRing"]);
    EXPECT_FALSE (knob ("gainKnob").getProperties().contains ("ledRing"));
}

TEST_F (BandControlPanelTest, WhileAKnobIsDraggedNoKnobFollowsButBoxesAndButtonsDo)
{
    KnobDrag drag (knob ("gainKnob"));
    drag.moveTo (10.0f);

    set ("b0_freq", 5000.0f);
    set ("inGain", 6.0f);
    set ("b0_slope", 3.0f);
    set ("b0_solo", 1.0f);
    panel->timerCallback();

    // While any knob is held, no knob follows its parameter, not even one other than the dragged
    // knob, but the slope box and the solo button do.
    EXPECT_NEAR (knob ("frequencyKnob").getValue(), defaultBandFrequency (0), 0.01);
    EXPECT_EQ (knob ("inputTrimKnob").getValue(), 0.0);
    EXPECT_EQ (box ("slopeBox").getSelectedItemIndex(), 3);
    EXPECT_TRUE (button ("soloButton").getToggleState());

    drag.release();
    panel->timerCallback();
    // After release, a single tick brings the knobs to the stored values.
    EXPECT_NEAR (knob ("frequencyKnob").getValue(), 5000.0, 0.01);
    EXPECT_NEAR (knob ("inputTrimKnob").getValue(), 6.0, 1e-6);
}

TEST_F (BandControlPanelTest, NotchButtonOnABellSelectsNotchEvenWithATimerTickInBetween)
{
    for (bool tickInBetween : { false, true })
    {
        set ("b1_type", 0.0f);
        panel->selectBand (1);

        auto& notch = button ("typeButton5");
        // Calling onClick directly runs the handler without the toggle change that triggerClick
        // would make; the box shows the notch at once, before the parameter has been written.
        notch.onClick();
        EXPECT_EQ (box ("typeBox").getSelectedItemIndex(), 5) << tickInBetween;

        // The tick comes before the write has landed and must not put the bell back.
        if (tickInBetween)
            panel->timerCallback();

        EXPECT_TRUE (waitFor ([this] { return raw ("b1_type") == 5.0f; })) << tickInBetween;
        panel->timerCallback();
        // Exactly one of the eight type buttons is lit: the notch.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (button ("typeButton" + juce::String (i)).getToggleState(), i == 5) << i;
    }

    // The type already selected: nothing to write.
    log.events.clear();
    button ("typeButton5").onClick();
    // No begin, change or end event at all.
    EXPECT_TRUE (log.events.empty());
}

TEST_F (BandControlPanelTest, BandOffIsLitWhileTheBandIsOnAndClickingItSwitchesTheBandOff)
{
    auto& bandOff = button ("bandOffButton");
    ASSERT_EQ (raw ("b0_on"), 1.0f);
    // The button is lit while b0_on is 1, the reverse of a plain toggle.
    EXPECT_TRUE (bandOff.getToggleState());

    bandOff.triggerClick();
    ASSERT_TRUE (waitFor ([this] { return raw ("b0_on") == 0.0f; }));
    EXPECT_FALSE (bandOff.getToggleState());

    const int on = indexOf ("b0_on");
    // One click is one whole gesture: begin, one change and end, all on b0_on.
    ASSERT_EQ (log.events.size(), 3u);
    EXPECT_EQ (log.events[0].kind, 'b');
    EXPECT_EQ (log.events[1].kind, 'c');
    EXPECT_EQ (log.events[2].kind, 'e');
    for (const auto& e : log.events)
        EXPECT_EQ (e.index, on);
}

TEST_F (BandControlPanelTest, DynamicShowsAndHidesTheDynamicsKnobsAndLeavesTheRestInPlace)
{
    const char* const dynamicsIds[] = { "thresholdKnob", "ratioKnob", "attackKnob", "releaseKnob",
                                        "thresholdCaption", "ratioCaption", "attackCaption", "releaseCaption" };
    const auto dynamicsShown = [&] (bool shown)
    {
        for (auto* id : dynamicsIds)
            EXPECT_EQ (panel->findChildWithID (id)->isVisible(), shown) << id;
    };

    // The layout at the panel's own size is the reference; the listed controls must stay there
    // whether or not the dynamics controls are shown.
    const auto layout = computeBandPanelLayout (1200, 190);
    const std::pair<const char*, juce::Rectangle<int>> placed[] = {
        { "frequencyKnob", layout.frequencyKnob }, { "typeButton7", layout.typeButtons[7] },
        { "dynamicButton", layout.dynamicButton }, { "thresholdKnob", layout.thresholdKnob },
        { "analyserSpeedKnob", layout.analyserSpeedKnob }, { "freezeButton", layout.freezeButton },
        { "tiltBox", layout.tiltBox }, { "inputTrimKnob", layout.inputTrimKnob },
        { "outputTrimKnob", layout.outputTrimKnob }, { "matchButton", layout.matchButton },
    };
    const auto allInPlace = [&]
    {
        for (const auto& [id, bounds] : placed)
            EXPECT_EQ (panel->findChildWithID (id)->getBounds(), bounds) << id;
    };

    dynamicsShown (false);
    allInPlace();

    button ("dynamicButton").triggerClick();
    ASSERT_TRUE (waitFor ([this] { return raw ("b0_dyn") == 1.0f; }));
    dynamicsShown (true);
    allInPlace();

    // A change made from outside the panel shows after the next tick.
    set ("b0_dyn", 0.0f);
    panel->timerCallback();
    dynamicsShown (false);

    set ("b0_dyn", 1.0f);
    panel->timerCallback();
    dynamicsShown (true);
}

TEST_F (BandControlPanelTest, InputTrimShowsItsOwnStepAndWritesNothingBack)
{
    set ("inGain", 0.05f);
    const float stored = raw ("inGain");
    log.events.clear();
    panel->timerCallback();
    panel->timerCallback();

    auto& trim = knob ("inputTrimKnob");
    // The knob shows the stored 0.05 rounded to its own step, 0.1, and shows it as "0.10 dB".
    EXPECT_NEAR (trim.getValue(), 0.1, 1e-9);
    EXPECT_EQ (trim.getTextFromValue (trim.getValue()), "0.10 dB");
    EXPECT_EQ (raw ("inGain"), stored);
    // Two ticks with the rounded display write nothing back: the stored value is unchanged and the
    // log is empty.
    EXPECT_TRUE (log.events.empty());
}

TEST_F (BandControlPanelTest, ARawValueOfOneHalfShowsAToggleOff)
{
    for (const auto& [id, buttonId] : { std::pair { "b0_solo", "soloButton" }, std::pair { "autoGain", "matchButton" },
                                        std::pair { "b0_dyn", "dynamicButton" } })
    {
        set (id, 1.0f);
        panel->timerCallback();
        ASSERT_TRUE (button (buttonId).getToggleState()) << id;

        // Storing into the raw value skips the listeners and the host, so only the tick can show
        // the change; only values above one half count as on.
        processor->apvts.getRawParameterValue (id)->store (0.5f);
        panel->timerCallback();
        EXPECT_FALSE (button (buttonId).getToggleState()) << id;
    }
}

TEST_F (BandControlPanelTest, FreezeFreezesBothAnalysersAndTheSecondClickFreesThem)
{
    processor->preAnalyser.frozen = true;
    processor->postAnalyser.frozen = true;
    // The analysers are frozen before the panel is rebuilt, yet the button starts unlit, and the
    // first click freezes both.
    panel = std::make_unique<BandControlPanel> (*processor);
    panel->setSize (1200, 190);

    auto& freeze = button ("freezeButton");
    EXPECT_FALSE (freeze.getToggleState());

    for (bool expected : { true, false })
    {
        freeze.triggerClick();
        ASSERT_TRUE (waitFor ([&] { return freeze.getToggleState() == expected; }));
        EXPECT_EQ (processor->preAnalyser.frozen.load(), expected);
        EXPECT_EQ (processor->postAnalyser.frozen.load(), expected);
    }
    // Freeze is not a parameter, so the host sees nothing.
    EXPECT_TRUE (log.events.empty());
}

TEST_F (BandControlPanelTest, TiltBoxShowsAndWritesTheAnalyserTilt)
{
    set ("anaTilt", 2.0f);
    panel->timerCallback();
    EXPECT_EQ (box ("tiltBox").getText(), "Tilt 4.5");

    // Item id 2 writes 1, so the parameter holds the item's index, which is the id minus one.
    box ("tiltBox").setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (raw ("anaTilt"), 1.0f);
}

TEST_F (BandControlPanelTest, AKnobDragIsOneGestureOnOneParameterEvenWhenTheGraphSelectsAnotherBand)
{
    panel->selectBand (2);
    const int frequency2 = indexOf ("b2_freq");

    KnobDrag drag (knob ("frequencyKnob"));
    drag.moveTo (20.0f);
    // Choosing another band during the drag must not move the gesture to that band's frequency.
    panel->selectBand (7);
    drag.moveTo (40.0f);
    drag.moveTo (60.0f);
    drag.release();

    ASSERT_GE (log.events.size(), 4u);
    EXPECT_EQ (log.count ('b'), 1);
    EXPECT_EQ (log.count ('e'), 1);
    EXPECT_GE (log.count ('c'), 2);
    EXPECT_EQ (log.events.front().kind, 'b');
    EXPECT_EQ (log.events.back().kind, 'e');
    for (const auto& e : log.events)
        EXPECT_EQ (e.index, frequency2) << e.kind;

    EXPECT_GT (raw ("b2_freq"), defaultBandFrequency (2) * 1.5f);
    EXPECT_FLOAT_EQ (raw ("b7_freq"), defaultBandFrequency (7));

    // Once the drag ends, a tick shows band 7's own frequency.
    panel->timerCallback();
    EXPECT_NEAR (knob ("frequencyKnob").getValue(), defaultBandFrequency (7), 0.01);

    // One undo takes back the whole drag, back to the default.
    undo();
    EXPECT_NEAR (raw ("b2_freq"), defaultBandFrequency (2), 0.01);
}

TEST_F (BandControlPanelTest, ClosingThePanelMidDragEndsTheGesture)
{
    KnobDrag drag (knob ("qKnob"));
    drag.moveTo (20.0f);
    panel.reset();

    EXPECT_EQ (log.count ('b'), 1);
    EXPECT_EQ (log.count ('e'), 1);
    EXPECT_EQ (log.events.back().kind, 'e');
}

TEST_F (BandControlPanelTest, OneUndoRevertsOneAction)
{
    KnobDrag drag (knob ("gainKnob"));
    drag.moveTo (15.0f);
    drag.moveTo (30.0f);
    drag.release();
    const float draggedGain = raw ("b0_gain");
    ASSERT_GT (draggedGain, 1.0f);

    box ("slopeBox").setSelectedItemIndex (4, juce::sendNotificationSync);
    // A value set outside any drag is its own undo step.
    knob ("qKnob").setValue (2.0, juce::sendNotificationSync);   // a typed value, outside any drag
    ASSERT_EQ (raw ("b0_slope"), 4.0f);
    ASSERT_NEAR (raw ("b0_q"), 2.0f, 1e-4);

    // Undos run last action first: q back to 0.707, then the slope back to 1, then the drag back
    // to 0 dB gain.
    undo();
    EXPECT_NEAR (raw ("b0_q"), 0.707f, 1e-4);
    EXPECT_EQ (raw ("b0_slope"), 4.0f);

    undo();
    EXPECT_EQ (raw ("b0_slope"), 1.0f);
    EXPECT_FLOAT_EQ (raw ("b0_gain"), draggedGain);

    undo();
    EXPECT_FLOAT_EQ (raw ("b0_gain"), 0.0f);
}

TEST_F (BandControlPanelTest, DynamicsValueTextsAndBoxAppearOnlyWhereTheyBelong)
{
    const auto brightPixels = [this] (juce::Rectangle<int> area)
    {
        // Each call takes a fresh snapshot, so it reflects the state of the controls at that
        // moment.
        const auto image = panel->createComponentSnapshot (panel->getLocalBounds());
        int bright = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                bright += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
        return bright;
    };
    const auto reddish = [this] (int x, int y)
    {
        const auto pixel = panel->createComponentSnapshot (panel->getLocalBounds()).getPixelAt (x, y);
        // A pixel counts as reddish when its red exceeds its blue by more than 15.
        return (int) pixel.getRed() - (int) pixel.getBlue() > 15;
    };

    const auto thresholdText = bandPanelValueTextArea (computeBandPanelLayout (1200, 190).thresholdKnob);
    EXPECT_EQ (brightPixels (thresholdText), 0);
    // With dynamics off, the threshold value text draws no bright pixels and the point (16, 150)
    // is not reddish.
    EXPECT_FALSE (reddish (16, 150));

    set ("b0_dyn", 1.0f);
    panel->timerCallback();
    EXPECT_GT (brightPixels (thresholdText), 0);
    EXPECT_TRUE (reddish (16, 150));

    panel->setSize (1200, 168);
    // At 168 pixels high, the point (16, 150) is no longer reddish even with dynamics on.
    EXPECT_FALSE (reddish (16, 150));
}

TEST_F (BandControlPanelTest, AChoiceFromAPopupSurvivesATimerTickBeforeItsChangeMessage)
{
    // A popup choice reaches onChange asynchronously; a timer tick in between must not put
    // the old value back into the box, or the choice is lost.
    struct Case { const char* box; const char* parameter; int index; };
    const Case cases[] = { { "slopeBox", "b0_slope", 3 }, { "channelBox", "b0_chan", 2 },
                           { "typeBox", "b0_type", 4 }, { "tiltBox", "anaTilt", 1 } };

    panel->selectBand (0);
    panel->timerCallback();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.box);
        // The asynchronous notification delays onChange until the message loop runs, so the tick
        // right after it comes first.
        box (c.box).setSelectedItemIndex (c.index, juce::sendNotificationAsync);
        panel->timerCallback();
        EXPECT_EQ (box (c.box).getSelectedItemIndex(), c.index);

        // waitFor lets the pending change message run, and the next tick must then keep the
        // choice.
        EXPECT_TRUE (waitFor ([&] { return raw (c.parameter) == (float) c.index; }));
        panel->timerCallback();
        EXPECT_EQ (box (c.box).getSelectedItemIndex(), c.index);
    }

    // A value from elsewhere (automation, undo) still reaches the box.
    set ("b0_slope", 1.0f);
    panel->timerCallback();
    EXPECT_EQ (box ("slopeBox").getSelectedItemIndex(), 1);
}

TEST_F (BandControlPanelTest, EveryCaptionFitsOnOneLineUncut)
{
    // The panel is scaled as a whole, so what fits at its design size fits at every size.
    BrelkLookAndFeel look;

    // Only direct children are checked, and of them only labels.
    for (auto* child : panel->getChildren())
        if (auto* caption = dynamic_cast<juce::Label*> (child))
        {
            const auto area = look.getLabelBorderSize (*caption).subtractedFrom (caption->getLocalBounds());
            const auto lines = layOutLabelText (look.getLabelFont (*caption), caption->getText(), (float) area.getWidth(), (float) area.getHeight());
            // A wrapped caption joins as text with a "|" in it and a cut one as shorter text, so
            // only one whole line equals the caption.
            EXPECT_EQ (lines.joinIntoString ("|"), caption->getText()) << caption->getComponentID();
        }
}
