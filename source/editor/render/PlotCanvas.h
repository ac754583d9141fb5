#pragma once

#include "CachedStroke.h"
#include "ColumnStroke.h"
#include "DeviceGrid.h"
#include "GraphFrame.h"
#include "KeptLayer.h"
#include "TraceAreaRaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdint>
#include <array>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

// What the graph's layers draw with, so that they say what to draw and this says how
// the pixels are made. On a known device grid a frame is drawn into an image of the
// component's own: kept layers are composited into it, trace areas and column strokes
// are written into its pixels (through the grid gridFor gives), and present blits it.
// Without a grid (another renderer, or layers not kept) everything is drawn through
// the context given, as plain JUCE drawing.
class PlotCanvas
{
public:
    using Grid = std::optional<DeviceGrid>;
    using Layer = KeptLayer;               // a layer kept as an image between frames
    using KeptOutline = CachedStroke;      // a stroke's outline kept until its line changes
    using StrokeStyle = ColumnStroke::Style;
    using StrokeEnds = ColumnStroke::Ends;
    using Edge = TraceAreaRaster::Point;   // a column's upper and lower edge of an area

    // Starts a frame for `g`; returns the context the layers draw into.
    juce::Graphics& beginFrame (juce::Graphics& g, const juce::Component& component, bool keepLayers);

    // Blits the frame to `g` (the context given to beginFrame) and ends it.
    void present (juce::Graphics& g);

    // The device grid the component's layers drawn into `g` are kept on, if any. Its
    // frame is known when `g` draws into the canvas's own frame, whose pixels may then
    // be written directly (drawsIntoFrame).
    Grid gridFor (juce::Graphics& g, const juce::Component& component, bool keepLayers) const;

    static bool drawsIntoFrame (const Grid& grid) noexcept { return grid && grid->frame != nullptr; }

    // Device pixels per component unit: the grid's, else what `g` reports.
    static float deviceScale (juce::Graphics& g, const Grid& grid);

    // A layer that changes only with `key`: from its kept image on `grid`, redrawn by
    // draw (juce::Graphics&) when the key, the area or the grid change; drawn directly
    // without a grid.
    template <typename Draw>
    static void keptLayer (juce::Graphics& g, const Grid& grid, Layer& layer,
                           juce::Rectangle<float> area, uint64_t key, Draw&& draw)
    {
        if (grid)
            layer.paint (g, *grid, area, key, std::forward<Draw> (draw));
        else
            draw (g);
    }

    // As keptLayer, for the layer under all others: in the frame its pixels replace the frame's.
    template <typename Draw>
    static void baseLayer (juce::Graphics& g, const Grid& grid, Layer& layer,
                           juce::Rectangle<float> area, uint64_t key, Draw&& draw)
    {
        if (drawsIntoFrame (grid))
            layer.paintAsBase (*grid, area, key, std::forward<Draw> (draw));
        else if (grid)
            layer.paint (g, *grid, area, key, std::forward<Draw> (draw));
        else
            draw (g);
    }

    // The squares layers kept over one area are blitted in, marked where something is
    // drawn live over them: a kept layer then shows only its marked or unmarked squares.
    class SquareMask
    {
    public:
        // Every square of a layer kept over `area` on `grid`, none marked; none without a grid.
        void reset (const Grid& grid, juce::Rectangle<float> area);
        bool isEmpty() const noexcept { return columns <= 0 || rows <= 0; }

        // The column of squares (may lie outside the mask) that component x falls in.
        int columnOf (float x) const noexcept
        {
            return (int) std::floor ((x * toDevice.scale + toDevice.fraction.x - (float) origin.x) / (float) Layer::pieceSize);
        }

        int rowOf (float y) const noexcept
        {
            return (int) std::floor ((y * toDevice.scale + toDevice.fraction.y - (float) origin.y) / (float) Layer::pieceSize);
        }

        // Marks every square the component area between these edges touches.
        void mark (float left, float right, float top, float bottom) noexcept;

        const std::vector<uint8_t>& get() const noexcept { return marks; }

    private:
        std::vector<uint8_t> marks;   // row by row
        DeviceGrid toDevice;
        juce::Point<int> origin;
        int columns = 0, rows = 0;
    };

    // A layer of `mask`'s area kept as keptLayer does, showing only the squares whose
    // mark equals `marked`. Only on a grid: without one, layers are drawn whole (keptLayer).
    template <typename Draw>
    static void maskedLayer (juce::Graphics& g, const Grid& grid, Layer& layer, juce::Rectangle<float> area,
                             uint64_t key, const SquareMask& mask, bool marked, Draw&& draw)
    {
        jassert (grid);

        if (grid)
        {
            layer.update (*grid, area, key, std::forward<Draw> (draw));
            layer.blitMasked (g, *grid, mask.get(), marked);
        }
    }

    // What draws into the frame's pixels directly, with the scratch it keeps between frames.
    class Pen
    {
    public:
        // Strokes `line` (one sub-path of straight lines, x only growing) column by column
        // into the frame, in the styles' order. False, with nothing drawn, when the grid
        // has no frame or the line is not of that kind: stroke it through the renderer then.
        bool strokeIntoFrame (const Grid& grid, const juce::Path& line, std::initializer_list<StrokeStyle> styles, StrokeEnds ends);
        bool strokeIntoFrame (const Grid& grid, const juce::Path& line, const StrokeStyle* styles, int numStyles, StrokeEnds ends);

        // The first `count` edges' area with `gradient`: into the frame when the grid has
        // one, else `area` (the same area as a path) through g.
        void fillArea (juce::Graphics& g, const Grid& grid, const std::vector<Edge>& edges, int count,
                       const juce::Path& area, const juce::ColourGradient& gradient);

        // The area between `outline` (x only growing, closed along the line y = base) and
        // that line, once per fill, in order, each moved down by its dy. Into the frame
        // when the grid has one and the outline fits; true then.
        struct ShiftedFill
        {
            const juce::ColourGradient& gradient;
            float dy;
        };
        bool fillToLine (juce::Graphics& g, const Grid& grid, const juce::Path& outline, float base,
                         std::initializer_list<ShiftedFill> fills);

    private:
        ColumnStroke& strokeFor (const juce::Path& line, const DeviceGrid& grid);

        // A repaint's parts each stroke the same few lines: each keeps what it read of one.
        std::array<ColumnStroke, 4> strokes;
        std::array<uint32_t, 4> lastUsed {};
        uint32_t uses = 0;
        TraceAreaRaster raster;
        std::vector<Edge> edges;
    };

    // Where edges drawn by `g` for `component` land on whole device pixels: its grid's
    // pixel edges, else whole component units.
    struct PixelColumns
    {
        Grid grid;
        float pixel = 1.0f;   // one device pixel, in component units

        float snap (float x) const noexcept { return grid ? grid->snapX (x) : std::round (x); }
    };

    static PixelColumns pixelColumns (juce::Graphics& g, const juce::Component& component);

private:
    GraphFrame frame;
};
