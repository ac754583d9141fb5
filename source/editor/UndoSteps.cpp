#include "UndoSteps.h"

namespace
{
    // Undo and redo write the recorded values into the parameter tree's state, and the
    // parameters take them through their ranges. A skewed range can move a value by a
    // rounding step on that way (499.99985 Hz comes back as 499.99976 Hz), and the tree
    // would then copy the moved value back into its state on its next flush: a new
    // change, which ends the redo history. Here the state keeps the recorded values and
    // the tree is left with nothing to copy back, outside the history.
    void settleRecordedValues (juce::AudioProcessorValueTreeState& tree)
    {
        static const juce::Identifier idKey ("id"), valueKey ("value");

        struct Moved { juce::ValueTree node; juce::var recorded; };
        std::vector<Moved> moved;

        for (auto* parameter : tree.processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            if (ranged == nullptr)
                continue;

            auto node = tree.state.getChildWithProperty (idKey, ranged->paramID);
            const auto taken = ranged->convertFrom0to1 (ranged->getValue());

            if (node.isValid() && (float) node.getProperty (valueKey) != taken)
            {
                moved.push_back ({ node, node.getProperty (valueKey) });
                // The value the tree holds for the parameter: nothing left to flush.
                node.setProperty (valueKey, taken, nullptr);
            }
        }

        if (moved.empty())
            return;

        tree.copyState();

        // The recorded values again; the parameters get the same values as before, so the
        // tree marks nothing to flush.
        for (auto& m : moved)
            m.node.setProperty (valueKey, m.recorded, nullptr);
    }
}

void undoOneStep (BrelkEQAudioProcessor& processor)
{
    beginUndoStep (processor, "Undo");
    const ReconfigurationBatch batch (processor);
    processor.undoManager.undo();
    settleRecordedValues (processor.apvts);
}

void redoOneStep (BrelkEQAudioProcessor& processor)
{
    beginUndoStep (processor, "Redo");
    const ReconfigurationBatch batch (processor);
    processor.undoManager.redo();
    settleRecordedValues (processor.apvts);
}
