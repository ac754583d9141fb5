#pragma once

#include "GraphGeometry.h"
#include "eq/EQEngine.h"

#include <array>
#include <complex>
#include <vector>

// The sampled response curves of the graph: every enabled band's magnitude at each
// pixel column of the plot, its area and line paths, and the summed curve.
//
// A band is evaluated again only when its coefficients (rate, sections, on/off) or
// the plot rectangle change, so between edits a frame evaluates no filter at all.
// The summed curve is the product of the cached band magnitudes in band order, the
// same arithmetic as EQEngineDesign::getMagnitudeAt, honouring the copy's bypass and
// solo. Buffers and paths are members reused from frame to frame: once the plot's
// width has been seen an update allocates nothing. The paths leave out samples that
// lie on the line through their neighbours (within pathTolerance).
class ResponseCurveCache
{
public:
    static constexpr int numBands = EQEngineDesign::numBands;
    // Samples closer than this (pixels) to the line drawn through their neighbours are left out of the paths.
    static constexpr float pathTolerance = 0.02f;

    // Brings every band's curve and the summed curve up to date with `design`.
    void update (const EQEngineDesign& design, const GraphGeometry& geometry);

    const juce::Path& getAreaPath (int band) const noexcept { return bands[(size_t) band].area; }
    const juce::Path& getLinePath (int band) const noexcept { return bands[(size_t) band].line; }
    const juce::Path& getSummedPath() const noexcept { return summedPath; }

    // Change counters: a band's paths, and the summed path, are new when these change.
    int getBandVersion (int band) const noexcept { return bands[(size_t) band].version; }
    int getSummedVersion() const noexcept { return summedVersion; }

    // Columns sampled (trunc(width) + 1), and how many bands the last update evaluated.
    int getNumColumns() const noexcept { return numColumns; }
    // The plot rectangle the paths were sampled over.
    juce::Rectangle<float> getPlot() const noexcept { return plot; }
    int getBandsEvaluatedLastUpdate() const noexcept { return bandsEvaluated; }
    double getSummedMagnitude (int column) const noexcept { return summed[(size_t) column]; }
    double getBandMagnitude (int band, int column) const noexcept { return bands[(size_t) band].magnitudes[(size_t) column]; }
    double getColumnFrequency (int column) const noexcept { return frequencies[(size_t) column]; }

    // Whether two designs give the same response (their other settings aside).
    static bool sameResponse (const BandDesign& a, const BandDesign& b) noexcept;

private:
    struct BandCurve
    {
        BandDesign design;
        bool valid = false;
        int version = 0;
        std::vector<double> magnitudes;
        juce::Path area, line;
    };

    void evaluate (BandCurve& curve, const BandDesign& design, const GraphGeometry& geometry);

    std::array<BandCurve, numBands> bands;
    std::vector<double> frequencies, summed;
    std::vector<std::complex<double>> unitDelays;   // z^-1 at each column, for unitDelayRate
    double unitDelayRate = 0.0;
    juce::Path summedPath;
    juce::Rectangle<float> plot;
    bool lastBypassed = false;
    bool lastSolo[numBands] {};
    int summedVersion = 0;
    int numColumns = 0;
    int bandsEvaluated = 0;
};
