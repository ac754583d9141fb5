#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

// What one peer process reported on its standard output, one line per event:
//   "<ms> START <uuid>"                after its first publish
//   "<ms> TICK [<uuid>=<gain> ...]"    after each scan: the others it saw, band 7's gain
//   "<ms> END"                         when it leaves
struct InstancePeerLog
{
    struct Tick
    {
        juce::int64 timeMs = 0;
        std::map<juce::String, float> gainsByUuid;
    };

    juce::String uuid;
    juce::int64 startMs = -1;
    juce::int64 endMs = -1;
    std::vector<Tick> ticks;

    static InstancePeerLog parse (const juce::String& output);

    // Time of the first tick at or after `fromMs` that shows `otherUuid` with `gain`; -1 if none.
    juce::int64 firstSighting (const juce::String& otherUuid, float gain, juce::int64 fromMs) const;
    // Time of the first tick at or after `fromMs` that does not show `otherUuid`; -1 if none.
    juce::int64 firstAbsence (const juce::String& otherUuid, juce::int64 fromMs) const;
    // Time of the last tick that shows `otherUuid`; -1 if none.
    juce::int64 lastSighting (const juce::String& otherUuid) const;
};

inline constexpr int peerBandIndex = 7;
