/*
 * Checks TraceMath and SpectrumTraces. binRangeFor maps a column frequency to a range of FFT bins,
 * and columnLevel averages those bins with a dB-per-octave tilt. dbToTraceY and traceXToFrequency
 * map between levels, frequencies and positions on the plot. buildTracePath is checked for
 * silence, loud input and plots too narrow or without a sample rate.
 */
#include <gtest/gtest.h>

#include "editor/graph/SpectrumTraces.h"

#include <array>
#include <cmath>

namespace
{
    // The plot spans x 40..1040 and y 12..312.
    const juce::Rectangle<float> plot { 40.0f, 12.0f, 1000.0f, 300.0f };

    std::array<float, TraceMath::numBins> constantBins (float db)
    {
        std::array<float, TraceMath::numBins> bins;
        bins.fill (db);
        return bins;
    }
}

TEST (SpectrumTraces, ColumnsAverageAnEighthOfAThirdOfAnOctave)
{
    // 48 kHz over a 4096-point transform gives 11.71875 Hz per bin.
    const auto binWidth = 48000.0 / 4096.0;
    struct Case { double hz; int lo, hi; };
    // 20 kHz sits near bin 1707, and 1682..1732 spans about a twenty-fourth of an octave around
    // it, so ranges widen as frequency rises. 2 Hz clamps to bin 1, as bin 0 is never used, and 30
    // kHz, above Nyquist, clamps to bin 2047.
    const Case cases[] = { { 20.0, 1, 2 }, { 20000.0, 1682, 1732 }, { 2.0, 1, 1 }, { 30000.0, 2047, 2047 } };

    for (const auto& c : cases)
    {
        const auto range = TraceMath::binRangeFor (c.hz, binWidth);
        EXPECT_EQ (range.lo, c.lo) << c.hz;
        EXPECT_EQ (range.hi, c.hi) << c.hz;
    }
}

TEST (SpectrumTraces, TiltPivotsAtOneKilohertz)
{
    auto bins = constantBins (-20.0f);
    bins[7] = std::numeric_limits<float>::quiet_NaN();
    std::array<double, TraceMath::numBins> amplitudes;
    std::array<bool, TraceMath::numBins> valid;
    // Each bin's flag records binAmplitude's result, and columnLevel reads the flags alongside the
    // amplitudes.
    for (size_t k = 0; k < bins.size(); ++k)
        valid[k] = TraceMath::binAmplitude (bins[k], amplitudes[k]);

    struct Case { float rawChoice; double hz; float level; };
    // Choice 2 lifts 2000 Hz by 4.5 dB (one octave above the pivot) and drops 20 Hz by about 25.4
    // dB (5.64 octaves below). Choice 1 gives 3 dB per octave, 6 dB at 4000 Hz, and choice 0 gives
    // no tilt. Choice 9 gives the same tilt as 2.
    const Case cases[] = {
        { 2.0f, 2000.0, -15.5f }, { 2.0f, 1000.0, -20.0f }, { 2.0f, 20.0, -45.4f },
        { 1.0f, 4000.0, -14.0f }, { 0.0f, 20.0, -20.0f }, { 9.0f, 2000.0, -15.5f },
    };
    const auto binWidth = 48000.0 / 4096.0;

    for (const auto& c : cases)
    {
        const auto level = TraceMath::columnLevel (amplitudes.data(), valid.data(), TraceMath::binRangeFor (c.hz, binWidth),
                                                   c.hz, TraceMath::tiltForChoice (c.rawChoice));
        EXPECT_NEAR (level, c.level, 0.05f) << c.rawChoice << " " << c.hz;
    }
}

TEST (SpectrumTraces, TraceScaleRunsFromMinus96ToPlus6)
{
    struct Case { float db; float y; };
    // +6 dB maps to the top and -96 dB to the bottom, with -45 dB, the midpoint, halfway. Levels
    // outside that range clamp to the edges, and infinity lands on the bottom.
    const Case cases[] = {
        { 6.0f, plot.getY() }, { 20.0f, plot.getY() }, { -96.0f, plot.getBottom() }, { -120.0f, plot.getBottom() },
        { std::numeric_limits<float>::infinity(), plot.getBottom() }, { -45.0f, plot.getY() + plot.getHeight() * 0.5f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (TraceMath::dbToTraceY (c.db, plot), c.y) << c.db;

    // X maps logarithmically from 20 Hz at the left edge to 20 kHz at the right; positions left of
    // the plot clamp to 20 Hz.
    EXPECT_FLOAT_EQ (TraceMath::traceXToFrequency (plot.getX(), plot), 20.0f);
    EXPECT_NEAR (TraceMath::traceXToFrequency (plot.getRight(), plot), 20000.0f, 0.5f);
    EXPECT_FLOAT_EQ (TraceMath::traceXToFrequency (plot.getX() - 50.0f, plot), 20.0f);
}

TEST (SpectrumTraces, SilenceLiesOnTheBottomEdgeAlsoWithTilt)
{
    const auto silence = constantBins (-120.0f);

    // Silent bins give a flat line along the bottom edge across the full width, and a 4.5 dB per
    // octave tilt does not lift it.
    for (const auto tilt : { 0.0f, 4.5f })
    {
        SpectrumTraces traces;
        traces.tiltDbPerOctave = tilt;
        juce::Path path;
        traces.buildTracePath (path, silence.data(), 48000.0, plot, false);
        const auto bounds = path.getBounds();
        EXPECT_FALSE (path.isEmpty());
        EXPECT_FLOAT_EQ (bounds.getY(), plot.getBottom());
        EXPECT_FLOAT_EQ (bounds.getHeight(), 0.0f);
        EXPECT_FLOAT_EQ (bounds.getX(), plot.getX());
        EXPECT_FLOAT_EQ (bounds.getRight(), plot.getRight());
    }
}

TEST (SpectrumTraces, LoudLevelsLieOnTheTopEdgeAndAClosedPathReachesTheBottom)
{
    const auto loud = constantBins (12.0f);
    SpectrumTraces traces;
    juce::Path open, closed;
    traces.buildTracePath (open, loud.data(), 44100.0, plot, false);
    traces.buildTracePath (closed, loud.data(), 44100.0, plot, true);

    // 12 dB lies above the +6 dB top, so the open trace is flat on the top edge; the closed trace
    // runs down to the bottom, so its bounds equal the plot.
    EXPECT_FLOAT_EQ (open.getBounds().getY(), plot.getY());
    EXPECT_FLOAT_EQ (open.getBounds().getHeight(), 0.0f);
    EXPECT_EQ (closed.getBounds(), plot);
}

TEST (SpectrumTraces, NoTraceWithoutWidthOrRate)
{
    const auto bins = constantBins (-20.0f);
    SpectrumTraces traces;

    struct Case { juce::Rectangle<float> area; double rate; };
    // Plots 1 or 0 wide, or a zero sample rate, give an empty path.
    const Case cases[] = { { { 10.0f, 10.0f, 1.0f, 100.0f }, 48000.0 }, { { 10.0f, 10.0f, 0.0f, 100.0f }, 48000.0 }, { plot, 0.0 } };

    for (const auto& c : cases)
    {
        juce::Path path;
        traces.buildTracePath (path, bins.data(), c.rate, c.area, true);
        EXPECT_TRUE (path.isEmpty());
    }

    juce::Path twoColumns;
    // Two columns of width are enough for a trace.
    traces.buildTracePath (twoColumns, bins.data(), 48000.0, { 10.0f, 10.0f, 2.0f, 100.0f }, false);
    EXPECT_FALSE (twoColumns.isEmpty());
}
