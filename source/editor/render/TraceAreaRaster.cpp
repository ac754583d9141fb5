#include "TraceAreaRaster.h"

#include "PixelSpan.h"
#include "WholePixels.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

using PixelBlend::blendOnto;
using WholePixels::ceilOf;
using WholePixels::floorOf;

namespace
{
    // Area of the column piece [0, width] that lies below the level t (y grows downwards:
    // where y < t) for a line going from ya to yb across it.
    inline float areaAbove (float t, float ya, float yb, float width) noexcept
    {
        const auto lo = std::min (ya, yb), hi = std::max (ya, yb);

        if (t <= lo)
            return 0.0f;

        if (t >= hi)
            return width * (t - 0.5f * (ya + yb));

        // A triangle: the part of the piece where the line lies above t.
        const auto run = width * (t - lo) / (hi - lo);
        return 0.5f * run * (t - lo);
    }
}

void TraceAreaRaster::prepareColours (const DeviceGrid& grid, const juce::ColourGradient& gradient, int height)
{
    // The same few gradients come back every frame: their rows' colours are kept.
    const auto transform = grid.getTransform();

    for (const auto& c : cachedColours)
    {
        if (c.height == height && c.transform == transform && c.gradient == gradient)
        {
            rowColours = c.rows.data();
            return;
        }
    }

    auto& c = cachedColours[nextCached];
    nextCached = (nextCached + 1) % cachedColours.size();
    c.gradient = gradient;
    c.transform = transform;
    c.height = height;

    // The renderer's lookup table and its row index, for a gradient along y: it samples
    // gradients at pixel centres, by moving them half a pixel up and left.
    const auto centred = transform.translated (-0.5f, -0.5f);
    const auto p1 = gradient.point1.transformedBy (centred), p2 = gradient.point2.transformedBy (centred);
    const auto entries = juce::jlimit (1, std::max (1, (gradient.getNumColours() - 1) << 8), 3 * (int) p1.getDistanceFrom (p2));
    lookup.resize ((size_t) entries);
    gradient.createLookupTable (lookup.data(), entries);

    const auto last = entries - 1;
    const auto scale = juce::roundToInt ((double) ((int64_t) last << 12) / (double) (p2.y - p1.y));
    const auto start = juce::roundToInt (p1.y * (float) scale);
    c.rows.resize ((size_t) height);

    for (int y = 0; y < height; ++y)
        c.rows[(size_t) y] = lookup[(size_t) juce::jlimit (0, last, (y * scale - start) >> 12)];

    rowColours = c.rows.data();
}

