#include <gtest/gtest.h>

#include "editor/BrelkEQAudioProcessorEditor.h"
#include "editor/look/KnobFilmStrip.h"
#include "PanelTestHelpers.h"
#include "TestHelpers.h"

#include <array>
#include <memory>

// The editor in a real window with no audio and the pointer elsewhere: once its first
// frame is up, nothing in it is painted again until something it shows changes.
namespace
{
    // A see-through child over the whole of its parent: painted whenever any part of
    // the parent is.
    struct PaintProbe : public juce::Component
    {
        explicit PaintProbe (juce::Component& parent)
        {
            setInterceptsMouseClicks (false, false);
            setBounds (parent.getLocalBounds());
            parent.addAndMakeVisible (this);
        }

        ~PaintProbe() override
        {
            if (auto* parent = getParentComponent())
                parent->removeChildComponent (this);
        }

        void paint (juce::Graphics&) override { ++paints; }

        int paints = 0;
    };

    struct IdleEditor : public ::testing::Test
    {
        void SetUp() override
        {
            if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
                GTEST_SKIP() << "needs a display";

            // The knobs' art is decoded once per process, off the message thread; it
            // repaints the knobs when ready, so it is made ready first.
            getKnobFrame (true, 0);
            getKnobFrame (false, 0);

            editor.reset (dynamic_cast<BrelkEQAudioProcessorEditor*> (processor.createEditor()));
            ASSERT_NE (editor, nullptr);
            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
            editor->setVisible (true);

            const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
            juce::Desktop::setMousePosition (screen.getBottomRight() - juce::Point<int> (2, 2));

            probes = { std::make_unique<PaintProbe> (*editor), std::make_unique<PaintProbe> (editor->getTopBar()),
                       std::make_unique<PaintProbe> (editor->getGraph()), std::make_unique<PaintProbe> (editor->getMeterPanel()),
                       std::make_unique<PaintProbe> (editor->getBandPanel()) };

            // The first frame, then the first ticks of every timer (the editor's own
            // restores the opening size at 350 ms).
            ASSERT_TRUE (runMessagesUntil ([this] { return probes[0]->paints > 0; }));
            ASSERT_TRUE (settle());
        }

        // Until a third of a second passes without a paint (a minute at most): what
        // the first frame set going has come to rest, however slow the machine.
        // (Its own loop: each look runs the message loop, so a look must not be taken
        // again just to report the result.)
        bool settle()
        {
            const auto deadline = juce::Time::getMillisecondCounter() + 60000u;

            while (juce::Time::getMillisecondCounter() < deadline)
            {
                resetCounts();
                runMessageLoop (300);

                if (totalPaints() == 0)
                    return true;
            }

            return false;
        }

        int totalPaints() const
        {
            int total = 0;
            for (const auto& probe : probes)
                total += probe->paints;
            return total;
        }

        void TearDown() override
        {
            for (auto& probe : probes)
                probe.reset();

            editor.reset();
        }

        void resetCounts()
        {
            for (auto& probe : probes)
                probe->paints = 0;
        }

        BrelkEQAudioProcessor processor;
        std::unique_ptr<BrelkEQAudioProcessorEditor> editor;
        std::array<std::unique_ptr<PaintProbe>, 5> probes;
    };

    const char* const probeNames[] = { "editor", "top bar", "graph", "meter panel", "band panel" };
}

TEST_F (IdleEditor, PaintsNothingForASecondAfterItsFirstFrame)
{
    resetCounts();
    runMessageLoop (1000);

    for (size_t i = 0; i < probes.size(); ++i)
        EXPECT_EQ (probes[i]->paints, 0) << probeNames[i];
}

TEST_F (IdleEditor, AParameterChangedElsewhereRepaintsTheGraphAndTheBandPanel)
{
    // As host automation, an undo or a preset load would: no audio, no pointer.
    resetCounts();
    auto* gain = processor.apvts.getParameter ("b0_gain");
    ASSERT_NE (gain, nullptr);
    gain->setValueNotifyingHost (gain->convertTo0to1 (4.5f));

    EXPECT_TRUE (runMessagesUntil ([this] { return probes[2]->paints > 0 && probes[4]->paints > 0; }))
        << "graph " << probes[2]->paints << ", band panel " << probes[4]->paints;

    // And once shown, it is still again.
    ASSERT_TRUE (settle());
    resetCounts();
    runMessageLoop (1000);

    for (size_t i = 0; i < probes.size(); ++i)
        EXPECT_EQ (probes[i]->paints, 0) << probeNames[i];
}

namespace
{
    bool hasTooltipWindow (const juce::Component& editor)
    {
        for (auto* child : editor.getChildren())
            if (dynamic_cast<juce::TooltipWindow*> (child) != nullptr)
                return true;

        return false;
    }
}

TEST_F (IdleEditor, KeepsNoTooltipWindowUntilThePointerComesOverIt)
{
    // A tooltip window polls the pointer for as long as it exists.
    EXPECT_FALSE (hasTooltipWindow (*editor));

    juce::Desktop::setMousePosition (editor->getScreenBounds().getCentre());
    EXPECT_TRUE (runMessagesUntil ([this] { return hasTooltipWindow (*editor); }));

    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    juce::Desktop::setMousePosition (screen.getBottomRight() - juce::Point<int> (2, 2));
    EXPECT_TRUE (runMessagesUntil ([this] { return ! hasTooltipWindow (*editor); }));
}
