/*
 * Turns analyser frames into the paths of the input, output and peak-hold traces and paints them.
 * refresh reads a frame only when a trace is out of date; rebuild computes column levels through
 * computeLevels and keeps reduced open and closed paths plus every column's height in ys.
 * paintTraces fills and strokes them, splitting the fills into three areas through
 * buildSharedFills when both traces share their columns. advanceFrames moves the traces to new
 * frames between paints, reports the rectangles that changed and sets pinned, so the next paint
 * draws those traces instead of reading again. The column geometry is cached per plot and sample
 * rate.
 */
#include "SpectrumTraces.h"

#include "PolylineReducer.h"
#include "analysis/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>
#include <limits>

// computeLevels reads every bin of an analyser frame into arrays sized by TraceMath::numBins, so
// the two sizes must agree.
static_assert (SpectrumAnalyser::numBins == TraceMath::numBins, "traces read whole analyser frames");

int SpectrumTraces::computeLevels (const float* binsDb, double sampleRate, juce::Rectangle<float> area)
{
    // A plot at most one pixel wide, or a zero, negative or NaN rate, yields no columns, and
    // callers then build empty paths.
    if (area.getWidth() <= 1.0f || ! (sampleRate > 0.0))
        return 0;

    // Bin amplitudes are converted once per frame rather than once per column, since neighbouring
    // columns' bin windows overlap.
    for (int k = 0; k < TraceMath::numBins; ++k)
        validBins[(size_t) k] = TraceMath::binAmplitude (binsDb[k], amplitudes[(size_t) k]);

    // One column per pixel with both edges included: a plot 400 px wide gives 401 columns, the
    // last on its right edge.
    const auto count = (int) area.getWidth() + 1;

    // The columns' positions, bins and octaves follow from the plot and the rate alone.
    if (area != columnsArea || sampleRate != columnsRate)
    {
        // The FFT bin spacing: 48 kHz / 4096 gives about 11.7 Hz per bin.
        const auto binWidth = sampleRate / TraceMath::fftSize;
        // levels and scratch are sized together with the column caches, so they hold count entries
        // for as long as the cache is kept.
        xs.resize ((size_t) count);
        levels.resize ((size_t) count);
        scratch.resize ((size_t) count);
        columnRanges.resize ((size_t) count);
        columnOctaves.resize ((size_t) count);

        for (int j = 0; j < count; ++j)
        {
            const auto x = area.getX() + (float) j;
            const auto f = TraceMath::traceXToFrequency (x, area);
            xs[(size_t) j] = x;
            columnRanges[(size_t) j] = TraceMath::binRangeFor (f, binWidth);
            // Stored so the per-frame loop needs no log2 per column.
            columnOctaves[(size_t) j] = std::log2 ((double) f / 1000.0);
        }

        // Recorded only after every column is filled, so a later call with the same plot and rate
        // reuses the columns.
        columnsArea = area;
        columnsRate = sampleRate;
    }

    // The current tiltDbPerOctave is applied even when the cache is reused, since the tilt is not
    // part of the cached geometry.
    for (int j = 0; j < count; ++j)
        levels[(size_t) j] = TraceMath::columnLevelAtOctave (amplitudes.data(), validBins.data(), columnRanges[(size_t) j],
                                                             columnOctaves[(size_t) j], tiltDbPerOctave);

    // Smoothing works on dB values, after the tilt.
    TraceMath::smoothLevels (levels.data(), scratch.data(), count);
    return count;
}

void SpectrumTraces::appendPath (juce::Path& path, int count, juce::Rectangle<float> area, bool closeForFill) const
{
    // A spline needs at least two columns; computeLevels returns 0 for unusable input.
    if (count < 2)
        return;

    // Catmull-Rom through the columns, written as cubic segments.
    const auto y = [&] (int k) { return TraceMath::dbToTraceY (levels[(size_t) k], area); };
    const auto x = [&] (int k) { return xs[(size_t) k]; };

    path.startNewSubPath (x (0), y (0));

    for (int k = 0; k < count - 1; ++k)
    {
        // Neighbours are clamped at both ends, so the first and last segments use their own
        // endpoint as the missing neighbour.
        const auto i0 = std::max (k - 1, 0), i2 = k + 1, i3 = std::min (k + 2, count - 1);
        // Each control point lies a sixth of the neighbour difference away from its endpoint: the
        // Catmull-Rom tangent divided by 3.
        path.cubicTo (x (k) + (x (i2) - x (i0)) / 6.0f, y (k) + (y (i2) - y (i0)) / 6.0f,
                      x (i2) - (x (i3) - x (k)) / 6.0f, y (i2) - (y (i3) - y (k)) / 6.0f,
                      x (i2), y (i2));
    }

    if (closeForFill)
    {
        // The closed path drops to the plot's bottom at the last column and returns to the plot's
        // left edge, where the first column lies.
        path.lineTo (x (count - 1), area.getBottom());
        path.lineTo (area.getX(), area.getBottom());
        path.closeSubPath();
    }
}

