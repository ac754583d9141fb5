/*
 * Draws plot lines and filled areas either straight into a frame's pixels or through
 * juce::Graphics. strokeFor picks one of several ColumnStroke objects: the one that already holds
 * the line, or else the one used longest ago, and it stamps that choice with a rising counter. The
 * stroke methods draw only when drawsIntoFrame accepts the grid. fillArea and fillToLine fall back
 * to Graphics gradient fills when it does not. fillToLine builds one edge list and shifts it down
 * between fills instead of rebuilding it.
 */
#include "PlotCanvas.h"

ColumnStroke& PlotCanvas::Pen::strokeFor (const juce::Path& line, const DeviceGrid& grid)
{
    // The one that holds this line already, else the one used longest ago.
    size_t chosen = 0;

    for (size_t i = 0; i < strokes.size(); ++i)
    {
        if (strokes[i].holds (line, grid))
        {
            chosen = i;
            break;
        }

        // A stroke that holds the line breaks out before this check. Ties keep the lower index.
        if (lastUsed[i] < lastUsed[chosen])
            chosen = i;
    }

    // The choice becomes the most recently used. For example, with lastUsed {3, 1, 2}, no match
    // and uses at 3, index 1 is chosen and set to 4.
    lastUsed[chosen] = ++uses;
    return strokes[chosen];
}

bool PlotCanvas::Pen::strokeIntoFrame (const Grid& grid, const juce::Path& line, std::initializer_list<StrokeStyle> styles,
                                       StrokeEnds ends)
{
    // If the grid does not draw into the frame, no stroke is chosen or used and the result is
    // false.
    return drawsIntoFrame (grid) && strokeFor (line, *grid).stroke (line, *grid, styles, ends);
}

bool PlotCanvas::Pen::strokeIntoFrame (const Grid& grid, const juce::Path& line, const StrokeStyle* styles, int numStyles,
                                       StrokeEnds ends)
{
    return drawsIntoFrame (grid) && strokeFor (line, *grid).stroke (line, *grid, styles, numStyles, ends);
}

void PlotCanvas::Pen::fillArea (juce::Graphics& g, const Grid& grid, const std::vector<Edge>& areaEdges, int count,
                                const juce::Path& area, const juce::ColourGradient& gradient)
{
    if (drawsIntoFrame (grid))
    {
        raster.fill (*grid, areaEdges, count, gradient);
        return;
    }

    g.setGradientFill (gradient);
    g.fillPath (area);
}

bool PlotCanvas::Pen::fillToLine (juce::Graphics& g, const Grid& grid, const juce::Path& outline, float base,
                                  std::initializer_list<ShiftedFill> fills)
{
    // With no fills this skips to the fallback loop, which draws nothing, and the method returns
    // false.
    if (drawsIntoFrame (grid) && fills.size() > 0)
    {
        auto dy = fills.begin()->dy;
        // The edges are built once, at the first fill's dy.
        const auto count = TraceAreaRaster::edgesToLine (outline, base, dy, edges);

        // Fewer than two edges make no area, so such an outline goes through Graphics instead.
        if (count >= 2)
        {
            for (const auto& fill : fills)
            {
                // The edges are moved rather than found again for each fill.
                if (fill.dy != dy)
                {
                    const auto shift = fill.dy - dy;

                    for (int k = 0; k < count; ++k)
                    {
                        edges[(size_t) k].top += shift;
                        edges[(size_t) k].bottom += shift;
                    }

                    dy = fill.dy;
                }

                raster.fill (*grid, edges, count, fill.gradient);
            }

            return true;
        }
    }

    // Fallback: each fill paints the outline with its own gradient, translated down by its dy.
    for (const auto& fill : fills)
    {
        g.setGradientFill (fill.gradient);

        if (fill.dy == 0.0f)
            g.fillPath (outline);
        else
            g.fillPath (outline, juce::AffineTransform::translation (0.0f, fill.dy));
    }

    // false means the fills went through g rather than into the frame.
    return false;
}
