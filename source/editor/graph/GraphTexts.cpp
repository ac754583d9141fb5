/*
 * Formats the graph's labels, with all decimal rounding done by DecimalText, and raises small font
 * heights so labels stay legible at low device scales.
 */
#include "GraphTexts.h"

#include "editor/DecimalText.h"

#include <algorithm>
#include <cmath>

namespace GraphTexts
{
juce::String readoutFrequency (float hz)
{
    if (hz >= 1000.0f)
        return DecimalText::fixed (hz / 1000.0, hz < 10000.0f ? 2 : 1) + " kHz";

    return DecimalText::fixed (hz, 0) + " Hz";
}

juce::String readoutGain (float db)
{
    return DecimalText::signedFixed (db, 1) + " dB";
}

juce::String readoutQ (float q)
{
    return DecimalText::fixed (q, 2);
}

bool showsLiveGain (float liveGainDb) noexcept
{
    // Live gains smaller than 0.05 dB in size, such as -0.04, are hidden.
    return std::abs (liveGainDb) >= 0.05f;
}

juce::String liveGainBadge (float liveGainDb)
{
    return DecimalText::signedFixed (liveGainDb, 1) + " dB";
}

juce::String thresholdLabel (float thresholdDb)
{
    return "THR " + DecimalText::fixed (thresholdDb, 0) + " dB";
}

juce::String gainReductionLabel (float liveGainDb)
{
    return DecimalText::fixed (liveGainDb, 1) + " dB GR";
}

juce::String dynamicBadge (bool externalSidechain)
{
    if (! externalSidechain)
        return "DYN";

    return juce::String (juce::CharPointer_UTF8 ("DYN \xc2\xb7 SC"));
}

juce::String channelLetter (int channelRouting)
{
    static const char* const letters[] = { "", "L", "R", "M", "S" };
    // Out-of-range routings are clamped, so -1 shows nothing and 9 shows the last letter.
    return letters[juce::jlimit (0, 4, channelRouting)];
}

juce::String linkedSummary (int instances, int bands)
{
    return "+" + juce::String (instances) + " LINKED  -  " + juce::String (bands) + " BANDS";
}

juce::String bandTitle (int bandIndex)
{
    return "BAND " + juce::String (bandIndex + 1);
}
}

float GraphTexts::legibleHeight (float height, float deviceScale) noexcept
{
    // At device scale 0.5 a height of 8.5 grows to 16, which is 8 device pixels; at scale 2 it
    // stays 8.5. A scale of zero or below leaves the height unchanged.
    return deviceScale > 0.0f ? std::max (height, minimumLabelPixels / deviceScale) : height;
}
