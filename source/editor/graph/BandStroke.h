#pragma once

#include "TraceAreaRaster.h"

#include <vector>

// A stroke (bevelled joins, butt caps) of a polyline whose x only grows, as the band
// between its upper and lower edges at each point's x: what TraceAreaRaster fills.
// Each point's edges are exactly the stroke's there, so along straight runs the band is
// the stroke itself; between points it differs only where the stroke's outline bends.
class BandStroke
{
public:
    // Points k = 0, step, 2 step ... and the last of xs/ys (count of them) into `edges`
    // (grown as needed); `thickness` in the same units. Returns the number of edges.
    int build (const float* xs, const float* ys, int count, int step, float thickness,
               std::vector<TraceAreaRaster::Point>& edges);

private:
    std::vector<juce::Point<float>> vertices, normals;   // kept between strokes (storage reused)
};
