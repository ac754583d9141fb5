#include "PresetStateHash.h"

juce::int64 hashParameterState (juce::AudioProcessorValueTreeState& state)
{
    // copyState flushes the latest parameter values into the tree first.
    const auto copy = state.copyState();
    juce::String text;

    if (copy.isValid())
        if (auto xml = copy.createXml())
            text = xml->toString();

    return text.hashCode64();
}
