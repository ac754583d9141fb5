#pragma once

#include "DeviceGrid.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <utility>
#include <vector>

// A layer of the graph kept as an image at device resolution. It is redrawn only
// when its content key, the component area it covers or the device grid's scale or
// sub-pixel offset change; otherwise it is blitted back pixel for pixel. Only the
// parts of a transparent layer that hold something are blitted.
class KeptLayer
{
public:
    // Draws the layer: from the kept image when nothing it depends on has changed,
    // after redrawing it with draw (juce::Graphics&) otherwise. `area` (component
    // coordinates) bounds everything draw paints.
    template <typename Draw>
    void paint (juce::Graphics& g, const DeviceGrid& grid, juce::Rectangle<float> area, uint64_t key, Draw&& draw)
    {
        update (grid, area, key, std::forward<Draw> (draw));
        blit (g, grid);
    }

    // As paint, for the layer under all others in the frame the grid belongs to
    // (DeviceGrid::frame): its pixels replace the frame's instead of blending over them.
    template <typename Draw>
    void paintAsBase (const DeviceGrid& grid, juce::Rectangle<float> area, uint64_t key, Draw&& draw)
    {
        update (grid, area, key, std::forward<Draw> (draw));
        copyInto (grid);
    }

    // Redraws the kept image if needed, without blitting it.
    template <typename Draw>
    void update (const DeviceGrid& grid, juce::Rectangle<float> area, uint64_t key, Draw&& draw)
    {
        if (needsRedraw (grid, area, key))
        {
            {
                juce::Graphics target (image);
                // The kept image is drawn through its own context, not composited into.
                auto imageGrid = grid.withWholeOffset (-deviceArea.getPosition());
                imageGrid.frame = nullptr;
                target.addTransform (imageGrid.getTransform());
                const DeviceGrid::Known known (target, imageGrid);
                draw (target);
            }
            finishRedraw();
        }
    }

    // Device pixels per side of the squares a layer is cut into for blitting.
    static constexpr int pieceSize = 32;

    // The squares of a layer kept over `area` on `grid`: their count across and down,
    // and where the first one lies (device pixels, relative to the grid's whole offset).
    struct Squares
    {
        juce::Rectangle<int> deviceArea;
        int columns = 0, rows = 0;
    };

    static Squares squaresFor (const DeviceGrid& grid, juce::Rectangle<float> area) noexcept;

    // Blits only the squares whose entry in `mask` (row by row, Squares::columns wide)
    // equals `where`. Layers kept over the same area on the same grid share squares.
    void blitMasked (juce::Graphics& g, const DeviceGrid& grid, const std::vector<uint8_t>& mask, bool where) const;

    // Forgets the kept image (the next paint redraws it).
    void reset() noexcept;

    // Small layers (a node) are blitted whole; large, sparse ones in the parts that hold something.
    void setBlitWhole (bool whole) noexcept { blitWhole = whole; }

    bool isKept() const noexcept { return valid; }
    int getRedrawCount() const noexcept { return redraws; }

private:
    bool needsRedraw (const DeviceGrid& grid, juce::Rectangle<float> area, uint64_t key);
    void finishRedraw();
    void blit (juce::Graphics& g, const DeviceGrid& grid) const;
    void copyInto (const DeviceGrid& grid) const;

    struct Piece
    {
        juce::Image image;           // for the renderer: RGB where the piece is opaque
        juce::Rectangle<int> area;   // in the kept image
        bool opaque = false;
        size_t firstSpan = 0;        // its rows' spans in `spans`, one per row, unless opaque or noSpans
    };

    static constexpr size_t noSpans = ~(size_t) 0;

    // The columns of a row of a piece that hold something (relative to the piece).
    struct Span
    {
        int begin = 0, end = 0;
    };

    void addPiece (const juce::Image::BitmapData& data, juce::Image piece, juce::Rectangle<int> area, bool opaque);

    // Part of a piece (columns from `x`, `width` wide) to the frame or through the renderer.
    void blitPiece (juce::Graphics& g, const DeviceGrid& grid, const Piece& piece, int x, int width) const;
    void compositePiece (const juce::Image::BitmapData& frame, const juce::Image::BitmapData& source,
                         const DeviceGrid& grid, const Piece& piece, int x, int width) const;

    juce::Image image;
    juce::Rectangle<int> deviceArea;   // relative to the grid's whole offset
    std::vector<Piece> pieces;
    std::vector<Span> spans;
    DeviceGrid keptGrid;
    juce::Rectangle<float> keptArea;
    uint64_t keptKey = 0;
    bool valid = false, blitWhole = false;
    int redraws = 0;
};
