#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Which bands' pictures keep changing (a dragged node, a dynamic band at work) and
// which stand still. Bands that stand still are drawn from kept images; a band
// whose look changes again within `settleMs` of its last change is drawn live until
// it has stood still that long, so a band that keeps moving does not make the kept
// images be redrawn at every frame, while a single change (a click) redraws them once.
class BandSettling
{
public:
    static constexpr int numBands = 24;
    static constexpr double settleMs = 250.0;

    // looks: a key per band that changes whenever its picture does. nowMs: a steady clock.
    void update (const std::array<uint64_t, numBands>& looks, double nowMs) noexcept;

    bool isLive (int band) const noexcept { return bands[(std::size_t) band].live; }

private:
    struct Band
    {
        uint64_t look = 0;
        double lastChangeMs = 0.0;
        bool seen = false, changedBefore = false, live = false;
    };

    std::array<Band, numBands> bands {};
};
