#pragma once

#include "SpectrumTraceMath.h"

#include <array>
#include <vector>

class SpectrumAnalyser;

// What the graph's analyser traces are drawn from: the input trace (before the
// equaliser, while GHOST is on), the output trace and its peak hold.
//
// Paths are rebuilt only when an analyser publishes a new frame or the plot, the
// tilt or the rate change; every buffer is a member, so a frame allocates nothing
// once the plot's width has been seen.
struct SpectrumTraces
{
    SpectrumAnalyser* preAnalyser = nullptr;
    SpectrumAnalyser* postAnalyser = nullptr;
    bool showInputTrace = true;
    float tiltDbPerOctave = 0.0f;

    // Appends one trace over `area` (binsDb: the analyser's 2048 levels in dB).
    void buildTracePath (juce::Path& path, const float* binsDb, double sampleRate,
                         juce::Rectangle<float> area, bool closeForFill);

    // Input trace (when shown), output trace and peak-hold trace.
    void paintTraces (juce::Graphics& g, juce::Rectangle<float> plot);

private:
    struct Trace
    {
        juce::Path open, closed;
        int frame = -1;
        double sampleRate = 0.0;
        float tilt = 0.0f;
        juce::Rectangle<float> area;
        bool valid = false;
    };

    int computeLevels (const float* binsDb, double sampleRate, juce::Rectangle<float> area);
    void appendPath (juce::Path& path, int count, juce::Rectangle<float> area, bool closeForFill) const;
    void refresh (const SpectrumAnalyser& analyser, juce::Rectangle<float> plot, Trace& smoothedTrace, Trace* peakTrace);
    void rebuild (Trace& trace, const float* binsDb, int frame, double sampleRate, juce::Rectangle<float> plot);

    std::array<float, TraceMath::numBins> smoothedFrame {}, peakFrame {};
    std::array<double, TraceMath::numBins> amplitudes {};
    std::array<bool, TraceMath::numBins> validBins {};
    std::vector<float> xs, levels, scratch;
    Trace input, output, peak;
};
