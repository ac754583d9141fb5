/*
 * Keeps the band designs the graph draws. On each refresh it either takes the engine's design or
 * rebuilds the bands from the parameter values. The engine's copy is used only while audio blocks
 * keep arriving within engineQuietMs and no edit is still waiting for the engine to take it up.
 * refreshAfterEdit marks such an edit, so the parameters are shown until two more blocks have been
 * counted.
 */
#include "GraphBandView.h"

#include "DisplayBandDesign.h"
#include "processor/BrelkEQAudioProcessor.h"

void GraphBandView::refresh (const BrelkEQAudioProcessor& processor, double nowMs) noexcept
{
    // Each change in the processed-block count marks the engine as active at nowMs.
    const auto blocks = processor.processedBlocks.load (std::memory_order_acquire);
    if (blocks != lastBlockCount)
    {
        lastBlockCount = blocks;
        lastBlockSeenMs = nowMs;
        blockEverSeen = true;
    }

    // The engine's copy also gives the sample rate and dynamic gain the display design uses.
    processor.eqEngine.readDesign (design);

    // The block under way at the edit may have read the parameters before it; the one
    // after it began later and has taken it.
    if (awaitingEngine && blocks - blockCountAtEdit >= 2)
        awaitingEngine = false;

    // Without blocks, after a quiet spell or while an edit is pending, the bands come from the
    // parameters instead.
    followingEngine = blockEverSeen && nowMs - lastBlockSeenMs < engineQuietMs && ! awaitingEngine;
    if (! followingEngine)
        readParameters (processor);
}

void GraphBandView::refreshAfterEdit (const BrelkEQAudioProcessor& processor, double nowMs) noexcept
{
    // Set before refresh so this very refresh reads the parameters and shows the edit at once.
    awaitingEngine = true;
    blockCountAtEdit = processor.processedBlocks.load (std::memory_order_acquire);
    refresh (processor, nowMs);
}

void GraphBandView::readParameters (const BrelkEQAudioProcessor& processor) noexcept
{
    const auto value = [&processor] (int b, int index)
    {
        // A missing parameter reads as 0.
        const auto* p = processor.bandParams[b][index];
        return p != nullptr ? p->load (std::memory_order_relaxed) : 0.0f;
    };

    for (int b = 0; b < numBands; ++b)
    {
        auto& d = design.bands[b];
        d.enabled = value (b, bpOn) > 0.5f;
        // Type, slope index and routing are clamped to their ranges, and the ratio to at least 1,
        // before they are used.
        d.type = juce::jlimit (0, 7, (int) value (b, bpType));
        d.frequency = value (b, bpFreq);
        d.gainDb = value (b, bpGain);
        d.q = value (b, bpQ);
        d.slopeDbPerOct = slopeDbPerOctTable[juce::jlimit (0, 6, (int) value (b, bpSlope))];
        d.channelRouting = juce::jlimit (0, 4, (int) value (b, bpChan));
        d.dynamicEnabled = value (b, bpDyn) > 0.5f;
        d.dynThresholdDb = value (b, bpDthr);
        d.dynRatio = juce::jmax (value (b, bpDrat), 1.0f);
        // Called only after every field of the band has been set, since the display design is
        // built from them.
        designDisplayBand (d);

        design.soloFlags[b] = value (b, bpSolo) > 0.5f;
    }

    // A missing bypass parameter counts as not bypassed.
    design.bypassed = processor.bypassParam != nullptr && processor.bypassParam->load (std::memory_order_relaxed) > 0.5f;
}

// Returns the lowest disabled band, or -1 when every band is in use.
int GraphBandView::findFreeBand() const noexcept
{
    for (int b = 0; b < numBands; ++b)
        if (! design.bands[b].enabled)
            return b;

    return -1;
}
