#include "ColumnStroke.h"

#include "PixelSpan.h"
#include "WholePixels.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#if defined(__SSE2__)
 #include <xmmintrin.h>
#endif

using WholePixels::ceilOf;

bool ColumnStroke::setLine (const juce::Path& line, const DeviceGrid& grid)
{
    // Where the line lies on the device depends on the scale and the sub-pixel offset
    // only: frames at other whole offsets draw it moved, and take it as it was read.
    if (holds (line, grid))
        return true;

    xs.clear();
    ys.clear();
    const auto ox = grid.fraction.x, oy = grid.fraction.y;
    const auto fail = [this] { xs.clear(); ys.clear(); return false; };
    juce::Path::Iterator it (line);

    while (it.next())
    {
        using Element = juce::Path::Iterator::PathElementType;

        if (it.elementType == Element::startNewSubPath ? ! xs.empty() : (it.elementType != Element::lineTo || xs.empty()))
            return fail();

        const auto x = it.x1 * grid.scale + ox, y = it.y1 * grid.scale + oy;

        if (! std::isfinite (x) || ! std::isfinite (y) || std::abs (y) > 1.0e6f)
            return fail();

        if (! xs.empty() && ! (x > xs.back()))
        {
            if (x == xs.back() && y == ys.back())
                continue;

            return fail();
        }

        xs.push_back (x);
        ys.push_back (y);
    }

    const auto n = (int) xs.size();

    if (n < 2)
        return fail();

    shortestSegment = std::numeric_limits<float>::max();
    slopes.resize ((size_t) n - 1);
    stretch.resize ((size_t) n - 1);
    leans.resize ((size_t) n - 1);

    for (int s = 0; s < n - 1; ++s)
    {
        const auto m = (ys[(size_t) s + 1] - ys[(size_t) s]) / (xs[(size_t) s + 1] - xs[(size_t) s]);
        slopes[(size_t) s] = m;
        stretch[(size_t) s] = std::sqrt (1.0f + m * m);
        leans[(size_t) s] = m / stretch[(size_t) s];
        shortestSegment = std::min (shortestSegment, xs[(size_t) s + 1] - xs[(size_t) s]);
    }

    // The line's lowest and highest y in each device column: its vertices there and
    // where it crosses the column's edges.
    firstColumn = (int) std::floor (xs.front());
    const auto numColumns = (int) std::ceil (xs.back()) - firstColumn;
    columnLow.assign ((size_t) numColumns, std::numeric_limits<float>::max());
    columnHigh.assign ((size_t) numColumns, std::numeric_limits<float>::lowest());

    const auto include = [&] (int column, float y)
    {
        const auto k = column - firstColumn;

        if (k >= 0 && k < numColumns)
        {
            columnLow[(size_t) k] = std::min (columnLow[(size_t) k], y);
            columnHigh[(size_t) k] = std::max (columnHigh[(size_t) k], y);
        }
    };

    for (int s = 0; s < n - 1; ++s)
    {
        const auto x0 = xs[(size_t) s], y0 = ys[(size_t) s];
        const auto column = (int) std::floor (x0);
        include (column, y0);

        if ((float) column == x0)
            include (column - 1, y0);

        for (auto edge = (float) column + 1.0f; edge < xs[(size_t) s + 1]; edge += 1.0f)
        {
            const auto y = y0 + slopes[(size_t) s] * (edge - x0);
            include ((int) edge - 1, y);
            include ((int) edge, y);
        }
    }

    const auto lastColumn = (int) std::floor (xs.back());
    include (lastColumn, ys.back());
    include (lastColumn - 1, ys.back());

    keptLine = line;
    lineScale = grid.scale;
    lineFraction = grid.fraction;
    ++lineVersion;
    return true;
}

