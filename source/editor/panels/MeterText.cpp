#include "MeterText.h"

#include <cmath>

namespace MeterText
{
    juce::String oneDecimal (float value)
    {
        return juce::String (std::abs (value) < 0.05f ? 0.0f : value, 1);
    }

    juce::String signedTwoDecimals (float value)
    {
        // Below half a hundredth the sign would read as noise: show +0.00.
        const auto shown = std::abs (value) < 0.005f ? 0.0f : value;
        return (shown >= 0.0f ? "+" : "") + juce::String (shown, 2);
    }

    juce::String percentFromAmount (double amount)
    {
        return juce::String (juce::roundToInt (amount * 100.0)) + "%";
    }

    double amountFromPercent (const juce::String& text)
    {
        return text.trim().getDoubleValue() / 100.0;
    }
}
