#pragma once

#include <juce_core/juce_core.h>

#include <array>

// One band of another instance, as far as the editor needs it to draw a marker.
struct InstanceBand
{
    bool enabled = false;
    int type = 0;
    float frequency = 1000.0f;
    float gainDb = 0.0f;
    float q = 0.7f;
    bool dynamic = false;
};

// One instance's shared band settings; also the parsed form of an instance file.
struct InstanceSnapshot
{
    static constexpr int numBands = 24;

    juce::String uuid;
    juce::String name;
    juce::int64 stamp = 0;
    bool bypassed = false;
    std::array<InstanceBand, numBands> bands {};
};

// Instance files come from any local program: texts longer than this are never parsed.
inline constexpr int maxInstanceFileBytes = 16 * 1024;

// The one-line JSON text of an instance file.
juce::String instanceSnapshotToJson (const InstanceSnapshot& snapshot);

// Fills `snapshot` from an instance file's text; false when the text is not a usable
// snapshot (not JSON, too large or too deeply nested, not an object, no "bands" array).
bool instanceSnapshotFromJson (const juce::String& text, InstanceSnapshot& snapshot);
