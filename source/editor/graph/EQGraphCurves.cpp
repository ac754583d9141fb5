#include "EQGraphComponent.h"

#include "GraphPaintHelpers.h"
#include "GraphShapes.h"
#include "GraphTexts.h"
#include "KeptLayer.h"
#include "PolylineReducer.h"

#include <cmath>

using namespace GraphPaint;

void EQGraphComponent::updateResponseCurves()
{
    curveCache.update (bandView.getDesign(), getGeometry());
}

void EQGraphComponent::drawBandCurve (juce::Graphics& g, int i, float deviceScale)
{
    const auto plot = curveCache.getPlot();
    const auto T = plot.getY(), B = plot.getBottom(), H = plot.getHeight();
    const auto xc = plot.getCentreX(), y0 = T + H / 2.0f;
    const auto& area = curveCache.getAreaPath (i);
    const auto& line = curveCache.getLinePath (i);
    const auto hl = i == selectedBand || i == dragBand;
    const auto c = getNodeColour (i);

    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (hl ? 0.32f : 0.22f), xc, T,
                                             juce::Colour (0x00000000), xc, B, false));
    g.fillPath (area, juce::AffineTransform::translation (0.0f, 3.5f));

    // Nearly clear along the 0 dB line, densest at the plot's top and bottom.
    const auto fillColour = c.withAlpha (hl ? 0.9f : 0.65f);
    const auto m0 = juce::jlimit (0.02f, 0.98f, H > 0.0f ? (y0 - T) / H : 0.5f);
    juce::ColourGradient fill (fillColour, xc, T, fillColour, xc, B, false);
    fill.addColour (juce::jlimit (0.01, 0.99, (double) m0 - 0.04), c.withAlpha (0.03f));
    fill.addColour (juce::jlimit (0.011, 0.991, (double) m0 + 0.04), c.withAlpha (0.03f));
    g.setGradientFill (fill);
    g.fillPath (area);

    const auto version = curveCache.getBandVersion (i);
    auto& strokes = layers.bandStrokes[(size_t) i];
    int k = 0;
    const auto stroke = [&] (juce::Colour colour, float width)
    {
        g.setColour (colour);
        g.fillPath (strokes[(size_t) k++].get (line, version, width, deviceScale));
    };

    if (hl)
    {
        stroke (c.withAlpha (0.18f), 12.0f);
        stroke (c.withAlpha (0.32f), 7.0f);
        stroke (c.brighter (0.3f).withAlpha (1.0f), 2.6f);
    }
    else
    {
        stroke (c.withAlpha (0.14f), 4.0f);
        stroke (c.withAlpha (0.78f), 1.3f);
    }
}

void EQGraphComponent::drawResponseCurves (juce::Graphics& g, juce::Rectangle<float> plot)
{
    updateResponseCurves();

    const auto grid = keptGrid (g);
    const auto scale = grid ? grid->scale : g.getInternalContext().getPhysicalPixelScaleFactor();

    // Per-band areas and outlines, in band order. Runs of bands that stand still come
    // from kept images (one per run); bands that keep changing are drawn live between them.
    if (curveCache.getNumColumns() >= 2)
    {
        std::array<uint64_t, numBands> looks {};

        for (int i = 0; i < numBands; ++i)
            if (bandView.isEnabled (i))
                looks[(size_t) i] = LayerKey().add (curveCache.getBandVersion (i)).add (i == selectedBand || i == dragBand)
                                              .add (getNodeColour (i)).get();

        layers.settling.update (looks, layers.clockMs());
        const auto live = [&] (int i) { return ! grid || i == dragBand || layers.settling.isLive (i); };
        // Everything a band draws: strokes up to 6 px either side, the shadow 3.5 px lower.
        const auto bandArea = plot.expanded (8.0f).withBottom (plot.getBottom() + 12.0f);
        size_t group = 0;

        for (int i = 0; i < numBands;)
        {
            if (! bandView.isEnabled (i) || live (i))
            {
                if (bandView.isEnabled (i))
                    drawBandCurve (g, i, scale);
                ++i;
                continue;
            }

            auto end = i;
            LayerKey key;

            for (; end < numBands && (! bandView.isEnabled (end) || ! live (end)); ++end)
                if (bandView.isEnabled (end))
                    key.add (end).add (looks[(size_t) end]);

            const auto drawRun = [this, i, end, scale] (juce::Graphics& target)
            {
                for (int b = i; b < end; ++b)
                    if (bandView.isEnabled (b))
                        drawBandCurve (target, b, scale);
            };

            if (group < layers.bandGroups.size())
                layers.bandGroups[group++].paint (g, *grid, bandArea, key.get(), drawRun);
            else
                drawRun (g);

            i = end;
        }
    }

    // Summed response: flat while bypassed, only the soloed bands while soloing.
    if (curveCache.getNumColumns() >= 2)
    {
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

    drawLiveDynamicCurves (g, plot);
}

void EQGraphComponent::drawLiveDynamicCurves (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const auto geometry = getGeometry();
    const auto n = (int) plot.getWidth();
    const auto t = (float) layers.clockMs();

    for (int i = 0; i < numBands; ++i)
    {
        const auto& band = bandView.band (i);
        const auto d = band.dynamicGainDb;

        if (! band.enabled || ! band.dynamicEnabled || ! GraphTexts::showsLiveGain (d))
            continue;

        const auto c = getNodeColour (i);
        const auto f0 = band.frequency;
        const auto q = std::max (band.q, 0.1f);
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

        bell.finish (livePath);

        if (n >= 2)
        {
            g.setColour (c.withAlpha ((std::sin (t * 0.006f) * 0.4f + 0.6f) * 0.25f));
            g.strokePath (livePath, roundedStroke (5.0f));
            g.setColour (c.brighter (0.4f).withAlpha ((juce::uint8) 0xf2));
            g.strokePath (livePath, roundedStroke (2.0f));
        }

        const juce::Rectangle<float> badge (geometry.frequencyToX (f0) - 32.0f, geometry.gainToY (G) - 24.0f, 64.0f, 16.0f);
        g.setColour (juce::Colour (0xbf000000));
        g.fillRoundedRectangle (badge, 4.0f);
        g.setColour (c.withAlpha ((juce::uint8) 0xd9));
        g.drawRoundedRectangle (badge, 4.0f, 1.0f);
        g.setColour (juce::Colours::white);
        g.setFont (boldFont (10.0f));
        g.drawText (GraphTexts::liveGainBadge (d), badge, juce::Justification::centred, true);
    }
}
