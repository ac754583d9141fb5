#pragma once

#include "DeviceGrid.h"
#include "GraphFrame.h"
#include "KeptLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <utility>

// What the graph's layers draw with, so that they say what to draw and this says how
// the pixels are made. On a known device grid a frame is drawn into an image of the
// component's own: kept layers are composited into it, trace areas and column strokes
// are written into its pixels (through the grid gridFor gives), and present blits it.
// Without a grid (another renderer, or layers not kept) everything is drawn through
// the context given, as plain JUCE drawing.
class PlotCanvas
{
public:
    // Starts a frame for `g`; returns the context the layers draw into.
    juce::Graphics& beginFrame (juce::Graphics& g, const juce::Component& component, bool keepLayers);

    // Blits the frame to `g` (the context given to beginFrame) and ends it.
    void present (juce::Graphics& g);

    // The device grid the component's layers drawn into `g` are kept on, if any. Its
    // `frame` is set when `g` draws into the canvas's own frame, whose pixels may then be
    // written directly.
    std::optional<DeviceGrid> gridFor (juce::Graphics& g, const juce::Component& component, bool keepLayers) const;

    // A layer that changes only with `key`: from its kept image on `grid`, redrawn by
    // draw (juce::Graphics&) when the key, the area or the grid change; drawn directly
    // without a grid.
    template <typename Draw>
    static void keptLayer (juce::Graphics& g, const std::optional<DeviceGrid>& grid, KeptLayer& layer,
                           juce::Rectangle<float> area, uint64_t key, Draw&& draw)
    {
        if (grid)
            layer.paint (g, *grid, area, key, std::forward<Draw> (draw));
        else
            draw (g);
    }

    // As keptLayer, for the layer under all others: in the frame its pixels replace the frame's.
    template <typename Draw>
    static void baseLayer (juce::Graphics& g, const std::optional<DeviceGrid>& grid, KeptLayer& layer,
                           juce::Rectangle<float> area, uint64_t key, Draw&& draw)
    {
        if (grid && grid->frame != nullptr)
            layer.paintAsBase (*grid, area, key, std::forward<Draw> (draw));
        else if (grid)
            layer.paint (g, *grid, area, key, std::forward<Draw> (draw));
        else
            draw (g);
    }

private:
    GraphFrame frame;
};
