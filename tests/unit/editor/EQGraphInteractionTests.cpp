/*
 * Tests how the EQ graph turns pointer, wheel, key and menu input into band parameter writes on a
 * test processor rig. Each test writes band parameters through the rig and calls nextFrame, the
 * graph's own timer callback, so the graph reads them. It then calls the graph's gesture entry
 * points directly and reads the results back from the processor's parameter tree. Running silent
 * audio through the rig makes the graph follow the engine, so writes show only after the engine's
 * next block. The undo tests copy the state and then call the processor's undo manager.
 */
#include "editor/graph/EQGraphComponent.h"
#include "ProcessorRig.h"

#include <gtest/gtest.h>

namespace
{
    // Double-click times far apart (or deliberately close), increasing across tests,
    // since the debounce is shared by every graph in the process.
    juce::int64 nextClickTime()
    {
        // The static is shared by every test in the process, and each call adds 10000, e.g.
        // 1010000 then 1020000. Consecutive clicks are therefore far outside the 300 ms window the
        // graph debounces with.
        static juce::int64 t = 1000000;
        return t += 10000;
    }

    // Delivers every message posted so far: a marker posted last runs after them all.
    void deliverPostedMessages()
    {
        // The flag is shared with the posted lambda, so it stays valid if the marker runs only
        // after this helper has given up and returned.
        auto delivered = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });
        // A one-minute ceiling turns a stalled message loop into a failed assertion instead of a
        // hung test.
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 60000.0;
        while (! *delivered && juce::Time::getMillisecondCounterHiRes() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        ASSERT_TRUE (*delivered);
    }

    // A plain left press; in these tests it picks a node, starts a lasso on empty space or hits a
    // zone chip.
    const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
    // Shift with the left button toggles a node in or out of the selection without clearing the
    // others.
    const juce::ModifierKeys shiftLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
}

// A graph of 1000 x 500 (plot 40..988 by 12..438) on a prepared processor through
// which no audio has run: the graph shows the parameters.
class EQGraphInteraction : public ::testing::Test
{
protected:
    // Every band is switched off first, so the first free slot a creating gesture finds is band 0.
    EQGraphInteraction()
    {
        graph.setSize (1000, 500);
        for (int b = 0; b < numBands; ++b)
            rig.set (bandParamID (b, "on"), 0.0f);
        // One frame so the graph has read the switched-off bands before the test body starts.
        nextFrame();
    }

    // No message loop runs in these tests, so the graph only picks up parameter or engine changes
    // when this is called.
    void nextFrame() { graph.timerCallback(); }

    // The values are written in plain units (Hz, dB, type index); type 0 is the Bell the creation
    // tests expect.
    void placeBand (int band, float hz, float gainDb, int type = 0)
    {
        rig.set (bandParamID (band, "on"), 1.0f);
        rig.set (bandParamID (band, "type"), (float) type);
        rig.set (bandParamID (band, "freq"), hz);
        rig.set (bandParamID (band, "gain"), gainDb);
    }

    // Reads the raw, plain-unit value, so freq compares in Hz and gain in dB, not in 0..1 form.
    float value (int band, const char* suffix) const
    {
        return rig.processor->apvts.getRawParameterValue (bandParamID (band, suffix))->load();
    }

    juce::Point<float> nodeOf (int band) const { return graph.getNodePosition (band); }

    // Uses the graph's own frequency and gain mapping, so positions stay right whatever its scale
    // is.
    juce::Point<float> at (float hz, float gainDb) const { return { graph.frequencyToX (hz), graph.gainToY (gainDb) }; }

    ProcessorRig rig;
    // Declared after the rig because it binds to the rig's processor; member order builds the rig
    // first and destroys it last.
    EQGraphComponent graph { *rig.processor };
};

