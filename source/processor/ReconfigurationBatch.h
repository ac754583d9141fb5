#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class BrelkEQAudioProcessor;

// Lets parameters that change together (a restored state, a preset, an A/B recall) share
// one reconfiguration: while a batch is open, changes of the processing mode, oversampling
// or phase fix made on the message thread wait, and the outermost batch applies them as
// it closes, on its own thread, so the new latency is in force when it returns.
// Given any other processor it does nothing.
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
