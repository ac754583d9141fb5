/*
 * Caches each band's magnitude at every pixel column and builds the band's area and line paths and
 * the summed path from those samples. update runs in three steps. It first re-derives the column
 * frequencies when the plot changes, which invalidates every band. It then evaluates only bands
 * that are invalid or whose response differs. Last, it rebuilds the summed curve only when a band,
 * bypass or solo changed. evaluate relies on the frequency, delay and magnitude buffers that
 * update has already sized.
 */
#include "ResponseCurveCache.h"

#include "PolylineReducer.h"

bool ResponseCurveCache::sameResponse (const BandDesign& a, const BandDesign& b) noexcept
{
    // Coefficients are compared exactly, so any change at all counts as a new response.
    if (a.enabled != b.enabled || a.sampleRate != b.sampleRate || a.numSections != b.numSections)
        return false;

    // The second bound stops a numSections larger than the section array from reading past it.
    for (int s = 0; s < a.numSections && s < BandDesign::maxSections; ++s)
    {
        const auto& x = a.sections[s];
        const auto& y = b.sections[s];

        if (x.b0 != y.b0 || x.b1 != y.b1 || x.b2 != y.b2 || x.a1 != y.a1 || x.a2 != y.a2)
            return false;
    }

    return true;
}

void ResponseCurveCache::evaluate (BandCurve& curve, const BandDesign& design, const GraphGeometry& geometry)
{
    // The design is stored and the version bumped even for a disabled band or a plot under 2
    // columns. Later comparisons then match, and the emptied paths draw nothing.
    curve.design = design;
    curve.valid = true;
    ++curve.version;
    curve.area.clear();
    curve.line.clear();

    if (! design.enabled || numColumns < 2)
        return;

    // z^-1 at each column follows from the plot and the rate alone.
    if (design.sampleRate != unitDelayRate)
    {
        for (int j = 0; j < numColumns; ++j)
            unitDelays[(size_t) j] = BandDesign::unitDelayAt (frequencies[(size_t) j], design.sampleRate);

        // update resets unitDelayRate to 0 on a plot change, so the next evaluated band recomputes
        // the delays for the new column frequencies.
        unitDelayRate = design.sampleRate;
    }

    const auto left = plot.getX();
    const auto y0 = plot.getY() + plot.getHeight() * 0.5f;
    PolylineReducer areaEdge (pathTolerance), line (pathTolerance);
    // The area begins at the baseline on the plot's vertical middle. Passing false to start draws
    // a line up to the first sample, so the curve and baseline form one closed shape.
    curve.area.startNewSubPath (left, y0);

    for (int j = 0; j < numColumns; ++j)
    {
        const auto m = design.getMagnitudeAtDelay (unitDelays[(size_t) j]);
        curve.magnitudes[(size_t) j] = m;
        const auto x = left + (float) j;
        const auto y = geometry.magnitudeToY (m);

        if (j == 0)
        {
            areaEdge.start (curve.area, x, y, false);
            line.start (curve.line, x, y, true);
        }
        else
        {
            areaEdge.add (curve.area, x, y);
            line.add (curve.line, x, y);
        }
    }

    areaEdge.finish (curve.area);
    line.finish (curve.line);
    // The fill returns to the baseline at the plot's right edge before closing.
    curve.area.lineTo (plot.getRight(), y0);
    curve.area.closeSubPath();
    ++bandsEvaluated;
}

void ResponseCurveCache::update (const EQEngineDesign& design, const GraphGeometry& geometry)
{
    bandsEvaluated = 0;
    const auto newPlot = geometry.getPlotArea();
    // A plot 300.5 px wide gives 301 columns, one per whole pixel plus the right edge; a negative
    // width gives none.
    const auto newColumns = newPlot.getWidth() >= 0.0f ? (int) newPlot.getWidth() + 1 : 0;

    if (newPlot != plot || newColumns != numColumns)
    {
        plot = newPlot;
        numColumns = newColumns;

        // The buffers only grow, so shrinking and regrowing the plot reuses memory instead of
        // allocating.
        if ((int) frequencies.size() < numColumns)
        {
            frequencies.resize ((size_t) numColumns);
            unitDelays.resize ((size_t) numColumns);
            summed.resize ((size_t) numColumns);

            for (auto& curve : bands)
                curve.magnitudes.resize ((size_t) numColumns);
        }

        for (int j = 0; j < numColumns; ++j)
            frequencies[(size_t) j] = (double) geometry.xToFrequency (plot.getX() + (float) j);

        for (auto& curve : bands)
            curve.valid = false;

        unitDelayRate = 0.0;
    }

    auto changed = false;

    for (int b = 0; b < numBands; ++b)
    {
        auto& curve = bands[(size_t) b];

        if (! curve.valid || ! sameResponse (curve.design, design.bands[b]))
        {
            evaluate (curve, design.bands[b], geometry);
            changed = true;
        }
    }

    // The summed curve changes only with a band, the plot, bypass or solo.
    changed = changed || design.bypassed != lastBypassed;

    for (int b = 0; b < numBands; ++b)
        changed = changed || design.soloFlags[b] != lastSolo[b];

    // When nothing changed, the stored bypass and solo state stay as they were, and the summed
    // path and its version are left alone.
    if (! changed)
        return;

    lastBypassed = design.bypassed;
    std::copy (std::begin (design.soloFlags), std::end (design.soloFlags), std::begin (lastSolo));
    ++summedVersion;
    summedPath.clear();

    // The version is already bumped, so a plot under 2 columns leaves a new, empty summed path.
    if (numColumns < 2)
        return;

    const auto soloing = design.hasSoloedBands();
    PolylineReducer line (pathTolerance);

    for (int j = 0; j < numColumns; ++j)
    {
        // The magnitude stays 1 when bypassed or when no band contributes. Otherwise it is the
        // product of the cached band magnitudes in band order.
        double m = 1.0;

        if (! design.bypassed)
            for (int b = 0; b < numBands; ++b)
                if (bands[(size_t) b].design.enabled && (! soloing || design.soloFlags[b]))
                    m *= bands[(size_t) b].magnitudes[(size_t) j];

        summed[(size_t) j] = m;
        const auto x = plot.getX() + (float) j;
        const auto y = geometry.magnitudeToY (m);

        if (j == 0)
            line.start (summedPath, x, y, true);
        else
            line.add (summedPath, x, y);
    }

    line.finish (summedPath);
}
