#include "EQGraphComponent.h"

#include "FrequencyText.h"
#include "GraphPaintHelpers.h"
#include "GraphShapes.h"
#include "GraphTexts.h"
#include "NodeStyle.h"
#include "editor/LayerKey.h"
#include "PolylineReducer.h"

#include <cmath>

using namespace GraphPaint;

void EQGraphComponent::drawDynamicsOverlay (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const auto geometry = getGeometry();
    const auto L = plot.getX(), T = plot.getY(), R = plot.getRight(), B = plot.getBottom(), H = plot.getHeight();
    const auto y0 = T + H / 2.0f;
    const auto n = (int) plot.getWidth();
    const auto isDynamic = [this] (int i) { return bandView.band (i).enabled && bandView.band (i).dynamicEnabled; };
    const auto deviceScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto texts = layoutDynamicsTexts (plot, deviceScale);

    // Everything but the live gain texts changes only with the bands' settings and is
    // kept as one image; the texts follow, over all the overlays, so they stay legible.
    const auto drawGuides = [&] (juce::Graphics& target)
    {
        for (int i = 0; i < numBands; ++i)
        {
            if (! isDynamic (i))
                continue;

            const auto& band = bandView.band (i);
            const auto f0 = band.frequency;
            const auto G = band.gainDb;
            const auto c = getNodeColour (i);
            const auto edges = GraphShapes::bandEdges (f0, band.q);
            const auto xa = std::max (geometry.frequencyToX (edges.low), L);
            const auto xb = std::min (geometry.frequencyToX (edges.high), R);
            const auto xf = geometry.frequencyToX (f0);

            // Band shading, fading out to the left edge; right of the centre it keeps the centre colour.
            target.setGradientFill (juce::ColourGradient (c.withAlpha ((juce::uint8) 0x29), xf, y0, c.withAlpha ((juce::uint8) 0x05), xa, y0, false));
            target.fillRect (juce::Rectangle<float> (xa, T, xb - xa, H));

            target.setColour (c.withAlpha ((juce::uint8) 0x73));
            drawVertical (target, xa, T, B);
            drawVertical (target, xb, T, B);

            // Thresholds of -60..0 dB over the graph's -30..+30 dB scale.
            const auto yt = geometry.gainToY (GraphShapes::thresholdToGraphDb (band.dynThresholdDb));
            static constexpr float thresholdDashes[] = { 6.0f, 5.0f };
            target.setColour (c.withAlpha ((juce::uint8) 0xbf));
            fillDashedLine (target, layers.dashes, { xa, yt, xb, yt }, thresholdDashes, 1.4f);

            // The label on a dark backing: it often lies over the curves (a threshold of
            // -30 dB puts it right on the 0 dB line).
            const auto labelBox = texts.thresholdLabels[(size_t) i];
            target.setColour (juce::Colour (0xcc0c0c0b));
            target.fillRoundedRectangle (labelBox, 2.0f);
            target.setColour (c.withAlpha ((juce::uint8) 0xd9));
            target.setFont (thresholdLabelFont (deviceScale));
            target.drawText (GraphTexts::thresholdLabel (band.dynThresholdDb), labelBox.withTrimmedLeft (3.0f).withTrimmedRight (2.0f),
                             juce::Justification::centredRight, false);

            // Guide along the 0 dB line, the level the dynamics pull towards: the same
            // dashes for every band, made again only when the plot changes.
            if (n >= 2)
            {
                if (plot != layers.guidePlot)
                {
                    guidePath.clear();
                    guidePath.startNewSubPath (L, y0);
                    guidePath.lineTo (L + (float) (n - n % 2), y0);
                    static constexpr float guideDashes[] = { 5.0f, 4.0f };
                    guideDashed.clear();
                    juce::PathStrokeType (1.4f).createDashedStroke (guideDashed, guidePath, guideDashes, 2);
                    layers.guidePlot = plot;
                }

                target.setColour (c.withAlpha ((juce::uint8) 0x59));
                target.fillPath (guideDashed);
            }

            // Arrow from the static gain towards 0 dB.
            const auto yg = geometry.gainToY (G);
            const auto v = y0 > yg ? 1.0f : -1.0f;
            target.setColour (c.withAlpha ((juce::uint8) 0xbf));
            target.drawLine (xf, yg, xf, y0, 1.2f);
            juce::Path arrow;
            arrow.addTriangle (xf, y0, xf - 5.0f, y0 - 5.0f * v, xf + 5.0f, y0 - 5.0f * v);
            target.fillPath (arrow);
        }
    };

    LayerKey key;
    auto any = false;

    for (int i = 0; i < numBands; ++i)
    {
        if (! isDynamic (i))
            continue;

        const auto& band = bandView.band (i);
        key.add (i).add (band.frequency).add (band.q).add (band.gainDb).add (band.dynThresholdDb).add (getNodeColour (i))
           .add (texts.thresholdLabels[(size_t) i]);
        any = true;
    }

    if (! any)
        return;

    PlotCanvas::keptLayer (g, keptGrid (g), layers.dynamics, getLocalBounds().toFloat(), key.add (plot).get(), drawGuides);

    g.setFont (gainReductionFont());

    // On the same dark backing as the labels: the band's own live curve runs through here.
    for (int i = 0; i < numBands; ++i)
    {
        if (const auto box = texts.gainReductions[(size_t) i]; ! box.isEmpty())
        {
            g.setColour (juce::Colour (0xcc0c0c0b));
            g.fillRoundedRectangle (box, 2.0f);
            g.setColour (juce::Colour (0xffff6b35));
            g.drawText (GraphTexts::gainReductionLabel (bandView.band (i).dynamicGainDb), box, juce::Justification::centred, false);
        }
    }
}

