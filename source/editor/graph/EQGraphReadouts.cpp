#include "EQGraphComponent.h"

#include "GraphPaintHelpers.h"
#include "NodeStyle.h"

using namespace GraphPaint;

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

juce::Rectangle<float> EQGraphComponent::getLiveGainBadgeBounds (juce::Rectangle<float> plot, int band) const
{
    const auto geometry = getGeometry();
    const auto& settings = bandView.band (band);
    const auto d = settings.dynamicGainDb;
    const auto x = geometry.frequencyToX (settings.frequency);
    const juce::Rectangle<float> preferred (x - 32.0f, geometry.gainToY (settings.gainDb + d) - 24.0f, 64.0f, 16.0f);

    auto obstacles = getControlsOverPlot (plot);
    const auto external = isOn (processor.bandParams[band][bpExtsc]);
    ReadoutPlacement::addNodeFootprint (obstacles, { x, getNodeY (band) }, NodeStyle::dynamicBadgeWidth (external));

    // A boost lifts the live bell above the node, a cut lowers it below: the badge goes that way.
    return ReadoutPlacement::clearOf (preferred, obstacles, plot, d >= 0.0f);
}
