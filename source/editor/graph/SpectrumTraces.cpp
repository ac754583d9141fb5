#include "SpectrumTraces.h"

#include "PolylineReducer.h"
#include "analysis/SpectrumAnalyser.h"

#include <cmath>

static_assert (SpectrumAnalyser::numBins == TraceMath::numBins, "traces read whole analyser frames");

int SpectrumTraces::computeLevels (const float* binsDb, double sampleRate, juce::Rectangle<float> area)
{
    if (area.getWidth() <= 1.0f || ! (sampleRate > 0.0))
        return 0;

    for (int k = 0; k < TraceMath::numBins; ++k)
        validBins[(size_t) k] = TraceMath::binAmplitude (binsDb[k], amplitudes[(size_t) k]);

    const auto binWidth = sampleRate / TraceMath::fftSize;
    const auto count = (int) area.getWidth() + 1;

    if ((int) xs.size() < count)
    {
        xs.resize ((size_t) count);
        levels.resize ((size_t) count);
        scratch.resize ((size_t) count);
    }

    for (int j = 0; j < count; ++j)
    {
        const auto x = area.getX() + (float) j;
        const auto f = TraceMath::traceXToFrequency (x, area);
        xs[(size_t) j] = x;
        levels[(size_t) j] = TraceMath::columnLevel (amplitudes.data(), validBins.data(),
                                                     TraceMath::binRangeFor (f, binWidth), f, tiltDbPerOctave);
    }

    TraceMath::smoothLevels (levels.data(), scratch.data(), count);
    return count;
}

void SpectrumTraces::appendPath (juce::Path& path, int count, juce::Rectangle<float> area, bool closeForFill) const
{
    if (count < 2)
        return;

    // Catmull-Rom through the columns, written as cubic segments.
    const auto y = [&] (int k) { return TraceMath::dbToTraceY (levels[(size_t) k], area); };
    const auto x = [&] (int k) { return xs[(size_t) k]; };

    path.startNewSubPath (x (0), y (0));

    for (int k = 0; k < count - 1; ++k)
    {
        const auto i0 = std::max (k - 1, 0), i2 = k + 1, i3 = std::min (k + 2, count - 1);
        path.cubicTo (x (k) + (x (i2) - x (i0)) / 6.0f, y (k) + (y (i2) - y (i0)) / 6.0f,
                      x (i2) - (x (i3) - x (k)) / 6.0f, y (i2) - (y (i3) - y (k)) / 6.0f,
                      x (i2), y (i2));
    }

    if (closeForFill)
    {
        path.lineTo (x (count - 1), area.getBottom());
        path.lineTo (area.getX(), area.getBottom());
        path.closeSubPath();
    }
}

void SpectrumTraces::buildTracePath (juce::Path& path, const float* binsDb, double sampleRate,
                                     juce::Rectangle<float> area, bool closeForFill)
{
    appendPath (path, computeLevels (binsDb, sampleRate, area), area, closeForFill);
}

void SpectrumTraces::rebuild (Trace& trace, const float* binsDb, int frame, double sampleRate, juce::Rectangle<float> plot, float scale)
{
    // The open and the closed path share their columns, so the levels are computed once,
    // and the spline is flattened once for both (as the renderer would, at this scale).
    const auto count = computeLevels (binsDb, sampleRate, plot);
    spline.clear();
    appendPath (spline, count, plot, false);
    trace.open.clear();
    trace.closed.clear();

    // The renderer's lines, less those within a small fraction of a pixel of the line
    // through their neighbours: the strokes' outlines come out far smaller.
    juce::PathFlatteningIterator lines (spline, {}, juce::Path::defaultToleranceForMeasurement / scale);
    PolylineReducer openLine (pointTolerance / scale), closedLine (pointTolerance / scale);

    while (lines.next())
    {
        if (lines.subPathIndex == 0)
        {
            openLine.start (trace.open, lines.x1, lines.y1, true);
            closedLine.start (trace.closed, lines.x1, lines.y1, true);
        }

        openLine.add (trace.open, lines.x2, lines.y2);
        closedLine.add (trace.closed, lines.x2, lines.y2);
    }

    openLine.finish (trace.open);
    closedLine.finish (trace.closed);

    if (! trace.closed.isEmpty())
    {
        trace.closed.lineTo (xs[(size_t) count - 1], plot.getBottom());
        trace.closed.lineTo (plot.getX(), plot.getBottom());
        trace.closed.closeSubPath();
    }

    trace.frame = frame;
    trace.sampleRate = sampleRate;
    trace.tilt = tiltDbPerOctave;
    trace.scale = scale;
    trace.area = plot;
    trace.valid = true;
}

