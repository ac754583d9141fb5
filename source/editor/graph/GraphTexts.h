#pragma once

#include <juce_core/juce_core.h>

// The short texts the response graph paints (numbers rounded as DecimalText does): the selected band's readouts, the live
// gain badges of dynamic bands, the dynamics overlay's labels, the node badges and
// the other instances' summary.
namespace GraphTexts
{
    // "440 Hz", "2.50 kHz", "12.3 kHz".
    juce::String readoutFrequency (float hz);
    // "+0.0 dB", "-4.5 dB" (a plus sign from 0 up).
    juce::String readoutGain (float db);
    // "0.71".
    juce::String readoutQ (float q);

    // A dynamic band's live curve and badge show only from this much live gain.
    bool showsLiveGain (float liveGainDb) noexcept;
    // "-3.5 dB", "+1.2 dB".
    juce::String liveGainBadge (float liveGainDb);

    // "THR -24 dB" (the threshold rounded to whole dB).
    juce::String thresholdLabel (float thresholdDb);
    // "-3.5 dB GR".
    juce::String gainReductionLabel (float liveGainDb);

    // "DYN", or "DYN · SC" for a band triggered by the external sidechain.
    juce::String dynamicBadge (bool externalSidechain);

    // "L", "R", "M", "S" for routings 1 to 4, empty for Stereo (routings limited to 0..4).
    juce::String channelLetter (int channelRouting);

    // "+3 LINKED  -  7 BANDS".
    juce::String linkedSummary (int instances, int bands);

    // "BAND 4" for band index 3.
    juce::String bandTitle (int bandIndex);

    // Smallest height on screen, in device pixels, of the grid's labels.
    constexpr float minimumLabelPixels = 8.0f;
    // A font height (component units) that is at least minimumLabelPixels high at deviceScale.
    float legibleHeight (float height, float deviceScale) noexcept;
}