TEST_F (EQGraphInteraction, FollowsWrittenParametersWithoutAudio)
{
    placeBand (4, 250.0f, 6.0f);
    nextFrame();
    // No block has run yet, so the graph draws the parameters and not the engine.
    EXPECT_FALSE (graph.getBandView().isFollowingEngine());
    EXPECT_NEAR (nodeOf (4).x, graph.frequencyToX (250.0f), 0.01f);

    rig.set (bandParamID (4, "freq"), 2500.0f);
    nextFrame();
    EXPECT_NEAR (nodeOf (4).x, graph.frequencyToX (2500.0f), 0.01f);
    EXPECT_NEAR (nodeOf (4).y, graph.gainToY (6.0f), 0.01f);
    // The curve follows too: the band's own peak is at its new frequency.
    EXPECT_NEAR (graph.getBandView().band (4).getMagnitudeAt (2500.0), std::pow (10.0, 6.0 / 20.0), 1e-3);
}

TEST_F (EQGraphInteraction, FollowsTheEngineWhileAudioRuns)
{
    placeBand (4, 250.0f, 6.0f);
    rig.run ([] (int, int64_t) { return 0.0f; });
    nextFrame();
    EXPECT_TRUE (graph.getBandView().isFollowingEngine());
    EXPECT_NEAR (nodeOf (4).x, graph.frequencyToX (250.0f), 0.01f);

    // The engine takes a write at its next block.
    rig.set (bandParamID (4, "freq"), 2500.0f);
    nextFrame();
    // Without a block in between, the engine still has 250 Hz and the node stays there.
    EXPECT_NEAR (nodeOf (4).x, graph.frequencyToX (250.0f), 0.01f);
    rig.run ([] (int, int64_t) { return 0.0f; });
    nextFrame();
    EXPECT_NEAR (nodeOf (4).x, graph.frequencyToX (2500.0f), 0.01f);
}

TEST_F (EQGraphInteraction, DoubleClickCreatesABandWhereClickedAndDebounces)
{
    placeBand (0, 100.0f, 0.0f);
    placeBand (1, 5000.0f, 0.0f);
    // Band 2 is off but given a non-Bell type and Q 3, so the test shows that creation overwrites
    // them.
    rig.set (bandParamID (2, "type"), 2.0f);
    rig.set (bandParamID (2, "q"), 3.0f);
    nextFrame();

    const auto t = nextClickTime();
    graph.doubleClickAt (at (800.0f, 9.0f), t);
    EXPECT_GT (value (2, "on"), 0.5f);
    EXPECT_NEAR (value (2, "freq"), 800.0f, 0.5f);
    EXPECT_NEAR (value (2, "gain"), 9.0f, 0.01f);
    // Bands 0 and 1 are on, so band 2 is the first free slot.
    EXPECT_EQ (value (2, "type"), 0.0f);   // the preview's Bell and Q, not the slot's old ones
    EXPECT_NEAR (value (2, "q"), EQGraphComponent::newBandQ, 1e-4f);
    EXPECT_EQ (graph.selectedBand, 2);

    // Within 300 ms: nothing. Later, with no audio run in between, the next free band.
    graph.doubleClickAt (at (300.0f, -6.0f), t + 299);
    EXPECT_LT (value (3, "on"), 0.5f);
    graph.doubleClickAt (at (300.0f, -6.0f), t + 300);
    EXPECT_GT (value (3, "on"), 0.5f);
    EXPECT_NEAR (value (3, "freq"), 300.0f, 0.5f);
}