void ColumnStroke::draw (const DeviceGrid& grid, const Style* styles, int numStyles, Ends ends)
{
    const auto n = (int) xs.size();

    if (grid.frame == nullptr || n < 2 || numStyles <= 0)
        return;

    const juce::Image::BitmapData data (*grid.frame, juce::Image::BitmapData::readWrite);
    const auto width = data.width, height = data.height;
    // The line was read without the grid's whole offset: this frame's columns and rows
    // lie that far from the line's own.
    const auto dx = grid.whole.x, dy = grid.whole.y;

    if ((int) coverage.size() < height + 1)
    {
        coverage.assign ((size_t) height + 1, 0.0f);
        steps.assign ((size_t) height + 1, 0.0f);
    }

    auto widest = 0.0f;
    constexpr int maxStyles = 4;
    numStyles = std::min (numStyles, maxStyles);
    float radii[maxStyles] {};
    int reaches[maxStyles] {};
    uint32_t colours[maxStyles] {};

    int widestStyle = 0;

    for (int k = 0; k < numStyles; ++k)
    {
        radii[k] = styles[k].width * grid.scale * 0.5f;
        reaches[k] = radii[k] > 0.0f ? ceilOf (radii[k]) : 0;
        colours[k] = styles[k].colour.getPixelARGB().getNativeARGB();

        if (radii[k] > widest)
        {
            widest = radii[k];
            widestStyle = k;
        }
    }

    // Each style's extremes of the line over the columns within its reach, for every
    // column from windowPad before the line's first to windowPad after its last: kept
    // while the line and the widths stay.
    const auto numColumns = (int) columnLow.size();

    if (windowsVersion != lineVersion || ! std::equal (radii, radii + maxStyles, windowRadii.begin()))
    {
        windowsVersion = lineVersion;
        std::copy (radii, radii + maxStyles, windowRadii.begin());
        windowPad = 0;

        for (int k = 0; k < numStyles; ++k)
            windowPad = std::max (windowPad, reaches[k]);

        windowColumns = numColumns + 2 * windowPad;

        for (int k = 0; k < numStyles; ++k)
            widenExtents (k, reaches[k]);
    }

    // Every style's upper and lower edge at x within segment s, at once.
    const auto across = widest > shortestSegment ? 2 : 1;
   #if defined(__SSE2__)
    const auto radiusLanes = _mm_loadu_ps (radii);

    const auto edgesOfAllAt = [&] (int s, float x, float* t, float* b)
    {
        const auto xv = _mm_set1_ps (x);
        const auto centre = _mm_set1_ps (ys[(size_t) s] + slopes[(size_t) s] * (x - xs[(size_t) s]));
        const auto half = _mm_mul_ps (radiusLanes, _mm_set1_ps (stretch[(size_t) s]));
        auto top = _mm_sub_ps (centre, half), bottom = _mm_add_ps (centre, half);

        for (int j = std::max (0, s - across), last = std::min (n - 2, s + across); j <= last; ++j)
        {
            if (j == s)
                continue;

            const auto shift = _mm_mul_ps (radiusLanes, _mm_set1_ps (leans[(size_t) j]));
            const auto y = _mm_set1_ps (ys[(size_t) j] + slopes[(size_t) j] * (x - xs[(size_t) j]));
            const auto h = _mm_mul_ps (radiusLanes, _mm_set1_ps (stretch[(size_t) j]));
            const auto start = _mm_set1_ps (xs[(size_t) j]), finish = _mm_set1_ps (xs[(size_t) j + 1]);
            const auto over = _mm_and_ps (_mm_cmpge_ps (xv, _mm_add_ps (start, shift)), _mm_cmple_ps (xv, _mm_add_ps (finish, shift)));
            const auto under = _mm_and_ps (_mm_cmpge_ps (xv, _mm_sub_ps (start, shift)), _mm_cmple_ps (xv, _mm_sub_ps (finish, shift)));
            top = _mm_or_ps (_mm_and_ps (over, _mm_min_ps (top, _mm_sub_ps (y, h))), _mm_andnot_ps (over, top));
            bottom = _mm_or_ps (_mm_and_ps (under, _mm_max_ps (bottom, _mm_add_ps (y, h))), _mm_andnot_ps (under, bottom));
        }

        _mm_storeu_ps (t, top);
        _mm_storeu_ps (b, bottom);
    };
   #else
    // The stroke's upper and lower edges at x within segment s: its own sides, and those of
    // the segments next to it that reach across x where the line bends sharply (a side is
    // the segment moved by r square to it, so sideways by r * slope / stretch).
    const auto edgesAt = [this, n] (int s, float r, float x, float& t, float& b)
    {
        // Sides of segments two away reach x only when r is longer than a segment.
        const auto across = r > shortestSegment ? 2 : 1;
        const auto centre = ys[(size_t) s] + slopes[(size_t) s] * (x - xs[(size_t) s]);
        t = centre - r * stretch[(size_t) s];
        b = centre + r * stretch[(size_t) s];

        for (int j = std::max (0, s - across), last = std::min (n - 2, s + across); j <= last; ++j)
        {
            if (j == s)
                continue;

            const auto shift = r * leans[(size_t) j];
            const auto y = ys[(size_t) j] + slopes[(size_t) j] * (x - xs[(size_t) j]);
            const auto h = r * stretch[(size_t) j];

            if (x >= xs[(size_t) j] + shift && x <= xs[(size_t) j + 1] + shift)
                t = std::min (t, y - h);

            if (x >= xs[(size_t) j] - shift && x <= xs[(size_t) j + 1] - shift)
                b = std::max (b, y + h);
        }
    };

    const auto edgesOfAllAt = [&] (int s, float x, float* t, float* b)
    {
        for (int k = 0; k < maxStyles; ++k)
            edgesAt (s, radii[k], x, t[k], b[k]);
    };
   #endif

    // The column's pieces, one per segment across it, with every style's edges at both
    // sides. A column's right side is the next one's left side: computed once.
    struct Known { int segment = -1; float x = 0.0f; float top[maxStyles] {}, bottom[maxStyles] {}; } known;

    const auto capReach = ends == Ends::rounded ? widest : 0.0f;
    const auto columnBegin = std::max (0, (int) std::floor (xs.front() - capReach) + dx);
    const auto columnEnd = std::min (width, (int) std::ceil (xs.back() + capReach) + dx);
    const auto limit = (float) height;
    // The line's rows are this frame's rows less dy: anything further than this above
    // the frame's top or below its bottom leaves the frame's pixels alone.
    const auto rowsAbove = (float) -dy - widest - 1.0f, rowsBelow = limit - (float) dy + widest + 1.0f;
    int segment = 0;

    // Columns this far inside a segment see nothing of its neighbours, its ends' caps or
    // its bends: only the segment's own sides.
    const auto inside = widest + 2.0f;

    for (int px = columnBegin; px < columnEnd; ++px)
    {
        // The column in the line's own x.
        const auto left = (float) (px - dx), right = left + 1.0f;

        while (segment < n - 2 && xs[(size_t) segment + 1] <= left)
            ++segment;

        // A column whose strokes lie wholly above or below the frame draws nothing.
        {
            const auto window = px - dx - firstColumn + windowPad;

            if (window >= 0 && window < windowColumns
                && (windowHigh[(size_t) widestStyle][(size_t) window] < rowsAbove
                    || windowLow[(size_t) widestStyle][(size_t) window] > rowsBelow))
            {
                known.segment = -1;
                continue;
            }
        }

        // A flat stretch (a response along 0 dB, a shelf's plateau) covers every column
        // alike: its rows are blended across the stretch in one go.
        if (xs[(size_t) segment] <= left - inside)
        {
            // A gently sloping segment is taken as flat in pieces short enough for the
            // line to move less than flatDrift across each.
            const auto slope = std::abs (slopes[(size_t) segment]);
            const auto flatColumns = slope > 0.0f ? std::min (1.0e6f, flatDrift / slope) : 1.0e6f;
            const auto runEnd = std::min ({ columnEnd, (int) std::floor (xs[(size_t) segment + 1] - inside) + dx, px + (int) flatColumns });

            if (runEnd - px >= minimumFlatRun)
            {
                const auto y = ys[(size_t) segment] + slopes[(size_t) segment] * (0.5f * (float) (px + runEnd - 2 * dx) - xs[(size_t) segment]);
                drawFlatRun (data, px, runEnd, y + (float) dy, stretch[(size_t) segment], radii, colours, numStyles);

                known.segment = -1;

                px = runEnd - 1;
                continue;
            }
        }

        int numPieces = 0;

        for (int s = segment; s < n - 1 && xs[(size_t) s] < right; ++s)
        {
            const auto x0 = std::max (xs[(size_t) s], left), x1 = std::min (xs[(size_t) s + 1], right);

            if (! (x1 > x0))
                continue;

            if ((int) pieces.size() <= numPieces)
                pieces.resize ((size_t) numPieces + 4);

            auto& p = pieces[(size_t) numPieces++];
            p.width = x1 - x0;

            if (known.segment == s && known.x == x0)
            {
                std::copy (std::begin (known.top), std::end (known.top), p.top0);
                std::copy (std::begin (known.bottom), std::end (known.bottom), p.bottom0);
            }
            else
            {
                edgesOfAllAt (s, x0, p.top0, p.bottom0);
            }

            edgesOfAllAt (s, x1, p.top1, p.bottom1);
            known.segment = s;
            known.x = x1;
            std::copy (std::begin (p.top1), std::end (p.top1), known.top);
            std::copy (std::begin (p.bottom1), std::end (p.bottom1), known.bottom);
        }

        for (int k = 0; k < numStyles; ++k)
        {
            const auto r = radii[k];

            if (! (r > 0.0f))
                continue;

            // Held within r of the line's extremes over the columns within r.
            const auto window = px - dx - firstColumn + windowPad;

            if (window < 0 || window >= windowColumns)
                continue;

            const auto low = windowLow[(size_t) k][(size_t) window], high = windowHigh[(size_t) k][(size_t) window];

            if (low > high)
                continue;

            // Into the frame's rows (edge cuts them at its top and bottom).
            const auto top = [&] (float y) { return std::max (y, low - r) + (float) dy; };
            const auto bottom = [&] (float y) { return std::min (y, high + r) + (float) dy; };
            auto first = height, end = 0;

            const auto edge = [&] (float y0, float y1, float w, float sign)
            {
                const auto lo = std::min (y0, y1), hi = std::max (y0, y1);
                const auto inverse = hi > lo ? 1.0f / (hi - lo) : 0.0f;
                const auto middle = 0.5f * (y0 + y1);

                // The piece's area above level t that lies below the edge.
                const auto above = [&] (float t)
                {
                    return t <= lo ? 0.0f : t >= hi ? w * (t - middle) : 0.5f * w * (t - lo) * (t - lo) * inverse;
                };

                // An edge reaching past the frame's top or bottom is cut there, not moved:
                // the rows inside take exactly their share of it. (Rounded as if never
                // negative: what lies above the top counts as row 0 either way.)
                const auto from = std::clamp (WholePixels::floorOf (lo), 0, height), to = std::clamp (ceilOf (hi), 0, height);
                auto before = above ((float) from);

                // Each row takes the area of the piece lying below the edge within it;
                // the rows below the edge all of the piece's width (through steps).
                for (int row = from; row < to; ++row)
                {
                    const auto a = above ((float) (row + 1));
                    coverage[(size_t) row] += sign * (a - before);
                    before = a;
                }

                steps[(size_t) to] += sign * w;
                first = std::min (first, from);
                end = std::max (end, to);
            };

            const auto piece = [&] (float w, float centre0, float centre1, float h0, float h1)
            {
                edge (top (centre0 - h0), top (centre1 - h1), w, 1.0f);
                edge (bottom (centre0 + h0), bottom (centre1 + h1), w, -1.0f);
            };

            for (int q = 0; q < numPieces; ++q)
            {
                const auto& p = pieces[(size_t) q];
                edge (top (p.top0[k]), top (p.top1[k]), p.width, 1.0f);
                edge (bottom (p.bottom0[k]), bottom (p.bottom1[k]), p.width, -1.0f);
            }

            if (ends == Ends::rounded)
            {
                // Half discs beyond the ends, each piece as tall as the disc at its middle.
                const auto cap = [&] (float x0, float x1, float centreX, float y)
                {
                    x0 = std::max (x0, left);
                    x1 = std::min (x1, right);

                    if (! (x1 > x0))
                        return;

                    const auto d = 0.5f * (x0 + x1) - centreX;
                    const auto h = std::sqrt (std::max (0.0f, r * r - d * d));
                    piece (x1 - x0, y, y, h, h);
                };

                cap (xs.front() - r, xs.front(), xs.front(), ys.front());
                cap (xs.back(), xs.back() + r, xs.back(), ys.back());
            }

            if (first >= end)
            {
                steps[(size_t) end] = 0.0f;
                continue;
            }

           #if defined(__SSE2__)
            const auto colour = PixelBlend::unpackColour (colours[k]);
           #else
            const auto colour = colours[k];
           #endif
            auto* pixel = data.getPixelPointer (px, first);
            auto below = 0.0f;

            for (int row = first; row < end; ++row, pixel += data.lineStride)
            {
                below += steps[(size_t) row];
                const auto covered = coverage[(size_t) row] + below;
                steps[(size_t) row] = 0.0f;
                coverage[(size_t) row] = 0.0f;
                const auto level = std::min (255, (int) (covered * 256.0f));

                if (level > 0)
                {
                    auto* p = reinterpret_cast<uint32_t*> (pixel);
                   #if defined(__SSE2__)
                    PixelBlend::blendPixel (p, colour, (uint32_t) level);
                   #else
                    *p = PixelBlend::blendOnto (*p, colour, (uint32_t) level);
                   #endif
                }
            }

            steps[(size_t) end] = 0.0f;
        }
    }
}

