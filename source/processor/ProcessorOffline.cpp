#include "BrelkEQAudioProcessor.h"
#include "DenormalGuard.h"

// Offline the host renders as fast as it can and may never run the message loop, so
// nothing is left to other threads: a configuration asked for is built on this thread
// (at once when a render begins, else after the output has faded to the delayed input),
// and the kernels of the settings in force are built here before the block is processed.
// The output then depends on the input and the parameter changes alone, not on the
// machine's speed.
void BrelkEQAudioProcessor::processBlockOffline (juce::AudioBuffer<float>& buffer)
{
    const DenormalGuard noDenormals;
    // A builder elsewhere that waits for the blocks gives way to this one.
    offlineBlocks.store (true);
    buildForOfflineBlock();
    processBlockShell (buffer, true);
    previousBlockOffline = true;
}

void BrelkEQAudioProcessor::buildForOfflineBlock()
{
    // Waiting is allowed offline: a build under way elsewhere finishes (or gives way) first.
    const juce::ScopedLock lock (stateLock);

    if (! prepared.load())
        return;

    const auto requestsTaken = reconfigureRequests.load();
    const auto plan = readPlan();
    const bool released = ! ownership.isBuilt();
    const bool renderBegins = ! previousBlockOffline;

    if (! released && (! reconfigurationRequested() || isBuilt (plan)))
    {
        reconfigureRequestsApplied = requestsTaken;
        return;
    }

    // Mid-render the blocks fade to the delayed input first (offlineWantsRebuild) and let
    // the configuration go; a render that begins has nothing to fade from.
    if (! released && ! renderBegins)
        return;

    ownership.takeWhileNoBlockRuns();

    if (! applyConfiguration (plan, {}, true))
    {
        ownership.discard();
        return;
    }

    reconfigureRequestsApplied = requestsTaken;
    if (renderBegins)
        configurationCrossfade.jumpTo (true);
    ownership.handToBlocks();
}

bool BrelkEQAudioProcessor::offlineWantsRebuild()
{
    return reconfigurationRequested() && ! isBuilt (readPlan());
}

void BrelkEQAudioProcessor::buildKernelsOnCaller (bool offline) noexcept
{
    renderingOffline = offline;
    phaseProcessor.setBuildingOnCaller (offline);
    phaseFix.setBuildingOnCaller (offline);
}
