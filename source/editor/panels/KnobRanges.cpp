/*
 * Maps knob positions to and from values on a ratio scale, and snaps float parameter values back
 * onto their step grid in double precision; makeLogKnobRange wires the two mappings into a range.
 */
#include "KnobRanges.h"

#include <cmath>

// Start must be above zero. For example, proportion 0.5 between 20 and 20000 gives 20 * 1000^0.5,
// about 632.
double logRangeFrom0To1 (double start, double end, double proportion)
{
    return start * std::pow (end / start, proportion);
}

double logRangeTo0To1 (double start, double end, double value)
{
    return std::log (value / start) / std::log (end / start);
}

juce::NormalisableRange<double> makeLogKnobRange (double start, double end)
{
    return { start, end, logRangeFrom0To1, logRangeTo0To1 };
}

double parameterValueOnGrid (float value, float start, float interval)
{
    if (! (interval > 0.0f) || ! std::isfinite (value))
        return value;

    // Steps such as 0.01f are not exact in binary: work with steps per unit instead.
    const double perUnit = 1.0 / (double) interval;
    const double roundedPerUnit = std::round (perUnit);
    // A step of 0.01f gives perUnit near 100, so the value is rounded to hundredths. A step of 0.3
    // gives 3.33 per unit, misses the check, and is divided directly.
    if (roundedPerUnit >= 1.0 && std::abs (perUnit - roundedPerUnit) < 1e-3)
        return (double) start + std::round (((double) value - start) * roundedPerUnit) / roundedPerUnit;

    return (double) start + std::round (((double) value - start) / interval) * (double) interval;
}