void ColumnStroke::widenExtents (int style, int reach)
{
    const auto numColumns = (int) columnLow.size();
    auto& lows = windowLow[(size_t) style];
    auto& highs = windowHigh[(size_t) style];
    lows.assign ((size_t) windowColumns, std::numeric_limits<float>::max());
    highs.assign ((size_t) windowColumns, std::numeric_limits<float>::lowest());
    std::copy (columnLow.begin(), columnLow.end(), lows.begin() + windowPad);
    std::copy (columnHigh.begin(), columnHigh.end(), highs.begin() + windowPad);
    auto* low = lows.data();
    auto* high = highs.data();

    // Widened one column each way per step, over copies of the line's own extents.
    for (int d = 1; d <= reach; ++d)
    {
        const auto* __restrict lineLow = columnLow.data();
        const auto* __restrict lineHigh = columnHigh.data();
        auto* __restrict before = low + windowPad - d;
        auto* __restrict after = low + windowPad + d;

        for (int c = 0; c < numColumns; ++c)
            before[c] = std::min (before[c], lineLow[c]);

        for (int c = 0; c < numColumns; ++c)
            after[c] = std::min (after[c], lineLow[c]);

        before = high + windowPad - d;
        after = high + windowPad + d;

        for (int c = 0; c < numColumns; ++c)
            before[c] = std::max (before[c], lineHigh[c]);

        for (int c = 0; c < numColumns; ++c)
            after[c] = std::max (after[c], lineHigh[c]);
    }
}