TEST_F (EQGraphInteraction, ANewBandIsAFreshStereoBellWithNothingOfTheSlotsEarlierUse)
{
    // Every band setting a slot can carry from earlier use, in plain units, written before each
    // creation.
    const std::pair<const char*, float> earlierUse[] = {
        { "type", 2.0f }, { "q", 3.3f }, { "slope", 5.0f }, { "solo", 1.0f }, { "chan", 4.0f }, { "dyn", 1.0f },
        { "dthr", -50.0f }, { "drat", 10.0f }, { "datk", 80.0f }, { "drel", 900.0f }, { "extsc", 1.0f } };

    struct Maker { const char* name; std::function<void()> make; float freq, gain, q; };
    // Flags zone 0 so that its chip in the strip creates a corrective band (25 Hz, -4 dB, Q 0.7)
    // when pressed.
    graph.zones[0].state = 1;
    const Maker makers[] = {
        { "double-click", [this] { graph.doubleClickAt (at (800.0f, 9.0f), nextClickTime()); },
          800.0f, 9.0f, EQGraphComponent::newBandQ },
        { "zone chip", [this] { graph.pressAt ({ graph.frequencyToX (25.0f), graph.getZoneStripArea().getCentreY() }, leftButton); },
          25.0f, -4.0f, 0.7f },
    };

    for (const auto& maker : makers)
    {
        for (const auto& [suffix, plain] : earlierUse)
            rig.set (bandParamID (0, suffix), plain);
        // Switching band 0 off after dirtying it makes it the slot each maker reuses.
        rig.set (bandParamID (0, "on"), 0.0f);
        nextFrame();

        maker.make();
        EXPECT_GT (value (0, "on"), 0.5f) << maker.name;
        EXPECT_EQ (value (0, "type"), 0.0f) << maker.name;
        EXPECT_EQ (value (0, "chan"), 0.0f) << maker.name;
        EXPECT_NEAR (value (0, "q"), maker.q, 1e-4f) << maker.name;
        // The tolerance is relative: 0.8 Hz at 800 Hz, 0.025 Hz at 25 Hz.
        EXPECT_NEAR (value (0, "freq"), maker.freq, maker.freq * 1e-3f) << maker.name;
        EXPECT_NEAR (value (0, "gain"), maker.gain, 0.01f) << maker.name;

        // Everything else as a fresh band has it: default slope, no solo, dynamics or sidechain.
        for (auto* suffix : { "slope", "solo", "dyn", "dthr", "drat", "datk", "drel", "extsc" })
        {
            const auto* parameter = rig.processor->apvts.getParameter (bandParamID (0, suffix));
            // Compares normalised values with the parameter's own default, so the check needs no
            // plain-unit defaults.
            EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue()) << maker.name << ": " << suffix;
        }
    }
}

TEST_F (EQGraphInteraction, ADoubleClickWhileAudioRunsLeavesNoPreviewOverTheNewNode)
{
    const auto silence = [] (int, int64_t) { return 0.0f; };
    rig.run (silence);
    nextFrame();
    ASSERT_TRUE (graph.getBandView().isFollowingEngine());

    // The pointer rests where the double-click makes the band; no audio block runs in between.
    const auto pointer = at (800.0f, 9.0f);
    // Hovering before and after the click puts hover state over the spot where the new node lands.
    graph.hoverAt (pointer);
    graph.doubleClickAt (pointer, nextClickTime());
    graph.release();
    // A second hover at the same spot stands for the mouse-up event.
    graph.hoverAt (pointer);   // the mouse-up

    EXPECT_TRUE (graph.getBandView().isEnabled (0));
    EXPECT_EQ (graph.hoverBand, 0);
    const auto afterDoubleClick = graph.createComponentSnapshot (graph.getLocalBounds(), true, 1.0f);

    // What the graph shows with no hover at all: the same, so no crosshair, box or bell.
    graph.endHover();
    const auto noHover = graph.createComponentSnapshot (graph.getLocalBounds(), true, 1.0f);
    const auto plot = graph.getPlotArea().toNearestInt();
    // Counts every plot pixel that differs between the two snapshots; any hover drawing left over
    // the new node makes this non-zero.
    int differing = 0;
    for (int y = plot.getY(); y < plot.getBottom(); ++y)
        for (int x = plot.getX(); x < plot.getRight(); ++x)
            differing += afterDoubleClick.getPixelAt (x, y) != noHover.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);

    // Once the engine has taken the new band, the graph follows it again.
    rig.run (silence);
    rig.run (silence);
    nextFrame();
    EXPECT_TRUE (graph.getBandView().isFollowingEngine());
    EXPECT_TRUE (graph.getBandView().isEnabled (0));
}

