/*
 * Works out where the dynamics texts of each band go so they stay clear of the nodes and of the
 * controls drawn over the plot. getControlsOverPlot lists the rectangles of those controls under
 * the same conditions the painting code uses to show them. layoutDynamicsTexts gathers each
 * enabled band's node and, for dynamic bands, its threshold line, label, live-gain badge and
 * gain-reduction text. DynamicsTextPlacement::place then arranges them all.
 */
#include "EQGraphComponent.h"

#include "GraphPaintHelpers.h"
#include "GraphShapes.h"
#include "NodeStyle.h"

#include <cmath>

using namespace GraphPaint;

// The ghost button is always an obstacle. The phase-fix chip, linked-instance chip and info box
// count only when they are shown, with rectangles that must match those used to paint them.
ReadoutPlacement::Obstacles EQGraphComponent::getControlsOverPlot (juce::Rectangle<float> plot) const
{
    const auto L = plot.getX(), T = plot.getY(), R = plot.getRight();
    ReadoutPlacement::Obstacles controls;
    controls.add (ghostButton.getBounds().toFloat());

    if (isOn (processor.phaseFixParam))
        controls.add ({ R - 52.5f, T + 5.5f, 47.0f, 22.0f });

    if (linkedMarkers.instances > 0)
        controls.add ({ L + 7.5f, T + 29.5f, 155.0f, 22.0f });

    const auto band = juce::jlimit (0, numBands - 1, selectedBand);
    if (bandView.isEnabled (band))
        controls.add (getInfoBoxBounds (plot, band));

    return controls;
}

DynamicsTextPlacement::Layout EQGraphComponent::layoutDynamicsTexts (juce::Rectangle<float> plot, float deviceScale) const
{
    const auto geometry = getGeometry();
    const auto labelFont = thresholdLabelFont (deviceScale);
    const auto reductionFont = gainReductionFont();
    DynamicsTextPlacement::Bands bands;

    // bands is indexed by band number; disabled bands keep their default entry.
    for (int i = 0; i < numBands; ++i)
    {
        const auto& settings = bandView.band (i);

        if (! settings.enabled)
            continue;

        // Every node is in the way of the texts; the rest only for a dynamic band.
        auto& band = bands[(size_t) i];
        const auto x = geometry.frequencyToX (settings.frequency);
        band.enabled = true;
        band.node = { x, getNodeY (i) };

        if (! settings.dynamicEnabled)
            continue;

        // The threshold line spans the band's low to high edge frequencies, clipped to the plot's
        // left and right.
        const auto edges = GraphShapes::bandEdges (settings.frequency, settings.q);
        band.dynamic = true;
        band.arrowFromY = geometry.gainToY (settings.gainDb);
        // The arrow runs from the band's gain down or up to the plot's vertical middle.
        band.arrowToY = plot.getY() + plot.getHeight() / 2.0f;
        band.badgeWidth = NodeStyle::dynamicBadgeWidth (isOn (processor.bandParams[i][bpExtsc]));
        band.lineLeft = std::max (geometry.frequencyToX (edges.low), plot.getX());
        band.lineRight = std::min (geometry.frequencyToX (edges.high), plot.getRight());
        band.lineY = geometry.gainToY (GraphShapes::thresholdToGraphDb (settings.dynThresholdDb));
        // The text with 3 units of backing on its left and 2 on its right.
        const auto labelWidth = std::ceil (labelFont.getStringWidthFloat (GraphTexts::thresholdLabel (settings.dynThresholdDb))) + 1.0f;
        // Width is the measured text plus 1 and 5 units of backing; height is the font height
        // rounded up, at least 11.
        band.labelSize = { labelWidth + 5.0f, std::max (11.0f, std::ceil (labelFont.getHeight())) };

        const auto d = settings.dynamicGainDb;

        if (GraphTexts::showsLiveGain (d))
        {
            const auto liveY = geometry.gainToY (settings.gainDb + d);
            // A 64 by 16 badge centred on the node's x, 24 above the live gain (gain plus dynamic
            // gain), with the reduction text 10 below it.
            band.liveBadge = { x - 32.0f, liveY - 24.0f, 64.0f, 16.0f };
            // Positive or zero dynamic gain tries the upward position first.
            band.badgeUpwardsFirst = d >= 0.0f;
            const auto reductionWidth = std::ceil (reductionFont.getStringWidthFloat (GraphTexts::gainReductionLabel (d))) + 4.0f;
            band.gainReduction = { x - reductionWidth / 2.0f, liveY + 10.0f, reductionWidth, 12.0f };
        }
    }

    return DynamicsTextPlacement::place (bands, getControlsOverPlot (plot), plot);
}
