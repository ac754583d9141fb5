/*
 * Checks how the editor's life is tied to the processor, and how it behaves when first opened and
 * when resized. The fixture owns one processor, and each test opens editors from it with open().
 * Calling reset on an editor destroys it, so a test can check what closing does. The tests cover
 * the analysis flag, band selection posted through the message loop, the one-off size restore on
 * the first timer tick, the constrainer's limits, the check overlay, and hover across a resize.
 */
#include <gtest/gtest.h>

#include "editor/BrelkEQAudioProcessorEditor.h"
#include "TestHelpers.h"

#include <memory>

namespace
{
    struct EditorFixture : public ::testing::Test
    {
        // Returns null if createEditor gives some other editor type; tests that dereference the
        // result assume it does not.
        std::unique_ptr<BrelkEQAudioProcessorEditor> open()
        {
            return std::unique_ptr<BrelkEQAudioProcessorEditor> (
                dynamic_cast<BrelkEQAudioProcessorEditor*> (processor.createEditor()));
        }

        BrelkEQAudioProcessor processor;
    };
}

TEST_F (EditorFixture, AnalysisRunsExactlyWhileAnEditorExists)
{
    EXPECT_FALSE (processor.analysisEnabled.load());

    // Two rounds show that the flag follows each open and close, not only the first.
    for (int round = 0; round < 2; ++round)
    {
        auto editor = open();
        ASSERT_NE (editor, nullptr);
        EXPECT_TRUE (processor.analysisEnabled.load());
        EXPECT_EQ (editor->getBandPanel().selectedBand, 0);
        editor.reset();
        EXPECT_FALSE (processor.analysisEnabled.load());
    }
}

TEST_F (EditorFixture, BandSelectionArrivesThroughTheMessageLoop)
{
    auto editor = open();
    // The callback is called directly, and the check after it shows the panel is not updated in
    // the same call.
    editor->getGraph().onBandSelected (7);
    EXPECT_EQ (editor->getBandPanel().selectedBand, 0) << "never synchronously";

    // Polls in 5 ms slices, stopping as soon as band 7 arrives; the long deadline only matters on
    // a slow machine.
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (editor->getBandPanel().selectedBand != 7 && juce::Time::getMillisecondCounter() < deadline)
        runMessageLoop (5);

    EXPECT_EQ (editor->getBandPanel().selectedBand, 7);
}

TEST_F (EditorFixture, BandSelectionPostedBeforeClosingDoesNothing)
{
    auto editor = open();
    editor->getGraph().onBandSelected (9);
    editor.reset();

    // The posted call finds the editor gone; a new editor starts on band 0.
    runMessageLoop (50);
    auto reopened = open();
    runMessageLoop (50);
    EXPECT_EQ (reopened->getBandPanel().selectedBand, 0);
}

TEST_F (EditorFixture, FirstTickRestoresTheDefaultSizeOnce)
{
    auto editor = open();
    EXPECT_EQ (editor->getBounds().getWidth(), 1400);
    EXPECT_EQ (editor->getBounds().getHeight(), 820);

    // 1000 x 586 is close to the 1400 / 820 aspect (1000 × 820 / 1400 ≈ 585.7). The first tick
    // puts back 1400 x 820, and the second leaves the size alone.
    editor->setSize (1000, 586);
    editor->timerCallback();
    EXPECT_EQ (editor->getWidth(), 1400);
    EXPECT_EQ (editor->getHeight(), 820);

    editor->setSize (1000, 586);
    editor->timerCallback();
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 586);
}

TEST_F (EditorFixture, FirstTickKeepsASizeTheUserDraggedTo)
{
    // On a busy machine the first tick can come after the user has dragged the corner.
    auto editor = open();
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    // resizeStart and resizeEnd mark the size change as a user drag, which the first tick then
    // keeps.
    constrainer->resizeStart();
    editor->setSize (1000, 586);
    constrainer->resizeEnd();
    editor->timerCallback();

    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 586);
}

