#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

// What one peer process reported on its standard output, one line per event:
//   "<ms> START <uuid>"                              after its first publish
//   "<scan ms> TICK <publish ms> [<uuid>=<gain> ...]"  after each scan: when the scan
//       and the publish before it began, and the others it saw with band 7's gain
//   "<ms> END"                                       when it leaves
struct InstancePeerLog
{
    struct Tick
    {
        juce::int64 timeMs = 0;      // when the scan began
        juce::int64 publishMs = 0;   // when the publish before it began
        std::map<juce::String, float> gainsByUuid;
    };

    juce::String uuid;
    juce::int64 startMs = -1;
    juce::int64 endMs = -1;
    std::vector<Tick> ticks;

    static InstancePeerLog parse (const juce::String& output);

    // The ticks whose scan began in [fromMs, toMs).
    std::vector<Tick> ticksBetween (juce::int64 fromMs, juce::int64 toMs) const;
    // When the last publish began; -1 if none.
    juce::int64 lastPublishMs() const;
};

inline constexpr int peerBandIndex = 7;
