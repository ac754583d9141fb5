/*
 * Paints each band's filled curve and outline, the summed response and the live bells of dynamic
 * bands. drawResponseCurves updates the curve cache first, then groups the bands into runs that
 * stand still and bands that are live (still changing, being dragged, or drawn with no kept grid).
 * Still runs are drawn from kept images keyed by their bands' looks, and live bands are drawn
 * directly between them, so the overlap still follows band order. drawBandCurve fills a band's
 * area and strokes its outline, reusing stroke outlines until the band's curve version changes.
 * markLiveSquares finds which grid squares the live bands touch, so only those squares are redrawn
 * over the shared still image.
 */
#include "EQGraphComponent.h"

#include "GraphPaintHelpers.h"
#include "GraphShapes.h"
#include "GraphTexts.h"
#include "editor/LayerKey.h"
#include "PolylineReducer.h"

#include <cmath>

using namespace GraphPaint;

void EQGraphComponent::updateResponseCurves()
{
    curveCache.update (bandView.getDesign(), getGeometry());
}

void EQGraphComponent::drawBandCurve (juce::Graphics& g, int i, float deviceScale)
{
    // Uses the cache's plot so the coordinates match the cached paths.
    const auto plot = curveCache.getPlot();
    const auto T = plot.getY(), B = plot.getBottom(), H = plot.getHeight();
    const auto xc = plot.getCentreX(), y0 = T + H / 2.0f;
    const auto& area = curveCache.getAreaPath (i);
    const auto& line = curveCache.getLinePath (i);
    // A selected or dragged band gets heavier strokes and a darker shadow.
    const auto hl = i == selectedBand || i == dragBand;
    const auto c = getNodeColour (i);

    const juce::ColourGradient shadow (juce::Colours::black.withAlpha (hl ? 0.32f : 0.22f), xc, T, juce::Colour (0x00000000), xc, B, false);

    // Nearly clear along the 0 dB line, densest at the plot's top and bottom.
    const auto fillColour = c.withAlpha (hl ? 0.9f : 0.65f);
    // m0 is where 0 dB falls as a fraction of the plot height: T 20 and H 200 give y0 120 and m0
    // 0.5, so the faint stops sit at 0.46 and 0.54. The clamps keep the stops inside the
    // gradient's ends, and a zero height falls back to 0.5.
    const auto m0 = juce::jlimit (0.02f, 0.98f, H > 0.0f ? (y0 - T) / H : 0.5f);
    juce::ColourGradient fill (fillColour, xc, T, fillColour, xc, B, false);
    fill.addColour (juce::jlimit (0.01, 0.99, (double) m0 - 0.04), c.withAlpha (0.03f));
    fill.addColour (juce::jlimit (0.011, 0.991, (double) m0 + 0.04), c.withAlpha (0.03f));

    // Into the graph's own frame, a band drawn live has its area and shadow filled there directly.
    const auto grid = keptGrid (g);
    auto& pen = layers.curvePen;
    // Reports whether the fill went straight into the frame; the shadow is drawn 3.5 px lower.
    const auto intoFrame = pen.fillToLine (g, grid, area, y0, { { shadow, 3.5f }, { fill, 0.0f } });

    // Strokes are listed widest first, so each narrower stroke is drawn over the one before it.
    const PlotCanvas::StrokeStyle heavy[] { { 12.0f, c.withAlpha (0.18f) }, { 7.0f, c.withAlpha (0.32f) }, { 2.6f, c.brighter (0.3f).withAlpha (1.0f) } };
    const PlotCanvas::StrokeStyle light[] { { 4.0f, c.withAlpha (0.14f) }, { 1.3f, c.withAlpha (0.78f) } };
    const auto* outline = hl ? heavy : light;
    const auto numStrokes = hl ? 3 : 2;

    // A band drawn live into the frame has its strokes drawn there column by column; a
    // kept image takes the renderer's strokes, their outlines kept until the curve changes.
    if (intoFrame && pen.strokeIntoFrame (grid, line, outline, numStrokes, PlotCanvas::StrokeEnds::rounded))
        return;

    // Each stroke's outline comes from a store for this band and stroke, given the path, the
    // band's curve version, the width and the device scale.
    const auto version = curveCache.getBandVersion (i);
    auto& strokes = layers.bandStrokes[(size_t) i];

    for (int k = 0; k < numStrokes; ++k)
    {
        g.setColour (outline[k].colour);
        g.fillPath (strokes[(size_t) k].get (line, version, outline[k].width, deviceScale));
    }
}

