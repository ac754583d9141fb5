#pragma once

#include "eq/EQEngine.h"

#include <complex>
#include <cstdint>

class BrelkEQAudioProcessor;

// What the graph shows and hit-tests: one consistent copy of every band's settings
// and design. While audio runs it is the engine's own copy; when no block has run
// for a while (a stopped host, the app without an audio device) the engine's records
// stand still, so the copy is designed here from the parameters instead, with the
// engine's design, and the graph still follows every edit. The engine's records are
// only ever read.
class GraphBandView
{
public:
    static constexpr int numBands = EQEngineDesign::numBands;
    // Without a processed block for this long the parameters are shown directly.
    static constexpr double engineQuietMs = 100.0;

    // Message thread. nowMs: a steady clock in milliseconds.
    void refresh (const BrelkEQAudioProcessor& processor, double nowMs) noexcept;

    // After the graph's own parameter writes: the parameters are shown (and hit-tested)
    // until the engine has run a block that began after the writes, so that an edit
    // shows at once and not one audio block later.
    void refreshAfterEdit (const BrelkEQAudioProcessor& processor, double nowMs) noexcept;

    const BandDesign& band (int index) const noexcept { return design.bands[index]; }
    bool isEnabled (int index) const noexcept { return design.bands[index].enabled; }
    bool isSoloed (int index) const noexcept { return design.soloFlags[index]; }
    bool isBypassed() const noexcept { return design.bypassed; }
    const EQEngineDesign& getDesign() const noexcept { return design; }

    // Whether the last refresh took the engine's copy rather than the parameters'.
    bool isFollowingEngine() const noexcept { return followingEngine; }

    // The lowest band not in use, -1 when all are.
    int findFreeBand() const noexcept;

    // Replaces the copy (tests, and callers that designed bands themselves).
    void setDesign (const EQEngineDesign& newDesign) noexcept { design = newDesign; }

private:
    void readParameters (const BrelkEQAudioProcessor& processor) noexcept;

    EQEngineDesign design;
    uint32_t lastBlockCount = 0;
    double lastBlockSeenMs = 0.0;
    bool blockEverSeen = false;
    bool followingEngine = false;
    bool awaitingEngine = false;
    uint32_t blockCountAtEdit = 0;
};
