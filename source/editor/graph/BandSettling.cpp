/*
 * Tracks each band's look key over time and marks a band live while its changes follow one another
 * within settleMs.
 */
#include "BandSettling.h"

void BandSettling::update (const std::array<uint64_t, numBands>& looks, double nowMs) noexcept
{
    for (std::size_t b = 0; b < bands.size(); ++b)
    {
        auto& band = bands[b];

        if (! band.seen)
        {
            // The first sighting records the look without counting it as a change, so a band is
            // never live on its first update.
            band = { looks[b], nowMs, true, false, false };
            continue;
        }

        // Taken before the new change is recorded, so it measures the gap from the previous
        // change.
        const auto recent = band.changedBefore && nowMs - band.lastChangeMs < settleMs;

        if (looks[b] != band.look)
        {
            // Changes at 1000 ms and 1100 ms make the band live (a 100 ms gap). It stays live
            // until an update at 1350 ms or later finds no change, while a lone change at 1000 ms
            // never makes it live.
            band.live = band.live || recent;
            band.look = looks[b];
            band.lastChangeMs = nowMs;
            band.changedBefore = true;
        }
        else if (! recent)
        {
            band.live = false;
        }
    }
}
