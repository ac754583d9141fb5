#include "DecimalText.h"

#include <cmath>

namespace DecimalText
{
double rounded (double value, int places) noexcept
{
    if (! std::isfinite (value))
        return value;

    const auto scale = std::pow (10.0, (double) places);
    // A float is within a few millionths of its decimal value: the scaled value is first
    // brought to three decimals below the shown places, where that error does not reach,
    // so that a value ending in 5 rounds up whichever side of it the float fell.
    const auto asWritten = std::round (value * scale * 1000.0) / 1000.0;
    return std::round (asWritten) / scale + 0.0;
}

juce::String fixed (double value, int places)
{
    const auto r = rounded (value, places);

    if (! std::isfinite (r))
        return juce::String (value, places);

    if (places <= 0)
        return juce::String ((juce::int64) r);

    // The digits of r are exact to far more places than these, so JUCE's own rounding
    // of them cannot tip a digit.
    return juce::String (r == 0.0 ? 0.0 : r, places);
}

juce::String signedFixed (double value, int places)
{
    return (rounded (value, places) >= 0.0 ? "+" : "") + fixed (value, places);
}
}