TEST_F (EQGraphInteraction, DoubleClickBelowThePlotMakesABandAtMinus30AndOnANodeNothing)
{
    placeBand (0, 1000.0f, 0.0f);
    nextFrame();

    // A double-click on an existing node makes no band, so band 1 stays off.
    graph.doubleClickAt (nodeOf (0), nextClickTime());
    EXPECT_LT (value (1, "on"), 0.5f);

    // y = 490 is below the plot's bottom edge at 438, which maps to the lowest gain, -30 dB.
    graph.doubleClickAt ({ graph.frequencyToX (2000.0f), 490.0f }, nextClickTime());
    EXPECT_GT (value (1, "on"), 0.5f);
    EXPECT_NEAR (value (1, "freq"), 2000.0f, 1.0f);
    EXPECT_FLOAT_EQ (value (1, "gain"), -30.0f);
}

TEST_F (EQGraphInteraction, GroupDragMovesEverySelectedBandByTheSameRatio)
{
    placeBand (0, 100.0f, 0.0f);
    placeBand (1, 1000.0f, 3.0f);
    placeBand (2, 15000.0f, -3.0f);
    nextFrame();

    for (int b : { 0, 1, 2 })
        graph.pressAt (nodeOf (b), shiftLeft), graph.release();
    EXPECT_EQ (graph.countSelected(), 3);

    graph.pressAt (nodeOf (0), leftButton);
    // Dragging band 0 from 100 to 200 Hz is a ×2 ratio with +6 dB. Band 1 goes 1000→2000 Hz and
    // 3→9 dB, and band 2's 30000 Hz ends at 20000 Hz with gain -3→3 dB.
    graph.dragTo (at (200.0f, 6.0f), 0);
    graph.release();

    EXPECT_NEAR (value (0, "freq"), 200.0f, 0.1f);
    EXPECT_NEAR (value (1, "freq"), 2000.0f, 1.0f);
    EXPECT_FLOAT_EQ (value (2, "freq"), 20000.0f);
    EXPECT_NEAR (value (0, "gain"), 6.0f, 0.01f);
    EXPECT_NEAR (value (1, "gain"), 9.0f, 0.01f);
    EXPECT_NEAR (value (2, "gain"), 3.0f, 0.01f);
}

TEST_F (EQGraphInteraction, LowCutDragMovesFrequencyOnly)
{
    // Type 3 is the Low Cut shown in the menu test; its drag ignores the vertical part.
    placeBand (0, 100.0f, 4.0f, 3);
    nextFrame();

    graph.pressAt (nodeOf (0), leftButton);
    graph.dragTo (at (300.0f, 20.0f), 0);
    graph.release();

    EXPECT_NEAR (value (0, "freq"), 300.0f, 0.2f);
    EXPECT_FLOAT_EQ (value (0, "gain"), 4.0f);
}

TEST_F (EQGraphInteraction, ShiftClickOnASelectedNodeDeselectsItAndDragsItAlone)
{
    placeBand (0, 100.0f, 0.0f);
    placeBand (1, 1000.0f, 0.0f);
    nextFrame();
    graph.pressAt (nodeOf (0), shiftLeft), graph.release();
    graph.pressAt (nodeOf (1), shiftLeft), graph.release();

    // A shift press on an already selected node removes it from the selection, and that node alone
    // becomes the drag band; band 1 stays selected but does not move.
    graph.pressAt (nodeOf (0), shiftLeft);
    EXPECT_FALSE (graph.isSelected (0));
    EXPECT_EQ (graph.dragBand, 0);
    graph.dragTo (at (200.0f, 0.0f), 0);
    graph.release();

    EXPECT_NEAR (value (0, "freq"), 200.0f, 0.1f);
    EXPECT_FLOAT_EQ (value (1, "freq"), 1000.0f);
}

