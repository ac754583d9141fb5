#include "TopBarRig.h"

// Sequences of preset loads and knob gestures, then UNDO and REDO all the way back and
// forth: every step must bring back exactly the state that was live at that point.
class TopBarUndoTest : public TopBarTest
{
protected:
    juce::String state() { return processor->apvts.copyState().toXmlString(); }

    // Runs the message loop a while, so the parameter tree's own flush timer gets its turn
    // between the user's clicks, as it does in the app.
    void idle() { runMessageLoop (60); }
};

TEST_F (TopBarUndoTest, EveryStepOfASequenceUndoesAndRedoesExactly)
{
    using Action = std::function<void()>;
    float knobGain = 1.0f;
    const Action nextPreset = [this] { press ("nextPreset"); };
    const Action knob = [this, &knobGain] { turnKnob ("outGain", knobGain += 1.5f); };
    const Action node = [this] { dragNode (bandParamID (1, "freq"), 437.0f); };

    struct Case { const char* name; std::vector<Action> actions; };
    const Case cases[] = {
        { "two preset loads", { nextPreset, nextPreset } },
        { "three preset loads", { nextPreset, nextPreset, nextPreset } },
        { "a preset load between knob gestures", { knob, nextPreset, knob } },
        { "knob, two loads, node drag", { knob, nextPreset, nextPreset, node } },
    };

    for (const auto& c : cases)
    {
        topBar.reset();
        processor = std::make_unique<BrelkEQAudioProcessor>();
        makeTopBar();

        std::vector<juce::String> states { state() };
        for (const auto& action : c.actions)
        {
            action();
            idle();
            states.push_back (state());
        }

        for (size_t i = states.size() - 1; i > 0; --i)
        {
            press ("undo");
            idle();
            EXPECT_EQ (state(), states[i - 1]) << c.name << ": undo back to step " << (i - 1);
        }

        for (size_t i = 1; i < states.size(); ++i)
        {
            press ("redo");
            idle();
            EXPECT_EQ (state(), states[i]) << c.name << ": redo to step " << i;
        }
    }
}
