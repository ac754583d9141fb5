#pragma once

#include "state/InstanceSnapshot.h"

#include <vector>

// The other instances' bands as markers: one per enabled band between 20 Hz and
// 20 kHz, dimmer for a bypassed instance. Every enabled band counts in the summary,
// drawn or not.
struct LinkedMarker
{
    float frequency = 1000.0f;
    float gainDb = 0.0f;
    int type = 0;
    bool dynamic = false;
    float alpha = 0.45f;
};

struct LinkedMarkerSet
{
    std::vector<LinkedMarker> markers;
    int instances = 0;
    int bands = 0;
};

void collectLinkedMarkers (const std::vector<InstanceSnapshot>& others, LinkedMarkerSet& out);