void SpectrumTraces::buildTracePath (juce::Path& path, const float* binsDb, double sampleRate,
                                     juce::Rectangle<float> area, bool closeForFill)
{
    // computeLevels fills the levels and xs that appendPath then reads; a count of 0 makes
    // appendPath add nothing.
    appendPath (path, computeLevels (binsDb, sampleRate, area), area, closeForFill);
}

void SpectrumTraces::rebuild (Trace& trace, const float* binsDb, int frame, double sampleRate, juce::Rectangle<float> plot, float scale)
{
    // The open and the closed path share their columns, so the levels are computed once.
    // Drawn as lines through the columns, at most one per device pixel: at that spacing
    // the spline through them lies within a small fraction of a pixel of its chords, and
    // its flattening cost more than all the rest of the rebuild.
    const auto count = computeLevels (binsDb, sampleRate, plot);
    // Cleared even when count is 0, so such a frame leaves both paths and ys empty.
    trace.open.clear();
    trace.closed.clear();

    // ys holds the heights of every column before reduction: buildSharedFills and advanceFrames
    // read them, not the paths.
    trace.ys.resize ((size_t) std::max (count, 0));

    for (int k = 0; k < count; ++k)
        trace.ys[(size_t) k] = TraceMath::dbToTraceY (levels[(size_t) k], plot);

    if (count >= 2)
    {
        // Columns are taken every step columns so at most one lies per device pixel: scale 2 gives
        // step 1, scale 0.5 gives ceil(2 - 0.001) = 2. The 0.001 keeps a scale just below 1 from
        // doubling the step.
        const auto step = std::max (1, (int) std::ceil (1.0f / scale - 0.001f));
        // The tolerance is in logical units: 0.08 device pixels divided by the scale, so at scale
        // 2 columns within 0.04 logical pixels of their neighbours' line are dropped.
        PolylineReducer openLine (pointTolerance / scale), closedLine (pointTolerance / scale);
        const auto y = [&] (int k) { return trace.ys[(size_t) k]; };

        // Each path has its own reducer, fed the same points in the same order, so the fill's
        // upper edge follows the line.
        openLine.start (trace.open, xs[0], y (0), true);
        closedLine.start (trace.closed, xs[0], y (0), true);

        for (int k = step;; k += step)
        {
            // The last step is clamped to the final column, so the right end is always included.
            // Example: with 400 columns and step 2 the walk goes 396, 398, then 399.
            k = std::min (k, count - 1);
            openLine.add (trace.open, xs[(size_t) k], y (k));
            closedLine.add (trace.closed, xs[(size_t) k], y (k));

            if (k == count - 1)
                break;
        }

        openLine.finish (trace.open);
        closedLine.finish (trace.closed);

        // The closed path is completed after finish, so the fill follows the reduced line and then
        // drops to the bottom at the last column.
        trace.closed.lineTo (xs[(size_t) count - 1], plot.getBottom());
        trace.closed.lineTo (plot.getX(), plot.getBottom());
        trace.closed.closeSubPath();
    }

    // These are the values refresh's upToDate compares, recording the inputs this rebuild used.
    trace.frame = frame;
    trace.sampleRate = sampleRate;
    trace.tilt = tiltDbPerOctave;
    trace.scale = scale;
    trace.area = plot;
    trace.valid = true;
}