void TraceAreaRaster::fill (const DeviceGrid& grid, const std::vector<Point>& points, int count, const juce::ColourGradient& gradient)
{
    if (grid.frame == nullptr || count < 2 || gradient.getNumColours() < 2 || gradient.point1.y == gradient.point2.y)
        return;

    const juce::Image::BitmapData data (*grid.frame, juce::Image::BitmapData::readWrite);
    const auto width = data.width, height = data.height;
    prepareColours (grid, gradient, height);
    coverage.assign ((size_t) height + 1, 0.0f);
    steps.assign ((size_t) height + 1, 0.0f);

    const auto ox = (float) grid.whole.x + grid.fraction.x, oy = (float) grid.whole.y + grid.fraction.y;
    device.resize ((size_t) count);

    for (int i = 0; i < count; ++i)
    {
        const auto& p = points[(size_t) i];
        device[(size_t) i] = { p.x * grid.scale + ox, p.top * grid.scale + oy, p.bottom * grid.scale + oy };
    }

    const auto columnBegin = std::max (0, (int) std::floor (device.front().x));
    const auto columnEnd = std::min (width, (int) std::ceil (device.back().x));
    int segment = 0, rowsBegin = height, rowsEnd = 0;
    fullRows.assign ((size_t) width, { 0, 0 });
    rowFirst.resize ((size_t) height, -1);
    rowEnd.resize ((size_t) height, 0);

    // Each row's full columns lie between the first column that covers it whole and the
    // last: a row is marked where a column's full rows start to include it or stop to.
    FullRows previous { 0, 0 };
    const auto track = [&] (int px, FullRows next)
    {
        for (int r = next.first; r < std::min (next.end, previous.first); ++r)
            if (rowFirst[(size_t) r] < 0)
                rowFirst[(size_t) r] = px;

        for (int r = std::max (next.first, previous.end); r < next.end; ++r)
            if (rowFirst[(size_t) r] < 0)
                rowFirst[(size_t) r] = px;

        for (int r = previous.first; r < std::min (previous.end, next.first); ++r)
            rowEnd[(size_t) r] = px;

        for (int r = std::max (previous.first, next.end); r < previous.end; ++r)
            rowEnd[(size_t) r] = px;

        previous = next.end > next.first ? next : FullRows { 0, 0 };
    };

    for (int px = columnBegin; px < columnEnd; ++px)
    {
        const auto left = (float) px, right = left + 1.0f;

        while (segment < count - 2 && device[(size_t) segment + 1].x <= left)
            ++segment;

        // A band's area is a line along most of the width (away from its bell or shelf):
        // the columns that lie within one segment of no height have nothing to draw.
        if (const auto& a = device[(size_t) segment], & b = device[(size_t) segment + 1];
            b.x >= right && std::max (std::abs (a.bottom - a.top), std::abs (b.bottom - b.top)) < flatHeight)
        {
            track (px, { 0, 0 });
            px = std::max (px, std::min (columnEnd, (int) b.x) - 1);
            continue;
        }

        // The column's pieces, one per segment across it. A piece adds to the rows its
        // upper line crosses the exact area below that line, to the rows below them its
        // whole width (through `steps`, summed down the column), and takes from the rows
        // its lower line crosses, and those below, the same way.
        auto covered = 0.0f;
        auto first = height, end = 0, fullStart = 0, fullEnd = height;

        for (int s = segment; s < count - 1 && device[(size_t) s].x < right; ++s)
        {
            const auto& a = device[(size_t) s];
            const auto& b = device[(size_t) s + 1];
            const auto x0 = std::max (a.x, left), x1 = std::min (b.x, right);

            if (! (x1 > x0))
                continue;

            const auto span = std::max (b.x - a.x, 1.0e-6f);
            const auto along0 = (x0 - a.x) / span, along1 = (x1 - a.x) / span;
            const auto at = [&] (float along, float ya, float yb) { return ya + (yb - ya) * along; };
            const auto t0 = at (along0, a.top, b.top), t1 = at (along1, a.top, b.top);
            const auto b0 = at (along0, a.bottom, b.bottom), b1 = at (along1, a.bottom, b.bottom);
            const auto w = x1 - x0;
            covered += w;
            // (Rounded as if never negative: what lies above the frame's top counts as row 0 either way.)
            fullStart = std::max (fullStart, std::clamp (ceilOf (std::max (t0, t1)), 0, height));
            fullEnd = std::min (fullEnd, std::clamp (floorOf (std::min (b0, b1)), 0, height));

            // A line reaching past the frame's top or bottom is cut there, not moved: the
            // rows inside take exactly their share of the area.
            const auto edge = [&] (float y0, float y1, float sign)
            {
                const auto from = std::clamp (floorOf (std::min (y0, y1)), 0, height);
                const auto to = std::clamp (ceilOf (std::max (y0, y1)), 0, height);
                auto before = areaAbove ((float) from, y0, y1, w);

                // Each row's share is the area below its lower edge less what lies above it,
                // which the row before has just computed.
                for (int r = from; r < to; ++r)
                {
                    const auto above = areaAbove ((float) r + 1.0f, y0, y1, w);
                    coverage[(size_t) r] += sign * (above - before);
                    before = above;
                }

                steps[(size_t) to] += sign * w;
                first = std::min (first, from);
                end = std::max (end, to);
            };

            edge (t0, t1, 1.0f);
            edge (b0, b1, -1.0f);
        }

        if (! (covered > 0.0f))
        {
            track (px, { 0, 0 });
            continue;
        }

        // Rows the column covers whole are left to the row pass below, which fills them
        // four pixels at a time; the rest get their exact coverage here. A short run of
        // them is blended here, down the column, so that the rows of a thin area are not
        // walked across the whole width for a few pixels each.
        if (covered < 1.0f - 1.0e-4f || fullEnd <= fullStart)
            fullStart = fullEnd = end;

        const auto shortRun = fullEnd - fullStart <= shortRunRows;
        const auto rowRun = shortRun ? FullRows { 0, 0 } : FullRows { fullStart, fullEnd };
        fullRows[(size_t) px] = rowRun;
        track (px, rowRun);

        if (! shortRun)
        {
            rowsBegin = std::min (rowsBegin, fullStart);
            rowsEnd = std::max (rowsEnd, fullEnd);
        }

        auto below = 0.0f;

        for (int r = first; r < end; ++r)
        {
            // Only the upper lines' last steps can fall on the first full row.
            if (r == fullStart)
            {
                below += steps[(size_t) r];
                steps[(size_t) r] = 0.0f;

                if (shortRun)
                    for (int f = fullStart; f < fullEnd; ++f)
                    {
                        auto* p = reinterpret_cast<uint32_t*> (data.getPixelPointer (px, f));
                        *p = blendOnto (*p, rowColours[(size_t) f].getNativeARGB(), 255);
                    }

                r = fullEnd - 1;
                continue;
            }

            below += steps[(size_t) r];
            const auto level = std::min (255, (int) ((coverage[(size_t) r] + below) * 256.0f));
            coverage[(size_t) r] = 0.0f;
            steps[(size_t) r] = 0.0f;

            if (level <= 0)
                continue;

            auto* p = reinterpret_cast<uint32_t*> (data.getPixelPointer (px, r));
           #if defined(__SSE2__)
            PixelBlend::blendPixel (p, PixelBlend::unpackColour (rowColours[(size_t) r].getNativeARGB()), (uint32_t) level);
           #else
            *p = blendOnto (*p, rowColours[(size_t) r].getNativeARGB(), (uint32_t) level);
           #endif
        }

        steps[(size_t) end] = 0.0f;
    }

    track (columnEnd, { 0, 0 });

    for (int r = rowsBegin; r < rowsEnd; ++r)
    {
        if (rowFirst[(size_t) r] >= 0)
            blendFullRow (data, r, rowFirst[(size_t) r], rowEnd[(size_t) r], rowColours[(size_t) r].getNativeARGB());

        rowFirst[(size_t) r] = -1;
    }
}

