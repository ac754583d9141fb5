/*
 * Formats knob values as short texts with units, and parses typed text back into values. Fewer
 * decimals are used as the magnitude grows, so each text keeps about three significant digits.
 */
#include "KnobValueText.h"

#include "editor/DecimalText.h"

#include <cmath>
#include <limits>

namespace
{
    // Rounded half away from zero, written without a decimal point.
    juce::String whole (double x)
    {
        // NaN would pass through jlimit unchanged, so it is caught first. Infinite and huge values
        // are clamped to the int range before formatting.
        if (std::isnan (x))
            return "0";

        const auto limit = (double) std::numeric_limits<int>::max();
        return DecimalText::fixed (juce::jlimit (-limit, limit, x), 0);
    }

    juce::String decimals (double x, int places)
    {
        return DecimalText::fixed (x, places);
    }
}

juce::String frequencyToText (double hz)
{
    // Worked cases: 1234 Hz shows "1.23 kHz", 12345 Hz shows "12.3 kHz", 440 Hz shows "440 Hz" and
    // 63.5 Hz shows "63.5 Hz".
    if (hz >= 1000.0)
        return decimals (hz / 1000.0, hz < 10000.0 ? 2 : 1) + " kHz";

    if (hz >= 100.0)
        return whole (hz) + " Hz";

    return decimals (hz, 1) + " Hz";
}

double textToFrequency (const juce::String& text)
{
    const auto lower = text.toLowerCase().trim();
    // Any 'k' in the text, as in "2.5k" or "2.5 kHz", multiplies the number by 1000. The unit
    // letters and spaces are stripped before parsing.
    const auto kilo = lower.containsChar ('k');
    const auto value = lower.removeCharacters ("hzkHZK ").trim().getDoubleValue();
    return kilo ? value * 1000.0 : value;
}

juce::String gainToText (double db)
{
    return decimals (db, std::abs (db) < 10.0 ? 2 : 1) + " dB";
}

double textToGain (const juce::String& text)
{
    return text.removeCharacters ("dB ").getDoubleValue();
}

juce::String qToText (double q)
{
    return "Q " + decimals (q, q < 1.0 ? 3 : 2);
}

double textToQ (const juce::String& text)
{
    return text.removeCharacters ("Q ").getDoubleValue();
}

juce::String msToText (double ms)
{
    if (ms >= 100.0)
        return whole (ms) + " ms";

    return decimals (ms, 1) + " ms";
}

double textToMs (const juce::String& text)
{
    return text.removeCharacters ("ms ").getDoubleValue();
}

juce::String ratioToText (double ratio)
{
    return decimals (ratio, 1) + ":1";
}

double textToRatio (const juce::String& text)
{
    // The number ends at the ":" of the ":1" suffix.
    return text.removeCharacters (" ").getDoubleValue();
}

juce::String percentToText (double proportion)
{
    return whole (100.0 * proportion) + "%";
}

double textToPercent (const juce::String& text)
{
    // Typed "75%" reads back as 0.75, which inverts percentToText.
    return text.removeCharacters ("% ").getDoubleValue() * 0.01;
}
