#include "BrelkEQAudioProcessor.h"
#include "DenormalGuard.h"

// Offline the host renders as fast as it can and may never run the message loop, so
// nothing is left to other threads: a reconfiguration asked for by a parameter is
// applied before the block that carries it, and the kernels of the settings in force
// are built on this thread before the block is processed. The output then depends on
// the input and the parameter changes alone, not on the machine's speed.
void BrelkEQAudioProcessor::processBlockOffline (juce::AudioBuffer<float>& buffer)
{
    const DenormalGuard noDenormals;
    bool reconfigured = false;

    {
        // Waiting is allowed offline: a reconfiguration under way finishes first.
        const juce::ScopedLock lock (stateLock);
        buildKernelsOnCaller (true);

        if (reconfigurationRequested() && prepared.load())
            reconfigured = applyRequestedConfiguration();

        delayedInput.remember (getBusBuffer (buffer, false, 0));
        processLocked (buffer);
    }

    if (reconfigured)
        announcePlannedLatency();
}

void BrelkEQAudioProcessor::buildKernelsOnCaller (bool offline) noexcept
{
    renderingOffline = offline;
    phaseProcessor.setBuildingOnCaller (offline);
    phaseFix.setBuildingOnCaller (offline);
}
