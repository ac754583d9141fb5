#include "BandStroke.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // Edges taken per segment: at its start and between.
    constexpr int subdivisions = 4;
    // Segments looked at on each side of a point.
    constexpr int reach = 1 << 20;

    struct Span
    {
        float top = std::numeric_limits<float>::max(), bottom = -std::numeric_limits<float>::max();

        // Widens the span by where the polygon's edges cross the vertical line at x.
        template <size_t n>
        void addCrossings (const juce::Point<float> (&corners)[n], float x) noexcept
        {
            for (size_t i = 0; i < n; ++i)
            {
                const auto& p = corners[i];
                const auto& q = corners[(i + 1) % n];

                if ((p.x - x) * (q.x - x) > 0.0f)
                    continue;

                const auto y = p.x == q.x ? p.y : p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x);
                const auto yOther = p.x == q.x ? q.y : y;
                top = std::min ({ top, y, yOther });
                bottom = std::max ({ bottom, y, yOther });
            }
        }
    };
}

int BandStroke::build (const float* xs, const float* ys, int count, int step, float thickness,
                       std::vector<TraceAreaRaster::Point>& edges)
{
    if (count < 2)
        return 0;

    step = std::max (1, step);
    const auto points = (count - 1 + step - 1) / step + 1;
    const auto needed = (points - 1) * subdivisions + 1;

    if ((int) edges.size() < needed)
        edges.resize ((size_t) needed);

    const auto half = 0.5f * thickness;
    vertices.resize ((size_t) points);
    normals.resize ((size_t) points);

    for (int i = 0; i < points; ++i)
    {
        const auto k = std::min (i * step, count - 1);
        vertices[(size_t) i] = { xs[k], ys[k] };
    }

    // Each segment's offset along its normal, half the thickness long.
    for (int j = 0; j < points - 1; ++j)
    {
        const auto d = vertices[(size_t) j + 1] - vertices[(size_t) j];
        const auto length = std::max (d.getDistanceFromOrigin(), 1.0e-6f);
        normals[(size_t) j] = juce::Point<float> (-d.y, d.x) * (half / length);
    }

    normals[(size_t) points - 1] = normals[(size_t) std::max (0, points - 2)];
    const auto at = [this] (int i) { return vertices[(size_t) i]; };
    const auto normal = [this] (int j) { return normals[(size_t) j]; };

    // The edges at each point and between them (where the outline's corners lie, off the
    // points, a chord from point to point would cut them): where the stroke's outline,
    // every segment's rectangle and every joint's bevel that reach x, crosses the
    // vertical line at x.
    int n = 0;
    int first = 0;   // the first segment that may reach the x being looked at

    for (int i = 0; i < points; ++i)
    {
        const auto a = at (i);
        const auto b = i + 1 < points ? at (i + 1) : a;
        const auto parts = i + 1 < points ? subdivisions : 1;

        for (int part = 0; part < parts; ++part)
        {
            const auto t = (float) part / (float) parts;
            const auto x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t;
            Span span;

            while (first < points - 1 && at (first + 1).x + half < x)
                ++first;

            for (int j = std::max (first, i - reach); j < std::min (points - 1, i + reach) && at (j).x - half <= x; ++j)
            {
                const auto p = at (j), q = at (j + 1), nj = normal (j);
                const juce::Point<float> corners[] = { p + nj, q + nj, q - nj, p - nj };
                span.addCrossings (corners, x);

                if (j + 1 < points - 1)
                {
                    const auto m = normal (j + 1);
                    const juce::Point<float> above[] = { q, q + nj, q + m }, below[] = { q, q - nj, q - m };
                    span.addCrossings (above, x);
                    span.addCrossings (below, x);
                }
            }

            edges[(size_t) n++] = { x, std::min (span.top, y), std::max (span.bottom, y) };
        }
    }

    return n;
}
