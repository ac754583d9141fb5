#include "ReconfigurationBatch.h"
#include "BrelkEQAudioProcessor.h"

ReconfigurationBatch::ReconfigurationBatch (juce::AudioProcessor& processor)
    : owner (dynamic_cast<BrelkEQAudioProcessor*> (&processor))
{
    if (owner != nullptr)
        owner->reconfigurationBatchDepth.fetch_add (1);
}

ReconfigurationBatch::~ReconfigurationBatch()
{
    if (owner != nullptr && owner->reconfigurationBatchDepth.fetch_sub (1) == 1)
        owner->reconfigureIfRequested();
}
