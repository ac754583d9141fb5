/*
 * Chooses where the graph's layers draw: into GraphFrame's image when layers are kept and the
 * context's grid has no frame of its own, else the context given. gridFor reports the matching
 * grid.
 */
#include "PlotCanvas.h"

juce::Graphics& PlotCanvas::beginFrame (juce::Graphics& g, const juce::Component& component, bool keepLayers)
{
    // Into pixels of our own already (a ComponentSurface's), the layers draw straight in.
    if (keepLayers)
        if (const auto grid = DeviceGrid::of (g, component); grid && grid->frame == nullptr)
            return frame.begin (g, *grid);

    return g;
}

void PlotCanvas::present (juce::Graphics& g)
{
    frame.present (g);
}

PlotCanvas::Grid PlotCanvas::gridFor (juce::Graphics& g, const juce::Component& component, bool keepLayers) const
{
    if (frame.isDrawing (g))
        return frame.getGrid();

    return keepLayers ? DeviceGrid::of (g, component) : std::nullopt;
}

float PlotCanvas::deviceScale (juce::Graphics& g, const Grid& grid)
{
    return grid ? grid->scale : g.getInternalContext().getPhysicalPixelScaleFactor();
}

PlotCanvas::PixelColumns PlotCanvas::pixelColumns (juce::Graphics& g, const juce::Component& component)
{
    PixelColumns columns;
    columns.grid = DeviceGrid::of (g, component);
    // One device pixel in component units: at scale 2 this is 0.5.
    columns.pixel = columns.grid ? 1.0f / columns.grid->scale : 1.0f;
    return columns;
}