void EQGraphComponent::drawResponseCurves (juce::Graphics& g, juce::Rectangle<float> plot)
{
    // The cache is updated before any band or key reads it.
    updateResponseCurves();

    const auto grid = keptGrid (g);
    const auto scale = PlotCanvas::deviceScale (g, grid);

    // Per-band areas and outlines, in band order. Runs of bands that stand still come
    // from kept images (one per run); bands that keep changing are drawn live between them.
    if (curveCache.getNumColumns() >= 2)
    {
        // A band's look combines its curve version, its highlight and its colour; disabled bands
        // keep 0.
        std::array<uint64_t, numBands> looks {};

        for (int i = 0; i < numBands; ++i)
            if (bandView.isEnabled (i))
                looks[(size_t) i] = LayerKey().add (curveCache.getBandVersion (i)).add (i == selectedBand || i == dragBand)
                                              .add (getNodeColour (i)).get();

        // settling tracks each band's look over time to decide whether the band still counts as
        // live.
        layers.settling.update (looks, layers.clockMs());
        // With no kept grid every band is live; the dragged band is always live.
        const auto live = [&] (int i) { return ! grid || i == dragBand || layers.settling.isLive (i); };
        // Everything a band draws: strokes up to 6 px either side, the shadow 3.5 px lower.
        const auto bandArea = plot.expanded (8.0f).withBottom (plot.getBottom() + 12.0f);

        // Runs of still bands between live ones, each one kept layer.
        struct Run { int begin, end; uint64_t key; };
        // There can be at most one run per band.
        std::array<Run, numBands> runs {};
        int numRuns = 0, numLive = 0;
        LayerKey allStill;

        // A run starts at an enabled still band and absorbs disabled bands until an enabled live
        // band ends it. For example, band 0 still, 1 off, 2 still, 3 live and 4 still give runs
        // [0, 3) and [4, end).
        for (int i = 0; i < numBands;)
        {
            if (! bandView.isEnabled (i) || live (i))
            {
                numLive += bandView.isEnabled (i) ? 1 : 0;
                // Live enabled bands add -1 - i to the key, so the still image is rebuilt when the
                // set of live bands changes.
                allStill.add (live (i) && bandView.isEnabled (i) ? -1 - i : 0);
                ++i;
                continue;
            }

            auto end = i;
            LayerKey key;

            // The run's key holds the index and look of each enabled band in it.
            for (; end < numBands && (! bandView.isEnabled (end) || ! live (end)); ++end)
                if (bandView.isEnabled (end))
                    key.add (end).add (looks[(size_t) end]);

            runs[(size_t) numRuns++] = { i, end, key.get() };
            allStill.add (key.get());
            i = end;
        }

        // Makes a painter for a band range. It captures by value so it stays usable after the
        // loop.
        const auto drawBands = [this, scale] (int begin, int end)
        {
            return [this, scale, begin, end] (juce::Graphics& target)
            {
                for (int b = begin; b < end; ++b)
                    if (bandView.isEnabled (b))
                        drawBandCurve (target, b, scale);
            };
        };

        // The masked path needs a grid, at least one live band and one still run, and no more runs
        // than there are group layers.
        if (grid && numLive > 0 && numRuns > 0 && numRuns <= GraphLayers::maxBandGroups)
        {
            // Where no live band draws, all the still bands come from one image; only the
            // squares the live bands touch get the runs and the live bands in band order.
            markLiveSquares (grid, bandArea, [&] (int i) { return bandView.isEnabled (i) && live (i); });
            PlotCanvas::maskedLayer (g, grid, layers.stillBands, bandArea, allStill.get(), layers.liveSquares, false,
                                     [&] (juce::Graphics& target)
            {
                for (int r = 0; r < numRuns; ++r)
                    drawBands (runs[(size_t) r].begin, runs[(size_t) r].end) (target);
            });

            // In band order: each run is redrawn only inside the live squares, and each live band
            // is drawn between runs, so a later still band still covers an earlier live one.
            for (int i = 0, r = 0; i < numBands;)
            {
                if (r < numRuns && runs[(size_t) r].begin == i)
                {
                    PlotCanvas::maskedLayer (g, grid, layers.bandGroups[(size_t) r], bandArea, runs[(size_t) r].key,
                                             layers.liveSquares, true, drawBands (runs[(size_t) r].begin, runs[(size_t) r].end));
                    i = runs[(size_t) r++].end;
                    continue;
                }

                if (bandView.isEnabled (i))
                    drawBandCurve (g, i, scale);
                ++i;
            }
        }
        else
        {
            // With no masking, each run up to maxBandGroups gets its own kept layer; runs beyond
            // that are drawn directly every frame.
            for (int i = 0, r = 0; i < numBands;)
            {
                if (r < numRuns && runs[(size_t) r].begin == i)
                {
                    const auto& run = runs[(size_t) r];

                    if (r < GraphLayers::maxBandGroups)
                        PlotCanvas::keptLayer (g, grid, layers.bandGroups[(size_t) r], bandArea, run.key, drawBands (run.begin, run.end));
                    else
                        drawBands (run.begin, run.end) (g);

                    i = run.end;
                    ++r;
                    continue;
                }

                if (bandView.isEnabled (i))
                    drawBandCurve (g, i, scale);
                ++i;
            }
        }
    }

    // Summed response: flat while bypassed, only the soloed bands while soloing.
    if (curveCache.getNumColumns() >= 2)
    {
        // Three strokes, widest and faintest first; their outlines are kept by the summed curve's
        // version.
        const auto& summed = curveCache.getSummedPath();
        const auto version = curveCache.getSummedVersion();
        auto& strokes = layers.summedStrokes;
        g.setColour (juce::Colour (0x0fffffff));
        g.fillPath (strokes[0].get (summed, version, 6.0f, scale));
        g.setColour (juce::Colour (0x59fff0c2));
        g.fillPath (strokes[1].get (summed, version, 3.0f, scale));
        g.setColour (juce::Colour (0xfff7f0e0));
        g.fillPath (strokes[2].get (summed, version, 1.7f, scale));
    }

    // Live bells are drawn last, over the summed curve.
    drawLiveDynamicCurves (g, plot);
}

