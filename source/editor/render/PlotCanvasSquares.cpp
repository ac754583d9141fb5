/*
 * Keeps one mark per square over an area of the device frame. reset sizes the grid from
 * KeptLayer::squaresFor and clears every mark, and mark sets each square that a rectangle touches.
 */
#include "PlotCanvas.h"

#include <algorithm>

void PlotCanvas::SquareMask::reset (const Grid& grid, juce::Rectangle<float> area)
{
    // With zero columns and rows, mark's clamped ranges are empty and it touches nothing.
    if (! grid)
    {
        columns = rows = 0;
        marks.clear();
        return;
    }

    const auto squares = KeptLayer::squaresFor (*grid, area);
    columns = squares.columns;
    rows = squares.rows;
    origin = squares.deviceArea.getPosition();
    toDevice = grid->withWholeOffset ({});
    marks.assign ((size_t) (columns * rows), 0);
}

void PlotCanvas::SquareMask::mark (float left, float right, float top, float bottom) noexcept
{
    const auto c0 = std::max (columnOf (left), 0), c1 = std::min (columnOf (right), columns - 1);
    const auto r0 = std::max (rowOf (top), 0), r1 = std::min (rowOf (bottom), rows - 1);

    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            marks[(size_t) (r * columns + c)] = 1;
}