void EQGraphComponent::drawHoverReadout (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const auto hx = hoverPosition.x, hy = hoverPosition.y;
    const auto L = plot.getX(), T = plot.getY(), R = plot.getRight(), B = plot.getBottom();

    if (hoverBand != -1 || dragBand != -1 || lassoActive || ! (hx >= L && hy >= T && hx < R && hy < B))
        return;

    const auto geometry = getGeometry();
    const auto fh = geometry.xToFrequency (hx);
    const auto gh = geometry.yToGain (hy);
    const auto n = (int) plot.getWidth();
    const juce::Colour amber (0xffffc857);

    // The bell of the band a double-click would make here.
    if (n >= 2)
    {
        const auto deviceScale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto key = LayerKey().add (hx).add (hy).add (plot).add (getWidth()).add (getHeight()).add (deviceScale).get();

        // Graphics::strokePath would build the same outlines on every call.
        if (key != hoverKey || hoverOutlines[0].isEmpty())
        {
            hoverBell.clear();
            PolylineReducer line (ResponseCurveCache::pathTolerance);

            for (int j = 0; j <= n; j += 2)
            {
                const auto x = L + (float) j;
                const auto y = geometry.gainToY (GraphShapes::bellLevel (geometry.xToFrequency (x), fh, gh, newBandQ));

                if (j == 0)
                    line.start (hoverBell, x, y, true);
                else
                    line.add (hoverBell, x, y);
            }

            line.finish (hoverBell);

            for (size_t k = 0; k < hoverOutlines.size(); ++k)
            {
                hoverOutlines[k].clear();
                roundedStroke (k == 0 ? 3.0f : 1.0f).createStrokedPath (hoverOutlines[k], hoverBell, {}, deviceScale);
            }

            hoverKey = key;
        }

        g.setColour (amber.withAlpha ((juce::uint8) 0x2e));
        g.fillPath (hoverOutlines[0]);
        g.setColour (amber.withAlpha ((juce::uint8) 0x6b));
        g.fillPath (hoverOutlines[1]);
    }

    g.setColour (amber.withAlpha ((juce::uint8) 0x40));
    drawVertical (g, hx, T, B);

    // At the plot's left and right ends the box would lie under GHOST or the PF chip: it moves down past them.
    const auto bx = L > hx - 48.0f ? L : std::min (R - 96.0f, hx - 48.0f);
    const auto box = ReadoutPlacement::clearOf ({ bx, T + 4.0f, 96.0f, 16.0f }, getControlsOverPlot (plot), plot, false);
    g.setColour (juce::Colour (0xcc0c0c0b));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (amber.withAlpha ((juce::uint8) 0x8c));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);
    g.setColour (juce::Colour (0xfff7f0e0));
    g.setFont (boldFont (10.0f));
    g.drawText (formatFrequency (fh), box, juce::Justification::centred, true);
}
