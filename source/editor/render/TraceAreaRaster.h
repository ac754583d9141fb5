#pragma once

#include "DeviceGrid.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <vector>

// Fills the area between two polylines that share their x positions, the upper one
// above (or on) the lower one, with a vertical gradient, straight into the frame's
// pixels (DeviceGrid::frame): what fillPath with that gradient draws, without its
// edge table. Each device column's coverage is the exact area of the column between
// the lines; rows take the renderer's gradient colours and blend as it does.
class TraceAreaRaster
{
public:
    struct Point
    {
        float x, top, bottom;   // component coordinates, x increasing
    };

    // The points are kept by the caller between frames (their storage reused).
    void fill (const DeviceGrid& grid, const std::vector<Point>& points, int count, const juce::ColourGradient& gradient);

    // The area between a polyline whose x only grows (`outline`, lines only, closed back
    // along the line y = base) and that line, as edges, moved down by `dy`: a point is
    // added wherever the polyline crosses the line. Returns the number of edges.
    static int edgesToLine (const juce::Path& outline, float base, float dy, std::vector<Point>& edges);

private:
    void prepareColours (const DeviceGrid& grid, const juce::ColourGradient& gradient, int height);
    // Blends `colour` into the pixels of `row` whose columns cover it whole.
    void blendFullRow (const juce::Image::BitmapData& data, int row, int begin, int end, uint32_t colour) const noexcept;

    std::vector<juce::PixelARGB> lookup;

    // Each row's colour for a gradient on a grid, for the last few gradients filled.
    struct RowColours
    {
        juce::ColourGradient gradient;
        juce::AffineTransform transform;
        int height = -1;
        std::vector<juce::PixelARGB> rows;
    };

    std::array<RowColours, 8> cachedColours;
    size_t nextCached = 0;
    const juce::PixelARGB* rowColours = nullptr;   // the colours of the fill being drawn
    std::vector<float> coverage, steps;   // per row of the column being filled
    std::vector<Point> device;
    struct FullRows { int first, end; };
    std::vector<FullRows> fullRows;   // per device column: the rows it covers whole, left to the row pass
    std::vector<int> rowFirst, rowEnd;   // per row: the columns between which its full pixels lie (-1: none)
    // Full runs up to this long are blended down their column instead of by the row pass.
    static constexpr int shortRunRows = 8;
    // An area this thin (device pixels) leaves every pixel's level at zero.
    static constexpr float flatHeight = 1.0f / 1024.0f;
};
