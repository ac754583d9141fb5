#pragma once

#include <juce_graphics/juce_graphics.h>

// Appends a curve sampled at increasing x to a path as a polyline, leaving out the
// samples that lie within `tolerance` (vertically) of the segment the kept samples
// draw. Flat stretches of a response (most of a bell's width) become one segment, so
// filling and stroking the path costs far less, while no dropped sample is further
// than the tolerance from the line drawn.
class PolylineReducer
{
public:
    explicit PolylineReducer (float toleranceInPixels) noexcept : tolerance (toleranceInPixels) {}

    // The first sample: starts a new sub-path there, or draws a line to it.
    void start (juce::Path& path, float x, float y, bool startNewSubPath);
    // Every further sample, x increasing (samples that are not are all kept).
    void add (juce::Path& path, float x, float y);
    // Writes the last sample; call once after the last add.
    void finish (juce::Path& path);

    // Samples written to the path since start.
    int getPointsWritten() const noexcept { return written; }

private:
    void emit (juce::Path& path, juce::Point<float> p);

    float tolerance;
    juce::Point<float> anchor, candidate;
    float lowSlope = 0.0f, highSlope = 0.0f;
    bool hasCandidate = false;
    int written = 0;
};
