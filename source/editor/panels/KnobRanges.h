#pragma once

#include <juce_core/juce_core.h>

// Logarithmic remapping for knob ranges: equal knob travel per ratio of value.
double logRangeFrom0To1 (double start, double end, double proportion);
double logRangeTo0To1 (double start, double end, double value);

// A knob range from start to end (both above zero) that spreads its ratios evenly.
juce::NormalisableRange<double> makeLogKnobRange (double start, double end);

// A parameter's float value moved back onto its own grid (start + n * interval) in
// double precision, so a knob with a coarser step snaps it as the decimal value it
// stands for: 0.05 stored as 0.0499992f becomes 0.05, which a 0.1 step shows as 0.1.
// Without an interval the value is returned as it is.
double parameterValueOnGrid (float value, float start, float interval);