TEST_F (EQGraphInteraction, PlainClickOnEmptySpaceClearsAndLassoSelects)
{
    placeBand (0, 100.0f, 0.0f);
    placeBand (1, 1000.0f, 0.0f);
    placeBand (2, 10000.0f, 0.0f);
    nextFrame();

    // A plain press on empty plot space clears the selection and starts a lasso.
    graph.pressAt (at (50.0f, 20.0f), leftButton);
    EXPECT_TRUE (graph.lassoActive);
    // The rectangle spans 50–2000 Hz and +20 to -20 dB, so it covers the nodes at 100 and 1000 Hz,
    // 0 dB, and leaves out 10000 Hz.
    graph.dragTo (at (2000.0f, -20.0f), 0);
    graph.release();

    EXPECT_TRUE (graph.isSelected (0));
    EXPECT_TRUE (graph.isSelected (1));
    EXPECT_FALSE (graph.isSelected (2));
    EXPECT_FALSE (graph.lassoActive);

    graph.pressAt (at (5000.0f, 20.0f), leftButton);
    graph.release();
    EXPECT_EQ (graph.countSelected(), 0);
}

TEST_F (EQGraphInteraction, WheelChangesQOfTheNodeUnderThePointerOrTheSelectedBand)
{
    placeBand (0, 1000.0f, 0.0f);
    placeBand (5, 100.0f, 0.0f);
    rig.set (bandParamID (0, "q"), 1.0f);
    rig.set (bandParamID (5, "q"), 1.0f);
    nextFrame();

    // A wheel delta of 0.2 over band 0's node takes its Q from 1.0 to 1.3.
    graph.wheelAt (nodeOf (0), 0.2f, 0.0);
    EXPECT_NEAR (value (0, "q"), 1.3f, 1e-4f);

    graph.selectBand (5);
    // The pointer is over no node, so the wheel acts on the selected band 5; a delta of -1 brings
    // its Q down to 0.1.
    graph.wheelAt (at (20000.0f, -25.0f), -1.0f, 0.0);
    EXPECT_NEAR (value (5, "q"), 0.1f, 1e-5f);
}

