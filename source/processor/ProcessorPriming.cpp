#include "BrelkEQAudioProcessor.h"
#include "DenormalGuard.h"

namespace
{
    // The longest a band's cascade takes to forget a start from rest, at the engine's rate.
    int engineSettlingSamples (const EQEngine& engine)
    {
        int longest = 0;
        for (const auto& band : engine.bands)
            if (band.enabled)
                longest = juce::jmax (longest, CascadeHandover::settlingSamples (band.sections, band.numSections, 0,
                                                                                 (int) (CascadeHandover::maxSettleSeconds * engine.sampleRate)));
        return longest;
    }
}

int BrelkEQAudioProcessor::primingLength (const ConfigurationPlan& plan) const
{
    const int factor = plan.oversamplingFactor();

    // The oversampler's filters are a few times its delay long.
    int length = 4 * ConfigurationPlan::oversamplerLatency (plan.oversamplingIndex);

    if (plan.processingMode != 0)
    {
        // A kernel's whole length.
        length += 2 * PhaseProcessor::latencyForOrder (plan.kernelFftOrder()) / factor;
    }
    else
    {
        // The bands' filters until their slowest pole has died away, and the phase fix's kernel.
        length += engineSettlingSamples (eqEngine) / factor;
        if (plan.runsPhaseFix())
            length += 2 * PhaseFix::latencyForOrder (plan.phaseFixFftOrder()) / factor;
    }

    return length + configuredBlockSize;
}

// Under stateLock, the configuration owned by the caller and just built: it runs over the
// latest input, so that what it plays from its first block on sounds as if it had always
// been running, and configurationPosition says how far it got. The blocks go on writing
// the input meanwhile: the stretch they added is run through too, in a few rounds, and
// what is left when it is handed over the blocks catch up themselves.
void BrelkEQAudioProcessor::primeConfiguration (const ConfigurationPlan& plan, bool forOfflineBlock)
{
    const DenormalGuard noDenormals;
    buildKernelsOnCaller (forOfflineBlock);

    int64_t end = inputHistory.end();
    const int64_t oldest = juce::jmax ((int64_t) 0, end - inputHistory.capacity() / 2);
    configurationPosition = juce::jmax (oldest, end - (int64_t) primingLength (plan));

    juce::AudioBuffer<float> scratch (juce::jmax (1, inputHistory.numChannels()), juce::jmax (1, configuredBlockSize));
    const int closeEnough = juce::jmax (configuredBlockSize, 256);

    for (int round = 0; round < 8; ++round)
    {
        runConfigurationOverHistory (end, scratch);

        // Offline nothing arrives meanwhile.
        if (forOfflineBlock || shouldGiveUpBuilding (false))
            return;

        end = inputHistory.end();
        if (end - configurationPosition <= closeEnough)
            return;
    }
}
