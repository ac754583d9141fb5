#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class BrelkEQAudioProcessor;

// An explicit control call that may change the processing mode, oversampling or phase
// fix (a restored state, a preset, a reset, an A/B recall, undo and redo): the changes
// its parameters make share one reconfiguration, which the outermost batch of the
// processor on this thread builds as it closes, on this thread, outside the parameter
// tree's callbacks, so the new configuration and its latency are in force when the call
// returns. Batches are the thread's own: one open elsewhere changes nothing here.
// Given any other processor it does nothing.
class ReconfigurationBatch
{
public:
    explicit ReconfigurationBatch (juce::AudioProcessor& processor);
    ~ReconfigurationBatch();

    ReconfigurationBatch (const ReconfigurationBatch&) = delete;
    ReconfigurationBatch& operator= (const ReconfigurationBatch&) = delete;

    static bool isOpenOnThisThread (const BrelkEQAudioProcessor& processor) noexcept;

private:
    BrelkEQAudioProcessor* owner;
    const ReconfigurationBatch* enclosing;
};