TEST_F (EQGraphInteraction, DeleteSwitchesTheSelectionOffAndEscapeClearsIt)
{
    for (int b : { 0, 1, 2, 3 })
        placeBand (b, 100.0f * (float) (b + 1), 0.0f);
    nextFrame();
    graph.selectBand (3);
    // Clearing the flags leaves selectedBand at 3, which the delete check later relies on.
    graph.clearSelection();
    for (int b : { 0, 1, 2 })
        graph.selectedFlags[b] = true;

    // Delete switches off only the flagged bands 0–2, empties the flags and keeps selectedBand.
    EXPECT_TRUE (graph.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    for (int b : { 0, 1, 2 })
        EXPECT_LT (value (b, "on"), 0.5f) << b;
    EXPECT_GT (value (3, "on"), 0.5f);
    EXPECT_EQ (graph.countSelected(), 0);
    EXPECT_EQ (graph.selectedBand, 3);

    // Nothing selected: the key is not used.
    EXPECT_FALSE (graph.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));

    graph.selectedFlags[3] = true;
    // Shift+Escape is not taken; plain Escape is, and it clears the flags.
    EXPECT_FALSE (graph.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (graph.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (graph.countSelected(), 0);
}

TEST_F (EQGraphInteraction, FlaggedSubChipAddsACorrectiveBellUnlessAllBandsAreInUse)
{
    graph.zones[0].state = 1;
    // Five pixels right of 25 Hz still hits zone 0's chip.
    const juce::Point<float> chip { graph.frequencyToX (25.0f) + 5.0f, graph.getZoneStripArea().getCentreY() };

    graph.pressAt (chip, leftButton);
    EXPECT_GT (value (0, "on"), 0.5f);
    EXPECT_EQ (value (0, "type"), 0.0f);
    EXPECT_NEAR (value (0, "freq"), 25.0f, 0.01f);
    EXPECT_FLOAT_EQ (value (0, "gain"), -4.0f);
    EXPECT_NEAR (value (0, "q"), 0.7f, 1e-4f);
    EXPECT_TRUE (graph.isSelected (0));
    EXPECT_EQ (graph.selectedBand, 0);

    for (int b = 0; b < numBands; ++b)
        rig.set (bandParamID (b, "on"), 1.0f);
    rig.set (bandParamID (1, "freq"), 500.0f);
    nextFrame();
    // With every band on, the chip finds no free slot, writes nothing and starts no lasso.
    graph.pressAt (chip, leftButton);
    EXPECT_NEAR (value (1, "freq"), 500.0f, 0.01f);
    EXPECT_FALSE (graph.lassoActive);   // a click in the strip ends there
}

TEST_F (EQGraphInteraction, BandMenuItemsWriteTheirParameters)
{
    placeBand (7, 1000.0f, 3.0f);
    nextFrame();

    struct Case { int id; const char* suffix; float expected; };
    // Ids in the 100s set the type, the 200s the slope and the 300s the channel. Small ids are
    // actions: 2 dynamics, 5 solo and 3 on toggle on repeat, 4 switches the band off.
    const Case cases[] {
        { 104, "type", 4.0f }, { 205, "slope", 5.0f }, { 304, "chan", 4.0f },
        { 2, "dyn", 1.0f }, { 5, "solo", 1.0f }, { 6, "extsc", 1.0f }, { 5, "solo", 0.0f },
        { 3, "on", 0.0f }, { 3, "on", 1.0f }, { 4, "on", 0.0f },
    };

    for (const auto& c : cases)
    {
        graph.handleBandMenuResult (7, c.id);
        EXPECT_FLOAT_EQ (value (7, c.suffix), c.expected) << c.id;
    }

    // Id 1 resets the band to fresh values, but extsc keeps its 1.
    graph.handleBandMenuResult (7, 1);
    EXPECT_EQ (value (7, "type"), 0.0f);
    EXPECT_FLOAT_EQ (value (7, "freq"), 1000.0f);
    EXPECT_FLOAT_EQ (value (7, "gain"), 0.0f);
    EXPECT_EQ (value (7, "slope"), 1.0f);
    EXPECT_EQ (value (7, "chan"), 0.0f);
    EXPECT_EQ (value (7, "dyn"), 0.0f);
    EXPECT_EQ (value (7, "extsc"), 1.0f);   // reset leaves the trigger alone

    // Id 0 is a dismissed menu and writes nothing.
    graph.handleBandMenuResult (7, 0);      // dismissed
    EXPECT_EQ (value (7, "extsc"), 1.0f);
}

TEST_F (EQGraphInteraction, BandMenuShowsTheBandsState)
{
    BandDesign band;
    band.type = 3;
    band.slopeDbPerOct = 24;
    band.channelRouting = 4;
    band.dynamicEnabled = false;
    band.enabled = true;

    const auto menu = EQGraphComponent::buildBandMenu (band, true, false);
    juce::StringArray texts;
    // Only ticked choices and action items (id under 100) are listed; id-0 entries are skipped,
    // and disabled items are marked "(off)".
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.itemID != 0 && (item.isTicked || item.itemID < 100))
            texts.add (juce::String (item.itemID) + (item.isEnabled ? " " : " (off) ") + item.text);
    }

    EXPECT_EQ (texts.joinIntoString ("|"),
               "103 Low Cut|203 24 dB/oct|304 Side|1 Reset band|2 Enable dynamic|"
               "6 (off) Trigger: External sidechain input|3 Bypass band|5 Un-solo (band audition)|4 Delete (disable)");
}

TEST_F (EQGraphInteraction, OneUndoRevertsOneNodeDrag)
{
    placeBand (0, 100.0f, 0.0f);
    nextFrame();

    graph.pressAt (nodeOf (0), leftButton);
    // Two drag steps in one gesture; one undo must revert both.
    graph.dragTo (at (150.0f, 3.0f), 0);
    graph.dragTo (at (400.0f, 6.0f), 16);
    graph.release();
    EXPECT_NEAR (value (0, "freq"), 400.0f, 0.2f);

    rig.processor->apvts.copyState();
    ASSERT_TRUE (rig.processor->undoManager.undo());
    EXPECT_NEAR (value (0, "freq"), 100.0f, 0.01f);
    EXPECT_FLOAT_EQ (value (0, "gain"), 0.0f);
    // The placeBand writes before the drag are not part of the undone step.
    EXPECT_GT (value (0, "on"), 0.5f);   // the set-up before the drag stays
}