void ColumnStroke::drawFlatRun (const juce::Image::BitmapData& data, int begin, int end, float y, float lineStretch,
                                const float* radii, const uint32_t* colours, int numStyles) noexcept
{
    const auto limit = (float) data.height;

    for (int k = 0; k < numStyles; ++k)
    {
        const auto half = radii[k] * lineStretch;

        if (! (half > 0.0f))
            continue;

        // Each row takes the part of its height that lies between the stroke's sides.
        const auto top = std::clamp (y - half, 0.0f, limit), bottom = std::clamp (y + half, 0.0f, limit);

        for (int row = (int) top, last = std::min (data.height, ceilOf (bottom)); row < last; ++row)
        {
            const auto covered = std::min (bottom, (float) row + 1.0f) - std::max (top, (float) row);
            const auto level = std::min (255, (int) (covered * 256.0f));

            if (level > 0)
                PixelBlend::blendSpan (reinterpret_cast<uint32_t*> (data.getLinePointer (row)), begin, end,
                                       PixelBlend::atLevel (colours[k], (uint32_t) level));
        }
    }
}

bool ColumnStroke::stroke (const juce::Path& line, const DeviceGrid& grid, std::initializer_list<Style> styles, Ends ends)
{
    return stroke (line, grid, styles.begin(), (int) styles.size(), ends);
}

bool ColumnStroke::stroke (const juce::Path& line, const DeviceGrid& grid, const Style* styles, int numStyles, Ends ends)
{
    if (grid.frame == nullptr || ! setLine (line, grid))
        return false;

    draw (grid, styles, numStyles, ends);
    return true;
}