void SpectrumTraces::refresh (const SpectrumAnalyser& analyser, juce::Rectangle<float> plot, float scale, Trace& smoothedTrace, Trace* peakTrace,
                              bool takeNewFrame)
{
    const auto rate = analyser.getSampleRate();
    // A trace is current only when it matches every input its paths depend on; with takeNewFrame
    // false a newer analyser frame alone does not count.
    const auto upToDate = [&] (const Trace& t)
    {
        return t.valid && (! takeNewFrame || t.frame == analyser.frameCounter.load (std::memory_order_acquire))
               && t.sampleRate == rate && t.tilt == tiltDbPerOctave && t.area == plot && t.scale == scale;
    };

    // The output and its peak come from one analyser frame, so either being stale rebuilds both.
    if (upToDate (smoothedTrace) && (peakTrace == nullptr || upToDate (*peakTrace)))
        return;

    // readFrame copies both spectra into member buffers; the frame number it returns is stored on
    // the traces for the next upToDate check.
    const auto frame = analyser.readFrame (smoothedFrame.data(), peakFrame.data());

    // Frame 0 is the constructor's placeholder: nothing has been analysed yet.
    if (frame == 0)
    {
        // Invalid traces fail upToDate on the next call, so the frame is read again; their empty
        // closed paths keep paintTraces from drawing them.
        for (auto* t : { &smoothedTrace, peakTrace })
            if (t != nullptr)
            {
                t->open.clear();
                t->closed.clear();
                t->valid = false;
            }

        return;
    }

    // The second rebuild reuses the column cache the first one filled, since plot and rate are the
    // same.
    rebuild (smoothedTrace, smoothedFrame.data(), frame, rate, plot, scale);

    if (peakTrace != nullptr)
        rebuild (*peakTrace, peakFrame.data(), frame, rate, plot, scale);
}

namespace
{
    // Shared by the fills and strokes; each fill colour below depends only on t, from the plot's
    // top (0) to its bottom (1).
    const juce::Colour sand (0xfff0d8a8), amber (0xffffc857), gold (0xffd9a441);

    juce::Colour inputFillAt (float t)
    {
        return sand.withAlpha ((float) juce::jmap (t, (float) 0x12, (float) 0x01) / 255.0f);
    }

    juce::Colour outputFillAt (float t)
    {
        const auto top = amber.withAlpha ((juce::uint8) 0x57), middle = gold.withAlpha ((juce::uint8) 0x29),
                   bottom = gold.withAlpha ((juce::uint8) 0x03);
        // Two linear pieces that meet at t = 0.4: t = 0.2 lies halfway from top to middle, t = 0.7
        // halfway from middle to bottom.
        return t < 0.4f ? top.interpolatedWith (middle, t / 0.4f) : middle.interpolatedWith (bottom, (t - 0.4f) / 0.6f);
    }

    juce::ColourGradient inputFill (juce::Rectangle<float> plot)
    {
        return { inputFillAt (0.0f), plot.getCentreX(), plot.getY(), inputFillAt (1.0f), plot.getCentreX(), plot.getBottom(), false };
    }

    juce::ColourGradient outputFill (juce::Rectangle<float> plot)
    {
        juce::ColourGradient fill (outputFillAt (0.0f), plot.getCentreX(), plot.getY(),
                                   outputFillAt (1.0f), plot.getCentreX(), plot.getBottom(), false);
        // The stop at 0.4 makes the gradient follow outputFillAt's bend instead of one straight
        // blend from top to bottom.
        fill.addColour (0.4, outputFillAt (0.4f));
        return fill;
    }

    // The output fill drawn over the input fill, as one gradient: where both traces
    // lie above a pixel it is blended once instead of twice.
    juce::ColourGradient composedFill (juce::Rectangle<float> plot)
    {
        const auto over = [] (float t)
        {
            const auto o = outputFillAt (t), i = inputFillAt (t);
            // Source-over compositing: the input contributes only the alpha the output leaves
            // uncovered. Example: output alpha 0.3 over input alpha 0.1 gives 0.3 + 0.1 * 0.7 =
            // 0.37.
            const auto ao = o.getFloatAlpha(), ai = i.getFloatAlpha() * (1.0f - ao);
            const auto a = ao + ai;
            // Colours are weighted by each layer's contribution and divided by the total alpha; a
            // fully transparent result gets 0.
            const auto mix = [&] (float co, float ci) { return a > 0.0f ? (co * ao + ci * ai) / a : 0.0f; };
            return juce::Colour::fromFloatRGBA (mix (o.getFloatRed(), i.getFloatRed()), mix (o.getFloatGreen(), i.getFloatGreen()),
                                                mix (o.getFloatBlue(), i.getFloatBlue()), a);
        };

        juce::ColourGradient fill (over (0.0f), plot.getCentreX(), plot.getY(), over (1.0f), plot.getCentreX(), plot.getBottom(), false);
        // The composite is not linear in t, so it is sampled at 21 stops, 0, 0.05, ... 1, with
        // linear blends between them.
        constexpr int steps = 20;

        for (int k = 1; k < steps; ++k)
            fill.addColour ((double) k / steps, over ((float) k / steps));

        return fill;
    }
}

