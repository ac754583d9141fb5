#pragma once

#include <juce_core/juce_core.h>

// One peer process: a processor with band 7 set to `gainDb`, whose publisher (on the
// default instances folder) publishes and scans every peerTickMs like an open editor
// for at least `lifetimeMs` after it first sees another peer (or peerAloneLimitMs when
// it sees none), and then until `stopFile` exists (when one is named). It then ends
// cleanly, or abandons its file as a crash would.
struct InstancePeerOptions
{
    float gainDb = 0.0f;
    int lifetimeMs = 1000;
    bool endCleanly = true;
    juce::File stopFile;
};

inline constexpr int peerTickMs = 150;
inline constexpr int peerAloneLimitMs = 30000;

int runInstancePeer (const InstancePeerOptions& options);
