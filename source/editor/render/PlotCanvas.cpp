#include "PlotCanvas.h"

juce::Graphics& PlotCanvas::beginFrame (juce::Graphics& g, const juce::Component& component, bool keepLayers)
{
    if (keepLayers)
        if (const auto grid = DeviceGrid::of (g, component))
            return frame.begin (g, *grid);

    return g;
}

void PlotCanvas::present (juce::Graphics& g)
{
    frame.present (g);
}

std::optional<DeviceGrid> PlotCanvas::gridFor (juce::Graphics& g, const juce::Component& component, bool keepLayers) const
{
    if (frame.isDrawing (g))
        return frame.getGrid();

    return keepLayers ? DeviceGrid::of (g, component) : std::nullopt;
}
