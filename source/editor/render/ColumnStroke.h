#pragma once

#include "DeviceGrid.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <initializer_list>
#include <vector>

// Strokes of a line whose x only grows (a trace or a response curve, about one point
// per device column), drawn straight into the frame's pixels (DeviceGrid::frame)
// without building an outline and its edge table. Each device column is covered
// between the line's sides, y -/+ (width / 2) * sqrt (1 + slope^2), piece by piece
// across the column, each row taking its exact share of that area. Where the line bends
// sharply the sides of the segments next to a piece reach across it and count too, and
// the edges stay within half the width of the line's highest and lowest point nearby,
// as a rounded joint does. Several strokes of one line are drawn in one walk over the
// columns; each column's pixels take them in order, as separate strokes would.
class ColumnStroke
{
public:
    struct Style
    {
        float width;          // component units
        juce::Colour colour;
    };

    enum class Ends { butt, rounded };

    // Reads `line` (one sub-path of straight lines, x growing) into the device pixels of
    // `grid`. False when it is not such a line: stroke it through the renderer then. The
    // same line at the same scale and sub-pixel offset is not read again (a repaint draws
    // it into several frames, one per part of the window it covers).
    bool setLine (const juce::Path& line, const DeviceGrid& grid);

    // Whether `line` on `grid` is the line last read (setLine would not read it again).
    bool holds (const juce::Path& line, const DeviceGrid& grid) const noexcept
    {
        return ! xs.empty() && grid.scale == lineScale && grid.fraction == lineFraction && line == keptLine;
    }

    // Draws the strokes of the line last set, in order, into grid.frame.
    void draw (const DeviceGrid& grid, const Style* styles, int numStyles, Ends ends);

    // setLine, then draw; false (nothing drawn) when there is no frame or the line does not fit.
    bool stroke (const juce::Path& line, const DeviceGrid& grid, std::initializer_list<Style> styles, Ends ends);
    bool stroke (const juce::Path& line, const DeviceGrid& grid, const Style* styles, int numStyles, Ends ends);

private:
    void drawFlatRun (const juce::Image::BitmapData& data, int begin, int end, float y, float lineStretch,
                      const float* radii, const uint32_t* colours, int numStyles) noexcept;
    // A style's extremes of the line over the columns within `reach` of each (windowLow, windowHigh).
    void widenExtents (int style, int reach);

    // A stretch counts as flat when its line moves less than this (device pixels) across
    // it: drawn with the profile of its middle, every level is within half a step of
    // what the column-by-column drawing gives.
    static constexpr float flatDrift = 1.0f / 256.0f;
    static constexpr int minimumFlatRun = 4;

    // Device pixels, less the grid's whole offset (draw adds it); stretch = sqrt (1 + slope^2),
    // lean = slope / stretch (a side's shift along x per unit of r).
    std::vector<float> xs, ys, slopes, stretch, leans;
    juce::Path keptLine;                          // the line they were read from
    float lineScale = 0.0f;
    juce::Point<float> lineFraction;
    int lineVersion = 0, windowsVersion = -1;
    std::array<float, 4> windowRadii {};          // the widths the windows were made for
    std::vector<float> columnLow, columnHigh;     // the line's extent in each device column it crosses
    int firstColumn = 0;
    std::array<std::vector<float>, 4> windowLow, windowHigh;   // per style: see draw
    int windowPad = 0, windowColumns = 0;
    float shortestSegment = 0.0f;
    std::vector<float> coverage, steps;           // per row of the column being drawn, left at zero
    struct Piece { float width; float top0[4], bottom0[4], top1[4], bottom1[4]; };
    std::vector<Piece> pieces;                    // the segments across the column being drawn
};
