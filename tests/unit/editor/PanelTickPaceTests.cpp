#include <gtest/gtest.h>

#include "editor/graph/EQGraphComponent.h"
#include "editor/panels/BandControlPanel.h"
#include "editor/panels/MeterPanel.h"
#include "editor/topbar/TopBar.h"
#include "PanelTestHelpers.h"
#include "TopBarRig.h"

#include <functional>
#include <memory>
#include <vector>

// A panel with nothing moving slows its timer down; a parameter changed on the message
// thread (an edit, an undo, a preset load) brings the fast rate back at once.
namespace
{
    struct PacedPanel
    {
        const char* name;
        std::function<std::unique_ptr<juce::Component> (BrelkEQAudioProcessor&)> make;
        std::function<const TickPace& (juce::Component&)> pace;
    };

    template <typename Panel>
    PacedPanel paced (const char* name)
    {
        return { name,
                 [] (BrelkEQAudioProcessor& p) -> std::unique_ptr<juce::Component> { return std::make_unique<Panel> (p); },
                 [] (juce::Component& c) -> const TickPace& { return dynamic_cast<Panel&> (c).getTickPace(); } };
    }

    std::vector<PacedPanel> everyPacedPanel()
    {
        return { paced<EQGraphComponent> ("graph"), paced<MeterPanel> ("meters"),
                 paced<BandControlPanel> ("band panel"), paced<TopBar> ("top bar") };
    }

    // One panel made for a test, with its pace and its timer at hand.
    struct PanelUnderTest
    {
        explicit PanelUnderTest (const PacedPanel& panel)
            : component (panel.make (processor)), pace (panel.pace (*component)),
              timer (dynamic_cast<juce::Timer&> (*component))
        {
            component->setSize (400, 300);
        }

        BrelkEQAudioProcessor processor;
        std::unique_ptr<juce::Component> component;
        const TickPace& pace;
        juce::Timer& timer;
    };
}

TEST (PanelTickPace, AStillPanelSlowsDownAndAParameterChangeSpeedsItUpAtOnce)
{
    const ScopedHome home;   // the top bar reads the user preset folder

    for (const auto& panel : everyPacedPanel())
    {
        SCOPED_TRACE (panel.name);
        PanelUnderTest made (panel);
        auto& [processor, component, pace, timer] = made;

        EXPECT_EQ (timer.getTimerInterval(), pace.getFastMs());
        ASSERT_TRUE (runMessagesUntil ([&] { return pace.isSlow(); }));
        EXPECT_EQ (timer.getTimerInterval(), pace.getSlowMs());
        EXPECT_GE (pace.getSlowMs(), 200);

        auto* gain = processor.apvts.getParameter ("b0_gain");
        ASSERT_NE (gain, nullptr);
        gain->setValueNotifyingHost (gain->convertTo0to1 (-3.0f));

        EXPECT_FALSE (pace.isSlow());
        EXPECT_EQ (timer.getTimerInterval(), pace.getFastMs());
    }
}

TEST (PanelTickPace, APanelOnScreenTicksWithItsWindowsRefreshesAndKeepsNoTimer)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display";

    const ScopedHome home;

    for (const auto& panel : everyPacedPanel())
    {
        SCOPED_TRACE (panel.name);
        PanelUnderTest made (panel);
        auto& [processor, component, pace, timer] = made;

        // Clear of the windows other tests open at the screen's top left, which they watch.
        component->setTopLeftPosition (1450, 850);
        component->addToDesktop (0);
        component->setVisible (true);
        EXPECT_TRUE (pace.followsDisplay());
        EXPECT_FALSE (timer.isTimerRunning());

        // Its ticks still come: still, it slows down; a change speeds it up at once.
        ASSERT_TRUE (runMessagesUntil ([&] { return pace.isSlow(); }));
        auto* gain = processor.apvts.getParameter ("b0_gain");
        ASSERT_NE (gain, nullptr);
        gain->setValueNotifyingHost (gain->convertTo0to1 (-3.0f));
        EXPECT_FALSE (pace.isSlow());
        EXPECT_FALSE (timer.isTimerRunning());

        // Off screen, its timer takes over at the rate it had.
        component->removeFromDesktop();
        gain->setValueNotifyingHost (gain->convertTo0to1 (-4.0f));
        EXPECT_FALSE (pace.followsDisplay());
        EXPECT_TRUE (timer.isTimerRunning());
        EXPECT_EQ (timer.getTimerInterval(), pace.getFastMs());
    }
}

TEST (PanelTickPace, AGraphFedWithAnalyserFramesKeepsItsFastRate)
{
    BrelkEQAudioProcessor processor;
    EQGraphComponent graph (processor);
    graph.setSize (400, 300);
    ASSERT_TRUE (runMessagesUntil ([&] { return graph.getTickPace().isSlow(); }));

    // A new analyser frame is something new to show: the next slow tick speeds up.
    processor.postAnalyser.frameCounter.fetch_add (1);
    EXPECT_TRUE (runMessagesUntil ([&] { return ! graph.getTickPace().isSlow(); }));
}