void SpectrumTraces::refresh (const SpectrumAnalyser& analyser, juce::Rectangle<float> plot, float scale, Trace& smoothedTrace, Trace* peakTrace)
{
    const auto rate = analyser.getSampleRate();
    const auto upToDate = [&] (const Trace& t)
    {
        return t.valid && t.frame == analyser.frameCounter.load (std::memory_order_acquire)
               && t.sampleRate == rate && t.tilt == tiltDbPerOctave && t.area == plot && t.scale == scale;
    };

    if (upToDate (smoothedTrace) && (peakTrace == nullptr || upToDate (*peakTrace)))
        return;

    const auto frame = analyser.readFrame (smoothedFrame.data(), peakFrame.data());

    // Frame 0 is the constructor's placeholder: nothing has been analysed yet.
    if (frame == 0)
    {
        for (auto* t : { &smoothedTrace, peakTrace })
            if (t != nullptr)
            {
                t->open.clear();
                t->closed.clear();
                t->valid = false;
            }

        return;
    }

    rebuild (smoothedTrace, smoothedFrame.data(), frame, rate, plot, scale);

    if (peakTrace != nullptr)
        rebuild (*peakTrace, peakFrame.data(), frame, rate, plot, scale);
}

void SpectrumTraces::paintTraces (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const auto xc = plot.getCentreX();
    const auto top = plot.getY(), bottom = plot.getBottom();
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (preAnalyser != nullptr && showInputTrace)
    {
        refresh (*preAnalyser, plot, scale, input, nullptr);

        if (! input.closed.isEmpty())
        {
            const juce::Colour sand (0xfff0d8a8);
            g.setGradientFill (juce::ColourGradient (sand.withAlpha ((juce::uint8) 0x12), xc, top,
                                                     sand.withAlpha ((juce::uint8) 0x01), xc, bottom, false));
            g.fillPath (input.closed);
            g.setColour (sand.withAlpha ((juce::uint8) 0x38));
            g.strokePath (input.open, juce::PathStrokeType (1.0f));
        }
    }

    if (postAnalyser == nullptr)
        return;

    refresh (*postAnalyser, plot, scale, output, &peak);

    if (! output.closed.isEmpty())
    {
        const juce::Colour amber (0xffffc857), gold (0xffd9a441);
        juce::ColourGradient fill (amber.withAlpha ((juce::uint8) 0x57), xc, top,
                                   gold.withAlpha ((juce::uint8) 0x03), xc, bottom, false);
        fill.addColour (0.4, gold.withAlpha ((juce::uint8) 0x29));
        g.setGradientFill (fill);
        g.fillPath (output.closed);

        const auto stroke = [&] (juce::Colour c, float thickness)
        {
            g.setColour (c);
            g.strokePath (output.open, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
        };
        stroke (amber.withAlpha ((juce::uint8) 0x1a), 6.0f);
        stroke (gold.withAlpha ((juce::uint8) 0x47), 3.0f);
        stroke (juce::Colour (0xfffff0c2).withAlpha ((juce::uint8) 0xe6), 1.2f);
    }

    if (! peak.open.isEmpty())
    {
        g.setColour (juce::Colour (0xffffc857).withAlpha ((juce::uint8) 0x59));
        g.strokePath (peak.open, juce::PathStrokeType (1.0f));
    }
}
