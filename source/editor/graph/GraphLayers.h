#pragma once

#include "BandSettling.h"
#include "editor/render/PlotCanvas.h"

#include <array>
#include <functional>

// What the graph's painting keeps between frames, besides the curve samples: the
// layers that change only with the size or the band settings, as images at device
// resolution, and the stroke outlines of the curves.
struct GraphLayers
{
    static constexpr int numBands = BandSettling::numBands;
    // Runs of bands that stand still, each kept as one image; further runs are drawn live.
    static constexpr int maxBandGroups = 4;

    GraphLayers()
    {
        for (auto& sprite : nodeSprites)
            sprite.setBlitWhole (true);
    }

    PlotCanvas canvas;                                    // the frame, and how layers reach its pixels
    PlotCanvas::Layer backdrop;                           // background, plot panel, grid, labels, vignette
    std::array<PlotCanvas::Layer, maxBandGroups> bandGroups;   // band areas and outlines
    PlotCanvas::Layer stillBands;                         // every band that stands still, in one image
    PlotCanvas::SquareMask liveSquares;                   // the squares the live bands draw into
    std::array<PlotCanvas::Layer, numBands> nodeSprites;  // each node but its pulse ring
    PlotCanvas::Layer dynamics;                           // the dynamics overlays but their live gain texts
    PlotCanvas::Layer linked;                             // the other instances' markers and badge
    PlotCanvas::Layer infoBox;                            // the selected band's info box
    PlotCanvas::Layer keyboard;                           // the keyboard strip with its band markers
    BandSettling settling;

    std::array<std::array<PlotCanvas::KeptOutline, 3>, numBands> bandStrokes;
    std::array<PlotCanvas::KeptOutline, 3> summedStrokes;
    PlotCanvas::Pen curvePen;                             // live bands' areas and strokes, live dynamic curves' strokes, into the frame
    juce::Path dashes;                 // a dashed line's dashes, filled at once
    juce::Rectangle<float> guidePlot;  // the plot the dynamics guide's dashes were made for

    // The animation clock (milliseconds), which also tells bands that keep changing from those that stand still.
    std::function<double()> clockMs = [] { return juce::Time::getMillisecondCounterHiRes(); };
    // Off: every layer drawn directly, as without a known device grid (tests compare both).
    bool keepLayers = true;
};