void SpectrumTraces::buildSharedFills (juce::Rectangle<float> plot, float scale)
{
    // Cleared first, so too few columns leave three empty paths and no edges.
    underBoth.clear();
    inputOnly.clear();
    outputOnly.clear();
    sharedEdgeCount = 0;

    // The shorter length keeps every ys index in range for both traces.
    const auto count = (int) std::min (input.ys.size(), output.ys.size());

    if (count < 2)
        return;

    // The same columns as the traces' lines; the lower of the two traces bounds all three areas.
    const auto step = std::max (1, (int) std::ceil (1.0f / scale - 0.001f));
    // A larger y lies lower on screen, so this is the lower of the two traces at column k.
    const auto lower = [&] (int k) { return std::max (input.ys[(size_t) k], output.ys[(size_t) k]); };
    const auto forEachColumn = [&] (auto&& visit)
    {
        // The same walk as rebuild's: every step columns, the last column always visited.
        for (int k = 0;; k += step)
        {
            k = std::min (k, count - 1);
            visit (k);

            if (k == count - 1)
                break;
        }
    };
    const auto addOneTraceOnly = [&] (juce::Path& path, const std::vector<float>& ys)
    {
        path.startNewSubPath (xs[0], ys[0]);
        forEachColumn ([&] (int k) { path.lineTo (xs[(size_t) k], ys[(size_t) k]); });

        // The return walk steps back from the last column, so its columns can differ from the
        // forward walk's; the explicit line to column 0 reaches the left edge. Where this trace is
        // itself the lower one, the area has no height.
        for (int k = count - 1; k >= 0; k -= step)
            path.lineTo (xs[(size_t) k], lower (k));

        path.lineTo (xs[0], lower (0));
        path.closeSubPath();
    };

    underBoth.startNewSubPath (xs[0], lower (0));
    forEachColumn ([&] (int k) { underBoth.lineTo (xs[(size_t) k], lower (k)); });
    // underBoth lies between the lower trace and the plot's bottom edge.
    underBoth.lineTo (xs[(size_t) count - 1], plot.getBottom());
    underBoth.lineTo (plot.getX(), plot.getBottom());
    underBoth.closeSubPath();

    addOneTraceOnly (inputOnly, input.ys);
    addOneTraceOnly (outputOnly, output.ys);

    // The edge buffers only grow, so later frames reuse their storage; sharedEdgeCount, not their
    // size, says how many entries are current.
    for (auto* edges : { &underBothEdges, &inputOnlyEdges, &outputOnlyEdges })
        if ((int) edges->size() < count)
            edges->resize ((size_t) count);

    // One edge per visited column, the same columns as the paths, so filling into the frame and
    // filling the paths cover the same areas.
    forEachColumn ([&] (int k)
    {
        const auto x = xs[(size_t) k], low = lower (k);
        underBothEdges[(size_t) sharedEdgeCount] = { x, low, plot.getBottom() };
        inputOnlyEdges[(size_t) sharedEdgeCount] = { x, input.ys[(size_t) k], low };
        outputOnlyEdges[(size_t) sharedEdgeCount] = { x, output.ys[(size_t) k], low };
        ++sharedEdgeCount;
    });
}