void EQGraphComponent::drawLiveDynamicCurves (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const auto geometry = getGeometry();
    // One unit per plot pixel; the bell is sampled every second pixel.
    const auto n = (int) plot.getWidth();
    const auto t = (float) layers.clockMs();
    const auto grid = keptGrid (g);
    // Where the badges go, worked out once the first live band shows.
    std::optional<DynamicsTextPlacement::Layout> texts;

    for (int i = 0; i < numBands; ++i)
    {
        const auto& band = bandView.band (i);
        const auto d = band.dynamicGainDb;

        if (! band.enabled || ! band.dynamicEnabled || ! GraphTexts::showsLiveGain (d))
            continue;

        const auto c = getNodeColour (i);
        const auto f0 = band.frequency;
        // Q is floored at 0.1 for the bell's shape.
        const auto q = std::max (band.q, 0.1f);
        // The live bell's gain is static plus dynamic: 6 dB with -4 dB of dynamic gain gives a 2
        // dB bell.
        const auto G = band.gainDb + d;

        livePath.clear();
        PolylineReducer bell (ResponseCurveCache::pathTolerance);

        for (int j = 0; j <= n; j += 2)
        {
            const auto x = plot.getX() + (float) j;
            const auto y = geometry.gainToY (GraphShapes::bellLevel (geometry.xToFrequency (x), f0, G, q));

            if (j == 0)
                bell.start (livePath, x, y, true);
            else
                bell.add (livePath, x, y);
        }

        // The reducer drops points that lie within pathTolerance of the line it is building.
        bell.finish (livePath);

        if (n >= 2)
        {
            // The glow's alpha swings between 0.05 and 0.25, one cycle about every 1047 ms of the
            // layer clock.
            const auto glow = c.withAlpha ((std::sin (t * 0.006f) * 0.4f + 0.6f) * 0.25f);
            const auto lineColour = c.brighter (0.4f).withAlpha ((juce::uint8) 0xf2);

            // Drawn straight into the frame where possible, otherwise stroked on g.
            if (! layers.curvePen.strokeIntoFrame (grid, livePath, { { 5.0f, glow }, { 2.0f, lineColour } }, PlotCanvas::StrokeEnds::rounded))
            {
                g.setColour (glow);
                g.strokePath (livePath, roundedStroke (5.0f));
                g.setColour (lineColour);
                g.strokePath (livePath, roundedStroke (2.0f));
            }
        }

        // Laid out at most once per paint, and only when a live band shows, so every badge comes
        // from the same layout.
        if (! texts)
            texts = layoutDynamicsTexts (plot, g.getInternalContext().getPhysicalPixelScaleFactor());

        const auto badge = texts->liveBadges[(size_t) i];
        g.setColour (juce::Colour (0xbf000000));
        g.fillRoundedRectangle (badge, 4.0f);
        g.setColour (c.withAlpha ((juce::uint8) 0xd9));
        g.drawRoundedRectangle (badge, 4.0f, 1.0f);
        g.setColour (juce::Colours::white);
        g.setFont (boldFont (10.0f));
        g.drawText (GraphTexts::liveGainBadge (d), badge, juce::Justification::centred, true);
    }
}

