#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class BrelkEQAudioProcessor;

// An explicit control call that may change many settings at once (a restored state, a
// preset, a reset, an A/B recall, undo and redo). While any batch of the processor is
// open, blocks take none of the changes, so they are heard together, as one change; the
// changes of processing mode, oversampling and phase fix share one reconfiguration,
// which the last batch to close builds on its own thread, outside the parameter tree's
// callbacks, so the new configuration is in force and its latency told when the call
// returns. Given any other processor it does nothing.
class ReconfigurationBatch
{
public:
    explicit ReconfigurationBatch (juce::AudioProcessor& processor);
    ~ReconfigurationBatch();

    ReconfigurationBatch (const ReconfigurationBatch&) = delete;
    ReconfigurationBatch& operator= (const ReconfigurationBatch&) = delete;

private:
    BrelkEQAudioProcessor* owner;
};
