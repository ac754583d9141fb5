#pragma once

#include "SpectrumTraceMath.h"
#include "editor/render/PlotCanvas.h"

#include <array>
#include <vector>

class SpectrumAnalyser;

// What the graph's analyser traces are drawn from: the input trace (before the
// equaliser, while GHOST is on), the output trace and its peak hold.
//
// Paths are rebuilt only when an analyser publishes a new frame or the plot, the
// tilt, the rate or the device scale change; every buffer is a member, so a frame
// allocates nothing once the plot's width has been seen. What is painted are lines
// through the columns, at most one per device pixel, less the points that lie on the
// line through their neighbours; fill and strokes share them. Where the input trace
// is shown, the two fills are drawn as three areas: under both traces at once, with
// the two gradients composed into one, and the parts under one trace only.
struct SpectrumTraces
{
    // Columns closer than this (device pixels) to the line through their neighbours are left out.
    static constexpr float pointTolerance = 0.08f;

    SpectrumAnalyser* preAnalyser = nullptr;
    SpectrumAnalyser* postAnalyser = nullptr;
    bool showInputTrace = true;
    float tiltDbPerOctave = 0.0f;

    // Appends one trace over `area` (binsDb: the analyser's 2048 levels in dB).
    void buildTracePath (juce::Path& path, const float* binsDb, double sampleRate,
                         juce::Rectangle<float> area, bool closeForFill);

    // Input trace (when shown), output trace and peak-hold trace.
    // With `grid` on the graph's own frame (PlotCanvas::drawsIntoFrame), the areas under
    // the traces and the lines are drawn into its pixels directly; otherwise through g.
    // A paint takes the analysers' newest frames only when it covers the whole plot and
    // no advanceFrames has pinned the traces since the last paint: a partial repaint
    // draws what its surroundings show.
    void paintTraces (juce::Graphics& g, juce::Rectangle<float> plot, const PlotCanvas::Grid& grid = {});

    // Brings the traces to the analysers' newest frames over `plot`, at the scale of the
    // last paint, and pins them for the next paint. Adds to `changed` the areas where
    // anything the traces draw may differ from before: below both the old and the new
    // line a fill's pixels stay as they were. False when the change has no such bound
    // (nothing painted yet, a trace appeared or vanished, the plot changed): then the
    // whole plot needs painting.
    bool advanceFrames (juce::Rectangle<float> plot, juce::RectangleList<float>& changed);

private:
    struct Trace
    {
        juce::Path open, closed;
        std::vector<float> ys;   // every column's height, for the shared fills
        int frame = -1;
        double sampleRate = 0.0;
        float tilt = 0.0f, scale = 0.0f;
        juce::Rectangle<float> area;
        bool valid = false;
    };

    int computeLevels (const float* binsDb, double sampleRate, juce::Rectangle<float> area);
    void appendPath (juce::Path& path, int count, juce::Rectangle<float> area, bool closeForFill) const;
    void refresh (const SpectrumAnalyser& analyser, juce::Rectangle<float> plot, float scale, Trace& smoothedTrace, Trace* peakTrace,
                  bool takeNewFrame = true);
    void rebuild (Trace& trace, const float* binsDb, int frame, double sampleRate, juce::Rectangle<float> plot, float scale);

    void buildSharedFills (juce::Rectangle<float> plot, float scale);

    std::array<float, TraceMath::numBins> smoothedFrame {}, peakFrame {};
    std::array<double, TraceMath::numBins> amplitudes {};
    std::array<bool, TraceMath::numBins> validBins {};
    std::vector<float> xs, levels, scratch;
    std::vector<TraceMath::BinRange> columnRanges;   // per column, kept while the plot and the rate stay
    std::vector<double> columnOctaves;
    juce::Rectangle<float> columnsArea;
    double columnsRate = 0.0;
    Trace input, output, peak;
    juce::Path underBoth, inputOnly, outputOnly;
    // The same three areas as the columns' upper and lower edges, for filling into the frame.
    std::vector<PlotCanvas::Edge> underBothEdges, inputOnlyEdges, outputOnlyEdges;
    int sharedEdgeCount = 0;
    PlotCanvas::Pen pen;
    int sharedInputFrame = -1, sharedOutputFrame = -1;
    float paintedScale = 0.0f;
    bool pinned = false;
    // The lines as they were before advanceFrames, one per trace.
    std::array<std::vector<float>, 3> formerYs;
};
