/*
 * Maps meter values onto the 36 segments of a vertical bar and gives each segment's bounds and
 * colour. litCount and holdIndex share one rounding, so a hold equal to the value lands on the
 * topmost lit segment. The colour helpers work per 8-bit channel, rounding and clamping every
 * result to 0..255.
 */
#include "MeterBarSegments.h"

#include <cmath>

namespace MeterBarSegments
{
    namespace
    {
        int segmentsAt (float value, float lo, float hi) noexcept
        {
            // Non-finite values and an empty or inverted range light nothing. The negated
            // comparison also rejects NaN bounds.
            if (! std::isfinite (value) || ! (hi > lo))
                return 0;

            const auto f = juce::jlimit (0.0f, 1.0f, (value - lo) / (hi - lo));
            // Example: -12 over -24..0 gives f = 0.5, so 18 segments.
            return juce::roundToInt (f * (float) numSegments);
        }

        juce::uint8 channel (float v) noexcept
        {
            return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (v));
        }

        // Per-channel blend, rounded (so that a proportion a hair below 1 still lands on b).
        juce::Colour blend (juce::Colour a, juce::Colour b, float proportion) noexcept
        {
            const auto p = juce::jlimit (0.0f, 1.0f, proportion);
            const auto mix = [p] (juce::uint8 x, juce::uint8 y) { return channel ((float) x + ((float) y - (float) x) * p); };
            return juce::Colour (mix (a.getRed(), b.getRed()), mix (a.getGreen(), b.getGreen()), mix (a.getBlue(), b.getBlue()),
                                 mix (a.getAlpha(), b.getAlpha()));
        }
    }

    int litCount (float value, float lo, float hi) noexcept
    {
        return segmentsAt (value, lo, hi);
    }

    int holdIndex (float hold, float lo, float hi) noexcept
    {
        // Any other hold maps to a segment; the clamp puts a hold at or below lo (zero segments)
        // on segment 0, not -1.
        if (hold <= -1.0e8f || ! std::isfinite (hold))
            return -1;

        return juce::jlimit (0, numSegments - 1, segmentsAt (hold, lo, hi) - 1);
    }

    juce::Rectangle<float> segmentBounds (juce::Rectangle<float> area, int i) noexcept
    {
        // A bar too short for 1 px gaps (segments under half a pixel) drops the gaps
        // rather than its segments.
        auto gap = 1.0f;
        // Height left after 35 one-pixel gaps, shared by 36 segments. For example, an 89 px bar
        // gives (89 - 35) / 36 = 1.5 px segments.
        auto s = (area.getHeight() - (float) (numSegments - 1)) / (float) numSegments;
        if (s < minSegmentHeight)
        {
            gap = 0.0f;
            s = juce::jmax (0.0f, area.getHeight()) / (float) numSegments;
        }

        // Segments stack upward from the bar's bottom; segment i sits above i segments and i gaps.
        const auto top = area.getBottom() - (float) (i + 1) * s - (float) i * gap;
        // Inset 2.5 px on each side, so a segment is 5 px narrower than the bar and never
        // negative.
        return { area.getX() + 2.5f, top, juce::jmax (0.0f, area.getWidth() - 5.0f), s };
    }

    juce::Colour colourAt (float f) noexcept
    {
        const juce::Colour green (0xff2ecc71), yellow (0xfff1c40f), red (0xffe74c3c);

        // f = 0.3 gives the midpoint of green and yellow; from 0.6 to 1 the blend runs yellow to
        // red.
        if (f < 0.6f)
            return blend (green, yellow, f / 0.6f);

        return blend (yellow, red, (f - 0.6f) / 0.4f);
    }

    juce::Colour segmentColour (int i) noexcept
    {
        return colourAt ((float) i / (float) (numSegments - 1));
    }

    juce::Colour lightened (juce::Colour c, float keep) noexcept
    {
        // keep scales each channel's distance to 255, so keep 0.5 halves it; alpha is left as it
        // is.
        const auto up = [keep] (juce::uint8 v) { return channel (255.0f - (255.0f - (float) v) * keep); };
        return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
    }

    juce::Colour darkened (juce::Colour c, float keep) noexcept
    {
        const auto down = [keep] (juce::uint8 v) { return channel ((float) v * keep); };
        return juce::Colour (down (c.getRed()), down (c.getGreen()), down (c.getBlue()), c.getAlpha());
    }
}
