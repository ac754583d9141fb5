/*
 * Formats meter values as text through DecimalText, turning tiny magnitudes into zero so that the
 * sign does not flicker. Also converts the phase-fix amount between a 0..1 fraction and a
 * percentage.
 */
#include "MeterText.h"

#include "editor/DecimalText.h"

#include <cmath>

namespace MeterText
{
    juce::String oneDecimal (float value)
    {
        return DecimalText::fixed (std::abs (value) < 0.05f ? 0.0f : value, 1);
    }

    juce::String signedTwoDecimals (float value)
    {
        // Below half a hundredth the sign would read as noise: show +0.00.
        const auto shown = std::abs (value) < 0.005f ? 0.0f : value;
        return DecimalText::signedFixed (shown, 2);
    }

    juce::String twoDecimals (float value)
    {
        return DecimalText::fixed (value, 2);
    }

    juce::String percentFromAmount (double amount)
    {
        return DecimalText::fixed (amount * 100.0, 0) + "%";
    }

    double amountFromPercent (const juce::String& text)
    {
        // getDoubleValue reads the leading number and ignores a trailing "%", so "25%" gives 25,
        // then 0.25.
        return text.trim().getDoubleValue() / 100.0;
    }
}
