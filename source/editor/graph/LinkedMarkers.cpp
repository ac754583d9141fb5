/*
 * Rebuilds the whole set on each call from the other instances' snapshots. It clears the previous
 * markers and counts instances and enabled bands for the summary.
 */
#include "LinkedMarkers.h"

void collectLinkedMarkers (const std::vector<InstanceSnapshot>& others, LinkedMarkerSet& out)
{
    out.markers.clear();
    out.instances = (int) others.size();
    out.bands = 0;

    for (const auto& snapshot : others)
    {
        const auto alpha = snapshot.bypassed ? 0.18f : 0.45f;

        for (const auto& band : snapshot.bands)
        {
            if (! band.enabled)
                continue;

            // The band is counted before the range check, so an enabled band outside 20 Hz..20 kHz
            // adds to the summary but gets no marker.
            ++out.bands;

            if (band.frequency < 20.0f || band.frequency > 20000.0f)
                continue;

            out.markers.push_back ({ band.frequency, band.gainDb, band.type, band.dynamic, alpha });
        }
    }
}