void EQGraphComponent::markLiveSquares (const PlotCanvas::Grid& grid, juce::Rectangle<float> bandArea, const std::function<bool (int)>& isLive)
{
    auto& squares = layers.liveSquares;
    // Sized to the grid over bandArea; an empty set means there is nothing to mark.
    squares.reset (grid, bandArea);

    if (squares.isEmpty())
        return;

    const auto plot = curveCache.getPlot();
    const auto geometry = getGeometry();
    const auto y0 = plot.getY() + plot.getHeight() * 0.5f;

    // What a band draws at a column lies between its curve and the 0 dB line, widened
    // by its strokes (up to 6 units) and shadow (3.5 units lower), as bandArea is.
    const auto mark = [&] (float xLow, float xHigh, float yLow, float yHigh)
    {
        squares.mark (xLow - 8.0f, xHigh + 8.0f, yLow - 8.0f, yHigh + 12.0f);
    };

    for (int i = 0; i < numBands; ++i)
    {
        if (! isLive (i))
            continue;

        // One stretch per square column: the lowest and highest point of the curve there.
        auto stretchColumn = -1;
        float xLow = 0.0f, xHigh = 0.0f, yLow = y0, yHigh = y0;

        // Cache column j is the pixel column j from the plot's left edge.
        for (int j = 0; j < curveCache.getNumColumns(); ++j)
        {
            const auto x = plot.getX() + (float) j;
            const auto y = geometry.magnitudeToY (curveCache.getBandMagnitude (i, j));
            const auto column = squares.columnOf (x);

            // On entering a new square column the last stretch is marked. y bounds restart at y0,
            // so every stretch includes the 0 dB line that the fill reaches.
            if (column != stretchColumn)
            {
                if (stretchColumn >= 0)
                    mark (xLow, xHigh, yLow, yHigh);

                stretchColumn = column;
                xLow = x;
                yLow = yHigh = y0;
            }

            xHigh = x;
            // A non-finite y counts as reaching the plot's top for yLow and its bottom for yHigh,
            // so the whole height there is marked.
            yLow = std::min (yLow, std::isfinite (y) ? y : plot.getY());
            yHigh = std::max (yHigh, std::isfinite (y) ? y : plot.getBottom());
        }

        // The last stretch has no later column to mark it, so it is marked here.
        if (stretchColumn >= 0)
            mark (xLow, xHigh, yLow, yHigh);
    }
}
