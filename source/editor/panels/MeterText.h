#pragma once

#include <juce_core/juce_core.h>

// Texts of the meter column and the check overlay.
namespace MeterText
{
    // One decimal; magnitudes below 0.05 print as 0.0 (never "-0.0").
    juce::String oneDecimal (float value);

    // The equaliser's change of correlation: a leading "+" when not negative, two decimals.
    juce::String signedTwoDecimals (float value);

    // Two decimals (the correlation).
    juce::String twoDecimals (float value);

    // The phase-fix amount (0..1) as a whole percentage, and back from what was typed
    // ("25" or "25%" give 0.25).
    juce::String percentFromAmount (double amount);
    double amountFromPercent (const juce::String& text);
}
