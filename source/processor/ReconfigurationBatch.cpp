/*
 * Holds a reconfiguration batch open for this object's lifetime; a processor of any other type is
 * left untouched.
 */
#include "ReconfigurationBatch.h"
#include "BrelkEQAudioProcessor.h"

ReconfigurationBatch::ReconfigurationBatch (juce::AudioProcessor& processor)
    : owner (dynamic_cast<BrelkEQAudioProcessor*> (&processor))
{
    if (owner != nullptr)
        owner->beginReconfigurationBatch();
}

ReconfigurationBatch::~ReconfigurationBatch()
{
    if (owner != nullptr)
        owner->endReconfigurationBatch();
}
