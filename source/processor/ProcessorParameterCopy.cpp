#include "BrelkEQAudioProcessor.h"

#include <cmath>

namespace
{
    // A NaN on either side counts as a change.
    bool differs (float a, float b) { return ! (a == b); }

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
    for (int i = 0; i < numBands; ++i)
    {
        auto& band = eqEngine.bands[i];
        const auto& p = bandParams[i];

        band.enabled = p[bpOn]->load() > 0.5f;
        storeRedesigning (band, band.type, (int) p[bpType]->load());
        storeRedesigning (band, band.frequency, p[bpFreq]->load());
        storeRedesigning (band, band.gainDb, p[bpGain]->load());
        storeRedesigning (band, band.q, p[bpQ]->load());
        band.channelRouting = juce::jlimit (0, 4, (int) p[bpChan]->load());
        storeRedesigning (band, band.slopeDbPerOct, slopeDbPerOctTable[juce::jlimit (0, 6, (int) p[bpSlope]->load())]);

        const bool dynamic = p[bpDyn]->load() > 0.5f;
        if (dynamic != band.dynamicEnabled)
        {
            band.dynamicEnabled = dynamic;
            band.needsRedesign = true;
        }
        band.dynThresholdDb = p[bpDthr]->load();
        band.dynRatio = juce::jmax (p[bpDrat]->load(), 1.0f);

        const float attack = p[bpDatk]->load();
        const float release = p[bpDrel]->load();
        if (differs (attack, band.dynAttackMs) || differs (release, band.dynReleaseMs))
        {
            band.dynAttackMs = attack;
            band.dynReleaseMs = release;
            band.updateTimeConstants();
        }

        eqEngine.soloFlags[i] = p[bpSolo]->load() > 0.5f;
        eqEngine.externalSidechainFlags[i] = p[bpExtsc] != nullptr && p[bpExtsc]->load() > 0.5f;
    }

    eqEngine.inputGainDb = inGainParam->load();
    eqEngine.outputGainDb = outGainParam->load();
    eqEngine.autoGainEnabled = autoGainParam->load() > 0.5f;
    eqEngine.bypassed = bypassParam->load() > 0.5f;
    eqEngine.midSide = (int) chanModeParam->load() == 1;
}

uint64_t BrelkEQAudioProcessor::computeParameterHash() const
{
    uint64_t h = fnv1aOffsetBasis;
    const auto word = [] (int v) { return (uint64_t) (int64_t) v; };

    for (int band = 0; band < numBands; ++band)
    {
        const auto& p = bandParams[band];
        fnv1aMix (h, word (p[bpOn]->load() > 0.5f ? 1 : 0));
        fnv1aMix (h, word ((int) p[bpType]->load()));
        fnv1aMix (h, word ((int) (p[bpFreq]->load() * 10.0f)));
        fnv1aMix (h, word ((int) (p[bpGain]->load() * 100.0f)));
        fnv1aMix (h, word ((int) (p[bpQ]->load() * 100.0f)));
        fnv1aMix (h, word ((int) p[bpSlope]->load()));
        fnv1aMix (h, word (p[bpSolo]->load() > 0.5f ? 1 : 0));
    }
    // Bypass is no part of the kernels: it crossfades around them.
    return h;
}
