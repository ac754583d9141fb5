#include "ReconfigurationBatch.h"
#include "BrelkEQAudioProcessor.h"

namespace
{
    thread_local const ReconfigurationBatch* innermostBatch = nullptr;
}

ReconfigurationBatch::ReconfigurationBatch (juce::AudioProcessor& processor)
    : owner (dynamic_cast<BrelkEQAudioProcessor*> (&processor)), enclosing (innermostBatch)
{
    innermostBatch = this;
}

ReconfigurationBatch::~ReconfigurationBatch()
{
    innermostBatch = enclosing;

    if (owner != nullptr && ! isOpenOnThisThread (*owner))
        owner->reconfigureIfRequested();
}

bool ReconfigurationBatch::isOpenOnThisThread (const BrelkEQAudioProcessor& processor) noexcept
{
    for (auto* batch = innermostBatch; batch != nullptr; batch = batch->enclosing)
        if (batch->owner == &processor)
            return true;

    return false;
}
