/*
 * Condenses everything a graph tick could change into hash keys, so the editor repaints only when
 * a key differs from the last tick's. It also tells whether the band view keeps moving on its own
 * while audio runs.
 */
#include "GraphTickKey.h"

#include "editor/ParameterValuesKey.h"
#include "editor/LayerKey.h"
#include "processor/BrelkEQAudioProcessor.h"

#include <cstring>

namespace
{
    // Doubles enter by their bit pattern, so any change, even in the last bit, changes the key.
    void addDouble (LayerKey& key, double value) noexcept
    {
        uint64_t bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        key.add (bits);
    }

    void addBand (LayerKey& key, const BandDesign& band) noexcept
    {
        key.add (band.enabled).add (band.type).add (band.frequency).add (band.gainDb).add (band.q)
           .add (band.slopeDbPerOct).add (band.channelRouting).add (band.dynamicEnabled).add (band.dynThresholdDb)
           .add (band.dynRatio).add (band.dynamicGainDb).add (band.numSections);
        addDouble (key, band.sampleRate);

        // The coefficients glide after an edit while audio runs, and the curves follow them.
        for (int s = 0; s < juce::jlimit (0, BandDesign::maxSections, band.numSections); ++s)
        {
            // Only sections below the clamped count enter, so stale sections beyond numSections
            // never change the key.
            const auto& c = band.sections[s];
            for (auto v : { c.b0, c.b1, c.b2, c.a1, c.a2 })
                addDouble (key, v);
        }
    }
}

uint64_t graphTickKey (const GraphTickInputs& in)
{
    LayerKey key;
    const auto& design = in.bands.getDesign();

    for (int b = 0; b < GraphBandView::numBands; ++b)
    {
        addBand (key, design.bands[b]);
        key.add (design.soloFlags[b]);
    }

    // Switching between the engine's copy and the parameters counts as a change even when the two
    // designs match.
    key.add (design.bypassed).add (in.bands.isFollowingEngine());
    addDouble (key, design.sampleRate);

    // parameterValuesKey folds the processor's parameters into one value, which is added here like
    // any other field.
    key.add (parameterValuesKey (in.processor));

    key.add (in.linked.instances).add (in.linked.bands);
    for (const auto& m : in.linked.markers)
        key.add (m.frequency).add (m.gainDb).add (m.type).add (m.dynamic).add (m.alpha);

    return key.get();
}

uint64_t zoneStripKey (const ProblemZoneTable& zones, int statusSeverity, const juce::String& statusText)
{
    LayerKey key;

    for (const auto& zone : zones)
        key.add (zone.state);

    return key.add (statusSeverity).add (statusText).get();
}

bool graphIsAnimating (const GraphBandView& bands) noexcept
{
    if (! bands.isFollowingEngine())
        return false;

    // Only an enabled band with dynamics turned on keeps the picture moving; a disabled dynamic
    // band does not.
    for (int b = 0; b < GraphBandView::numBands; ++b)
        if (bands.isEnabled (b) && bands.band (b).dynamicEnabled)
            return true;

    return false;
}

bool zoneStripIsAnimating (const GraphBandView& bands, const ProblemZoneTable& zones) noexcept
{
    if (! bands.isFollowingEngine())
        return false;

    // Zone states of zero or below count as unflagged.
    for (const auto& zone : zones)
        if (zone.state > 0)
            return true;

    return false;
}
