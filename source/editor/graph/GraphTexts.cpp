#include "GraphTexts.h"

#include <algorithm>
#include <cmath>

namespace GraphTexts
{
juce::String readoutFrequency (float hz)
{
    if (hz >= 1000.0f)
        return juce::String (hz / 1000.0f, hz < 10000.0f ? 2 : 1) + " kHz";

    return juce::String ((int) (hz + 0.5f)) + " Hz";
}

juce::String readoutGain (float db)
{
    db += 0.0f; // no "+-0.0" for a negative zero
    return (db >= 0.0f ? "+" : "") + juce::String (db, 1) + " dB";
}

juce::String readoutQ (float q)
{
    return juce::String (q, 2);
}

bool showsLiveGain (float liveGainDb) noexcept
{
    return std::abs (liveGainDb) >= 0.05f;
}

juce::String liveGainBadge (float liveGainDb)
{
    return (liveGainDb > 0.0f ? "+" : "") + juce::String (liveGainDb, 1) + " dB";
}

juce::String thresholdLabel (float thresholdDb)
{
    return "THR " + juce::String ((int) thresholdDb) + " dB";
}

juce::String gainReductionLabel (float liveGainDb)
{
    return juce::String (liveGainDb, 1) + " dB GR";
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
    return deviceScale > 0.0f ? std::max (height, minimumLabelPixels / deviceScale) : height;
}
