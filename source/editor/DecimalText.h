#pragma once

#include <juce_core/juce_core.h>

// Numbers as the editor writes them. A value is rounded to the places shown, halves away
// from zero, as its decimal form reads: 15.05 shows 15.1 whether the float behind it is
// 15.0500002 or 15.0499992. Every readout goes through here, so that two readouts of one
// value (the graph's info box and a knob, say) never differ in the digits they share.
namespace DecimalText
{
    // The value rounded to 'places' decimals (0 for whole numbers); never -0.
    double rounded (double value, int places) noexcept;

    // "15.1", "-2.35", "440": exactly 'places' decimals, no sign for what rounds to zero.
    juce::String fixed (double value, int places);

    // As fixed, with a "+" before what is not negative once rounded ("+0.0", "+15.1").
    juce::String signedFixed (double value, int places);
}