TEST_F (EditorFixture, ConstrainerKeepsTheAspectWithinTheLimits)
{
    auto editor = open();
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1400.0 / 820.0);
    EXPECT_EQ (constrainer->getMinimumWidth(), 900);
    EXPECT_EQ (constrainer->getMinimumHeight(), 525);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2400);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1400);
    EXPECT_TRUE (editor->isResizable());

    // Dragged past the limits from the bottom-right corner, as a user would.
    struct Case { juce::Rectangle<int> request, expected; };
    // With aspect ≈ 1.7073: a 500-wide request is raised to width 900, giving 900 / 1.7073 ≈ 527;
    // a 1800-high request is capped at 1400, giving width ≈ 2390; an 800-high request keeps its
    // height and is widened to ≈ 1366.
    const Case cases[] = { { { 0, 0, 500, 300 }, { 0, 0, 900, 527 } },
                           { { 0, 0, 3000, 1800 }, { 0, 0, 2390, 1400 } },
                           { { 0, 0, 1200, 800 }, { 0, 0, 1366, 800 } } };

    for (const auto& c : cases)
    {
        auto bounds = c.request;
        // The four flags say the bottom and right edges move, as in a drag from the bottom-right
        // corner.
        constrainer->checkBounds (bounds, editor->getBounds(), {}, false, false, true, true);
        EXPECT_EQ (bounds, c.expected) << c.request.toString();
    }
}

TEST_F (EditorFixture, CheckToggleShowsRaisesAndPlacesTheOverlay)
{
    auto editor = open();
    auto& overlay = editor->getMasterCheckPanel();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_TRUE (overlay.isAlwaysOnTop());

    // Placeholder bounds show whether toggling lays the overlay out. Showing it moves it to its
    // 1400 x 820 rectangle and to the last child index, which is in front.
    overlay.setBounds (1, 2, 3, 4);
    editor->getTopBar().onCheckToggled (true);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (367, 162, 460, 340));
    EXPECT_EQ (editor->getIndexOfChildComponent (&overlay), editor->getNumChildComponents() - 1);

    overlay.setBounds (1, 2, 3, 4);
    editor->getTopBar().onCheckToggled (false);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (1, 2, 3, 4)) << "hiding does not lay out";
}

// A hover readout shows only while the pointer is over the graph. A resize that keeps the
// graph under a pointer that stayed still moves the hover to where the pointer now is on
// it; once the pointer has left (with no exit event reaching the graph, as when the
// window shrank away from it), a resize ends the hover.
TEST_F (EditorFixture, AResizeKeepsTheHoverUnderThePointerOrEndsIt)
{
    // The test needs a desktop window and a real mouse position.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display";

    auto editor = open();
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto& graph = editor->getGraph();

    // Puts the pointer on the graph at 2 kHz and +6 dB, in screen coordinates.
    const auto pointer = graph.localPointToGlobal (juce::Point<float> (graph.frequencyToX (2000.0f), graph.gainToY (6.0f))).roundToInt();
    juce::Desktop::setMousePosition (pointer);
    graph.hoverAt (graph.getLocalPoint (nullptr, pointer.toFloat()));
    ASSERT_TRUE (graph.hasHover());

    // The graph scales down while the pointer stays still. The hover moves to the pointer's new
    // local point, which now lies higher on the frequency axis.
    editor->setSize (1200, 703);
    ASSERT_TRUE (graph.hasHover());
    EXPECT_LT (graph.hoverPosition.getDistanceFrom (graph.getLocalPoint (nullptr, pointer.toFloat())), 1.0f);
    EXPECT_GT (graph.xToFrequency (graph.hoverPosition.x), 2500.0f) << "the graph shrank under the pointer";

    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    // Near the screen's corner the pointer is off the graph, so the next resize clears both
    // hoverBand and the hover.
    juce::Desktop::setMousePosition (screen.getBottomRight() - juce::Point<int> (2, 2));
    editor->setSize (1400, 820);
    EXPECT_FALSE (graph.hasHover());
    EXPECT_EQ (graph.hoverBand, -1);
}