TEST_F (EQGraphInteraction, EveryGestureIsOneUndoStep)
{
    placeBand (0, 100.0f, 0.0f);
    rig.set (bandParamID (0, "q"), 1.0f);
    nextFrame();

    struct Gesture { const char* name; std::function<void()> perform; int band; const char* suffix; float before; };
    const Gesture gestures[] {
        { "double-click", [this] { graph.doubleClickAt (at (2000.0f, 5.0f), nextClickTime()); }, 1, "on", 0.0f },
        { "wheel run", [this] { graph.wheelAt (nodeOf (0), 0.2f, 0.0); graph.wheelAt (nodeOf (0), 0.2f, 100.0); }, 0, "q", 1.0f },
        { "menu item", [this] { graph.handleBandMenuResult (0, 103); }, 0, "type", 0.0f },
        { "delete", [this] { graph.clearSelection(); graph.selectedFlags[0] = true; graph.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)); }, 0, "on", 1.0f },
    };

    // The gestures run in order on the same state, each undone before the next starts.
    for (const auto& gesture : gestures)
    {
        const int band = gesture.band;
        gesture.perform();
        nextFrame();
        EXPECT_NE (value (band, gesture.suffix), gesture.before) << gesture.name;

        rig.processor->apvts.copyState();
        ASSERT_TRUE (rig.processor->undoManager.undo()) << gesture.name;
        EXPECT_NEAR (value (band, gesture.suffix), gesture.before, 1e-4f) << gesture.name;
        nextFrame();
    }
}

TEST_F (EQGraphInteraction, SelectionReachesTheListenerAsynchronouslyAndNotAfterDestruction)
{
    int received = -1;
    graph.onBandSelected = [&received] (int band) { received = band; };
    // 40 is clamped to 23 (and -3 to 0 below), and the listener hears nothing until posted
    // messages are delivered.
    graph.selectBand (40);
    EXPECT_EQ (graph.selectedBand, 23);
    EXPECT_EQ (received, -1);
    deliverPostedMessages();
    EXPECT_EQ (received, 23);

    int late = -1;
    {
        EQGraphComponent other (*rig.processor);
        other.onBandSelected = [&late] (int band) { late = band; };
        other.selectBand (-3);
        EXPECT_EQ (other.selectedBand, 0);
    }
    // The second graph was destroyed before delivery, so its posted selection never reaches its
    // listener.
    deliverPostedMessages();
    EXPECT_EQ (late, -1);
}

TEST_F (EQGraphInteraction, TwoGraphsWithAlternatingTimersBothEvaluate)
{
    EQGraphComponent other (*rig.processor);
    // 0.29 must show as "PHASE RISK 0.29" with severity 2 on both graphs.
    rig.processor->postCorrelation.correlation.store (0.29f);

    for (int tick = 0; tick < 12; ++tick)
    {
        graph.timerCallback();
        other.timerCallback();
    }

    EXPECT_EQ (graph.statusText, "PHASE RISK 0.29");
    EXPECT_EQ (other.statusText, "PHASE RISK 0.29");
    EXPECT_EQ (other.statusSeverity, 2);
}

TEST_F (EQGraphInteraction, AnalyserWithoutASampleRateFlagsNoZone)
{
    // A sample rate of zero; zone 3 is preset to 2 so the evaluation has to clear it.
    rig.processor->postAnalyser.prepare (0.0);
    graph.zones[3].state = 2;
    graph.evaluateZonesAndStatus();

    for (const auto& zone : graph.zones)
        EXPECT_EQ (zone.state, 0) << zone.label;
}
