#pragma once

#include "processor/BrelkEQAudioProcessor.h"

// Starts one undo step for a user action (a knob drag, a node drag, a menu item, a
// button click). The parameter tree copies parameter values into its state on a timer,
// up to half a second late when idle; copyState flushes them first, so changes made
// before this action cannot slip into its step.
inline void beginUndoStep (BrelkEQAudioProcessor& processor, const juce::String& actionName)
{
    processor.apvts.copyState();
    processor.undoManager.beginNewTransaction (actionName);
}

// UNDO and REDO: one step back or forward through the history, which stays whole for
// the next UNDO or REDO.
void undoOneStep (BrelkEQAudioProcessor& processor);
void redoOneStep (BrelkEQAudioProcessor& processor);
