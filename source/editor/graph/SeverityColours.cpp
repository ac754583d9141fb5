/*
 * Maps a severity or zone state to one of three colours, clamping out-of-range values to the
 * nearest end.
 */
#include "SeverityColours.h"

juce::Colour getSeverityColour (int severity)
{
    static const juce::Colour colours[] { juce::Colour (0xff7bd88f), juce::Colour (0xffffc24b), juce::Colour (0xffff6b35) };
    return colours[juce::jlimit (0, 2, severity)];
}