void SpectrumTraces::paintTraces (juce::Graphics& g, juce::Rectangle<float> plot, const PlotCanvas::Grid& grid)
{
    // Device pixels per logical pixel; it sets the column step and the reducer tolerance, and is
    // kept for advanceFrames.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto inputShown = preAnalyser != nullptr && showInputTrace;
    // A partial repaint, or the paint after advanceFrames, keeps the traces' frames, so it matches
    // the pixels around it.
    const auto takeNewFrames = ! pinned && g.getClipBounds().toFloat().contains (plot);
    paintedScale = scale;
    // The pin holds for one paint only.
    pinned = false;

    if (inputShown)
        refresh (*preAnalyser, plot, scale, input, nullptr, takeNewFrames);

    if (postAnalyser != nullptr)
        refresh (*postAnalyser, plot, scale, output, &peak, takeNewFrames);

    // A trace with an empty closed path had no usable frame or plot, so neither its fill nor its
    // line is drawn.
    const auto hasInput = inputShown && ! input.closed.isEmpty();
    const auto hasOutput = postAnalyser != nullptr && ! output.closed.isEmpty();

    // Into our own frame the strokes are drawn column by column, without their outlines.
    const auto strokeDirect = [&] (const juce::Path& line, std::initializer_list<PlotCanvas::StrokeStyle> styles)
    {
        // strokeIntoFrame returns false when it does not draw into the frame; each caller then
        // strokes the same path through g.
        return pen.strokeIntoFrame (grid, line, styles, PlotCanvas::StrokeEnds::butt);
    };

    const auto strokeInput = [&]
    {
        if (strokeDirect (input.open, { { 1.0f, sand.withAlpha ((juce::uint8) 0x38) } }))
            return;

        g.setColour (sand.withAlpha ((juce::uint8) 0x38));
        g.strokePath (input.open, juce::PathStrokeType (1.0f));
    };

    // The split fills pair the traces' ys by index, so both must be built over the same plot with
    // the same column count.
    if (hasInput && hasOutput && input.area == output.area && input.ys.size() == output.ys.size())
    {
        // Rebuilt when either trace's frame number changed or the traces were built over another
        // plot; other paints reuse the paths and edges.
        if (sharedInputFrame != input.frame || sharedOutputFrame != output.frame || input.area != plot)
        {
            buildSharedFills (plot, scale);
            sharedInputFrame = input.frame;
            sharedOutputFrame = output.frame;
        }

        // Input fill, input line, output fill as before, pixel for pixel: under both
        // traces the line goes below the composed fill, which only swaps it with the
        // input fill of its own colour.
        pen.fillArea (g, grid, inputOnlyEdges, sharedEdgeCount, inputOnly, inputFill (plot));
        strokeInput();
        pen.fillArea (g, grid, outputOnlyEdges, sharedEdgeCount, outputOnly, outputFill (plot));
        pen.fillArea (g, grid, underBothEdges, sharedEdgeCount, underBoth, composedFill (plot));
    }
    else
    {
        if (hasInput)
        {
            // Without the shared areas each closed path is filled with its own gradient, the
            // output fill over the input fill and line.
            g.setGradientFill (inputFill (plot));
            g.fillPath (input.closed);
            strokeInput();
        }

        if (hasOutput)
        {
            g.setGradientFill (outputFill (plot));
            g.fillPath (output.closed);
        }
    }

    // Three strokes from wide and faint to thin and bright draw a glow; the same styles are used
    // through the frame and through g.
    if (hasOutput && ! strokeDirect (output.open, { { 6.0f, amber.withAlpha ((juce::uint8) 0x1a) },
                                                   { 3.0f, gold.withAlpha ((juce::uint8) 0x47) },
                                                   { 1.2f, juce::Colour (0xfffff0c2).withAlpha ((juce::uint8) 0xe6) } }))
    {
        const auto stroke = [&] (juce::Colour c, float thickness)
        {
            g.setColour (c);
            // Bevelled joints: along a trace's gentle bends they draw the same pixels as
            // rounded ones, without the arc points the stroker adds at every bend.
            g.strokePath (output.open, juce::PathStrokeType (thickness, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));
        };
        stroke (amber.withAlpha ((juce::uint8) 0x1a), 6.0f);
        stroke (gold.withAlpha ((juce::uint8) 0x47), 3.0f);
        stroke (juce::Colour (0xfffff0c2).withAlpha ((juce::uint8) 0xe6), 1.2f);
    }

    // The peak trace has only a line, drawn last, over the output.
    if (postAnalyser != nullptr && ! peak.open.isEmpty()
        && ! strokeDirect (peak.open, { { 1.0f, amber.withAlpha ((juce::uint8) 0x59) } }))
    {
        g.setColour (amber.withAlpha ((juce::uint8) 0x59));
        g.strokePath (peak.open, juce::PathStrokeType (1.0f));
    }
}

