/*
 * Copies the host parameters into the equaliser engine's bands and global fields, and tracks when
 * the kernel-shaping settings have changed. updateEngineParameters copies everything and
 * invalidates both change trackers. updateChangedEngineParameters, called per chunk, copies the
 * bands only when a bit-level snapshot of the raw values shows a move. It copies the cheap global
 * values every time. Band copies flag bands for redesign and mark the parameter hash stale.
 * takeParameterHashChange then turns that into a single true when the quantised hash really
 * differs, which callers use to request kernel rebuilds.
 */
#include "BrelkEQAudioProcessor.h"

#include <cmath>
#include <cstring>

namespace
{
    // A NaN on either side counts as a change.
    bool differs (float a, float b) { return ! (a == b); }

    // Compared as floats, so the integer type index goes through the same NaN-aware test.
    // needsRedesign is set only on a real change and is never cleared here.
    template <typename T>
    void storeRedesigning (BandState& band, T& field, T value)
    {
        if (differs ((float) field, (float) value))
        {
            field = value;
            band.needsRedesign = true;
        }
    }
}

void BrelkEQAudioProcessor::updateEngineParameters()
{
    copyBandParameters();
    copyGlobalParameters();
    // The cleared snapshot makes the next changed-only update rescan. The stale hash makes the
    // next takeParameterHashChange recompute.
    bandParameterBitsValid = false;
    parameterHashStale = true;
}

void BrelkEQAudioProcessor::updateChangedEngineParameters (int numSamples) noexcept
{
    // Reading all band parameters costs a cache miss each: at small blocks it is done
    // when the tree reports a move, and otherwise only often enough to see values
    // stored straight into the raw values.
    samplesSinceRawScan += numSamples;
    const bool watched = bandParameterWatch.takeMoved();

    // The scan runs on a reported move, with no valid snapshot, or after rawScanInterval samples.
    // The counter resets even when nothing moved.
    if (watched || ! bandParameterBitsValid || samplesSinceRawScan >= rawScanInterval)
    {
        samplesSinceRawScan = 0;

        if (bandParametersMoved())
        {
            copyBandParameters();
            parameterHashStale = true;
        }
    }

    // A handful of loads: always copied (the phase fix also overrides the bypass flag).
    copyGlobalParameters();
}

bool BrelkEQAudioProcessor::bandParametersMoved() noexcept
{
    // Bits, not values: a NaN written over a NaN counts as no change, over anything else as one.
    uint32_t moved = bandParameterBitsValid ? 0u : 1u;

    for (int i = 0; i < numBands; ++i)
    {
        for (int k = 0; k < numBandParameters; ++k)
        {
            const auto* p = bandParams[i][k];
            const float v = p != nullptr ? p->load (std::memory_order_relaxed) : 0.0f;
            uint32_t bits;
            std::memcpy (&bits, &v, sizeof (bits));
            moved |= bits ^ bandParameterBits[i][k];
            bandParameterBits[i][k] = bits;
        }
    }

    bandParameterBitsValid = true;
    return moved != 0;
}

bool BrelkEQAudioProcessor::takeParameterHashChange() noexcept
{
    if (! parameterHashStale)
        return false;

    parameterHashStale = false;
    const auto h = computeParameterHash();
    // A move that lands back on the same quantised values yields false, so no rebuild is asked
    // for.
    if (h == lastParameterHash)
        return false;

    lastParameterHash = h;
    return true;
}

void BrelkEQAudioProcessor::copyBandParameters()
{
    // Cleared so processPhaseModes snaps the smoothed values and redesigns the bands before the
    // kernel is next built.
    phaseEngineSettled = false;

    for (int i = 0; i < numBands; ++i)
    {
        auto& band = eqEngine.bands[i];
        const auto& p = bandParams[i];
        const auto value = [&] (int k) { return loadFinite (p[k], bandParamDefaults[i][k]); };
        const auto index = [&] (int k, int maxIndex) { return loadIndex (p[k], bandParamDefaults[i][k], maxIndex); };

        band.enabled = value (bpOn) > 0.5f;
        storeRedesigning (band, band.type, index (bpType, 7));
        storeRedesigning (band, band.frequency, value (bpFreq));
        storeRedesigning (band, band.gainDb, value (bpGain));
        storeRedesigning (band, band.q, value (bpQ));
        band.channelRouting = index (bpChan, 4);
        storeRedesigning (band, band.slopeDbPerOct, slopeDbPerOctTable[index (bpSlope, 6)]);

        const bool dynamic = value (bpDyn) > 0.5f;
        if (dynamic != band.dynamicEnabled)
        {
            band.dynamicEnabled = dynamic;
            band.needsRedesign = true;
        }
        band.dynThresholdDb = value (bpDthr);
        // Ratios below 1 are raised to 1.
        band.dynRatio = juce::jmax (value (bpDrat), 1.0f);

        const float attack = value (bpDatk);
        const float release = value (bpDrel);
        // Time constants are recomputed only when attack or release changes, not on every copy.
        if (differs (attack, band.dynAttackMs) || differs (release, band.dynReleaseMs))
        {
            band.dynAttackMs = attack;
            band.dynReleaseMs = release;
            band.updateTimeConstants();
        }

        eqEngine.soloFlags[i] = value (bpSolo) > 0.5f;
        // A band whose sidechain parameter is missing never uses the external sidechain.
        eqEngine.externalSidechainFlags[i] = p[bpExtsc] != nullptr && value (bpExtsc) > 0.5f;
    }
}

void BrelkEQAudioProcessor::copyGlobalParameters() noexcept
{
    eqEngine.inputGainDb = loadFinite (inGainParam, globalDefaults.inGain);
    eqEngine.outputGainDb = loadFinite (outGainParam, globalDefaults.outGain);
    eqEngine.autoGainEnabled = loadSwitch (autoGainParam, globalDefaults.autoGain);
    eqEngine.bypassed = loadSwitch (bypassParam, globalDefaults.bypass);
    eqEngine.midSide = loadIndex (chanModeParam, globalDefaults.chanMode, channelModeNames.size() - 1) == 1;
}

uint64_t BrelkEQAudioProcessor::computeParameterHash() const
{
    // The hash is FNV-1a over quantised values. Frequency is truncated to 0.1 Hz, so 1000.04 and
    // 1000.06 both give 10000 and hash alike. Gain and Q are truncated to hundredths. Routing and
    // dynamics are not mixed in, so changing them alone never reports a change.
    uint64_t h = fnv1aOffsetBasis;
    const auto word = [] (int v) { return (uint64_t) (int64_t) v; };

    for (int band = 0; band < numBands; ++band)
    {
        const auto& p = bandParams[band];
        const auto value = [&] (int k) { return loadFinite (p[k], bandParamDefaults[band][k]); };
        fnv1aMix (h, word (value (bpOn) > 0.5f ? 1 : 0));
        fnv1aMix (h, word (loadIndex (p[bpType], bandParamDefaults[band][bpType], 7)));
        fnv1aMix (h, word ((int) (value (bpFreq) * 10.0f)));
        fnv1aMix (h, word ((int) (value (bpGain) * 100.0f)));
        fnv1aMix (h, word ((int) (value (bpQ) * 100.0f)));
        fnv1aMix (h, word (loadIndex (p[bpSlope], bandParamDefaults[band][bpSlope], 6)));
        fnv1aMix (h, word (value (bpSolo) > 0.5f ? 1 : 0));
    }
    // Bypass is no part of the kernels: it crossfades around them.
    return h;
}