void TraceAreaRaster::blendFullRow (const juce::Image::BitmapData& data, int row, int begin, int end, uint32_t colour) const noexcept
{
    auto* line = reinterpret_cast<uint32_t*> (data.getLinePointer (row));
    const auto inside = [&] (int px) { const auto& f = fullRows[(size_t) px]; return f.first <= row && row < f.end; };
    int px = begin;

   #if defined(__SSE2__)
    const auto zero = _mm_setzero_si128();
    const auto source = _mm_unpacklo_epi8 (_mm_set1_epi32 ((int) colour), zero);
    const auto inverse = _mm_set1_epi16 ((short) (256 - (colour >> 24)));
    const auto rowLanes = _mm_set1_epi32 (row);

    for (; px + 4 <= end; px += 4)
    {
        // The four columns' full rows, as (first, end) pairs.
        const auto spans01 = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (&fullRows[(size_t) px]));
        const auto spans23 = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (&fullRows[(size_t) px + 2]));
        const auto firsts = _mm_castps_si128 (_mm_shuffle_ps (_mm_castsi128_ps (spans01), _mm_castsi128_ps (spans23), _MM_SHUFFLE (2, 0, 2, 0)));
        const auto ends = _mm_castps_si128 (_mm_shuffle_ps (_mm_castsi128_ps (spans01), _mm_castsi128_ps (spans23), _MM_SHUFFLE (3, 1, 3, 1)));
        const auto mask = _mm_andnot_si128 (_mm_cmpgt_epi32 (firsts, rowLanes), _mm_cmpgt_epi32 (ends, rowLanes));

        if (_mm_movemask_epi8 (mask) == 0)
            continue;

        auto* out = reinterpret_cast<__m128i*> (line + px);
        const auto d = _mm_loadu_si128 (out);
        const auto low = _mm_add_epi16 (source, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (d, zero), inverse), 8));
        const auto high = _mm_add_epi16 (source, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (d, zero), inverse), 8));
        const auto blended = _mm_packus_epi16 (low, high);
        _mm_storeu_si128 (out, _mm_or_si128 (_mm_and_si128 (mask, blended), _mm_andnot_si128 (mask, d)));
    }
   #endif

    for (; px < end; ++px)
        if (inside (px))
            line[px] = blendOnto (line[px], colour, 255);
}

int TraceAreaRaster::edgesToLine (const juce::Path& outline, float base, float dy, std::vector<Point>& edges)
{
    int count = 0;
    const auto add = [&] (float x, float y)
    {
        if ((int) edges.size() <= count)
            edges.resize ((size_t) count * 2 + 64);

        edges[(size_t) count++] = { x, std::min (y, base) + dy, std::max (y, base) + dy };
    };

    juce::Path::Iterator it (outline);
    float lastX = 0.0f, lastY = base;
    auto started = false;

    while (it.next())
    {
        if (it.elementType == juce::Path::Iterator::closePath)
            continue;

        if (! std::isfinite (it.x1) || ! std::isfinite (it.y1))
            return 0;

        // The line's crossing, on its own: both sides' areas meet there at zero height.
        if (started && (lastY - base) * (it.y1 - base) < 0.0f)
            add (lastX + (it.x1 - lastX) * (base - lastY) / (it.y1 - lastY), base);

        add (it.x1, it.y1);
        lastX = it.x1;
        lastY = it.y1;
        started = true;
    }

    return count;
}