bool SpectrumTraces::advanceFrames (juce::Rectangle<float> plot, juce::RectangleList<float>& changed)
{
    // The traces paintTraces would show, in the fixed order input, output, peak, so formerYs[t]
    // lines up with traces[t].
    const auto inputShown = preAnalyser != nullptr && showInputTrace;
    const std::array<Trace*, 3> traces { inputShown ? &input : nullptr, postAnalyser != nullptr ? &output : nullptr,
                                         postAnalyser != nullptr ? &peak : nullptr };
    const auto scale = paintedScale;
    // Before any paint the scale is 0, and there are no drawn lines to compare against.
    bool bounded = scale > 0.0f;

    for (size_t t = 0; t < traces.size(); ++t)
    {
        formerYs[t].clear();

        if (traces[t] != nullptr)
        {
            // Every shown trace must have been painted over this plot at this scale, or its old ys
            // do not match what is on screen.
            bounded = bounded && traces[t]->valid && traces[t]->area == plot && traces[t]->scale == scale;
            // Copied before refresh replaces ys; assign into a kept vector reuses its storage.
            formerYs[t].assign (traces[t]->ys.begin(), traces[t]->ys.end());
        }
    }

    if (! bounded)
        return false;

    if (inputShown)
        refresh (*preAnalyser, plot, scale, input, nullptr);

    if (postAnalyser != nullptr)
        refresh (*postAnalyser, plot, scale, output, &peak);

    // The next paint then draws these traces instead of frames newer than the ones whose changes
    // are reported.
    pinned = true;

    int count = -1;

    for (size_t t = 0; t < traces.size(); ++t)
        if (traces[t] != nullptr)
        {
            const auto size = (int) traces[t]->ys.size();

            // A trace that became invalid or changed its column count cannot be compared column by
            // column, so the whole plot is repainted.
            if (! traces[t]->valid || size != (int) formerYs[t].size() || (count >= 0 && size != count))
                return false;

            count = size;
        }

    // Strips of columns; in each, for every trace that moved there, its band from the
    // highest to the lowest point it held or holds (bands that meet are joined), widened
    // by the widest stroke's half and its edge pixel, and by one column each side for the
    // segments that join a strip to its neighbours. Between the traces, and below both the
    // old and the new line of a trace, nothing it draws changes.
    constexpr int stripColumns = 48;
    // Half the widest stroke (6 px, so 3) plus one edge pixel gives 4; the same reach widens each
    // strip left and right.
    constexpr float reach = 4.0f;

    for (int first = 0; first < count; first += stripColumns)
    {
        // Example: the strip starting at column 48 spans columns 47 .. 96, one column into each
        // neighbour.
        const auto from = std::max (0, first - 1), to = std::min (count - 1, first + stripColumns);
        std::array<juce::Range<float>, 3> bands;
        int numBands = 0;

        for (size_t t = 0; t < traces.size(); ++t)
        {
            if (traces[t] == nullptr)
                continue;

            const auto& before = formerYs[t];
            const auto& after = traces[t]->ys;
            auto top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
            bool moved = false;

            for (int k = from; k <= to; ++k)
            {
                const auto a = before[(size_t) k], b = after[(size_t) k];
                // A trace whose heights did not change in a strip adds no band there, even where
                // another trace moved.
                moved = moved || a != b;
                top = std::min (top, std::min (a, b));
                bottom = std::max (bottom, std::max (a, b));
            }

            if (moved)
                bands[(size_t) numBands++] = { top - reach, bottom + reach };
        }

        // Top to bottom (three at most).
        for (int i = 1; i < numBands; ++i)
            for (int j = i; j > 0 && bands[(size_t) j].getStart() < bands[(size_t) j - 1].getStart(); --j)
                std::swap (bands[(size_t) j], bands[(size_t) j - 1]);

        // After sorting by top, each band that starts within the running band's end is merged into
        // it, so overlapping traces yield one rectangle.
        for (int b = 0; b < numBands;)
        {
            auto band = bands[(size_t) b++];

            while (b < numBands && bands[(size_t) b].getStart() <= band.getEnd())
                band = band.getUnionWith (bands[(size_t) b++]);

            // Column k lies at the plot's left plus k, so the rectangle spans the strip's columns
            // widened by reach on each side.
            changed.add (juce::Rectangle<float>::leftTopRightBottom (plot.getX() + (float) from - reach, band.getStart(),
                                                                     plot.getX() + (float) to + reach, band.getEnd()));
        }
    }

    return true;
}
