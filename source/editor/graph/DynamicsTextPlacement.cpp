/*
 * Fits each dynamic band's texts onto the plot by keeping a growing list of obstacle boxes and
 * placing each new text clear of them. place seeds the list with the controls, then every enabled
 * node's footprint, then every dynamic band's threshold line and arrow. It then places all
 * threshold labels, then all live badges, then all gain reduction texts, and adds each placed box
 * to the list so later texts avoid it. Bands that show no overlay keep empty boxes in the layout.
 */
#include "DynamicsTextPlacement.h"

namespace DynamicsTextPlacement
{
namespace
{
    // Space between a label and the end of its line when the label sits beside the line.
    constexpr float gap = 3.0f;
    // Half the thickness of the dashed line, with a pixel of room.
    constexpr float lineReach = 1.5f;

    Box placeThresholdLabel (const Band& band, const ReadoutPlacement::Obstacles& obstacles, Box plot) noexcept
    {
        const auto w = band.labelSize.x, h = band.labelSize.y;
        const auto left = band.lineLeft, right = band.lineRight, y = band.lineY;
        // Worked example: a 40 x 12 label on a line from x 100 to 300 at y 200 first tries (260,
        // 186.5), which keeps lineReach of clearance above the line.
        const Box aboveRight (right - w, y - lineReach - h, w, h);

        // The candidates beside the line are centred on it vertically; those above or below clear
        // it by lineReach.
        if (const auto box = ReadoutPlacement::firstClear ({ aboveRight,
                                                             { right + gap, y - h / 2.0f, w, h },
                                                             { left - gap - w, y - h / 2.0f, w, h },
                                                             { left, y - lineReach - h, w, h },
                                                             { right - w, y + lineReach, w, h },
                                                             { left, y + lineReach, w, h } },
                                                           obstacles, plot))
            return *box;

        // No fixed spot is free, so the first spot is shifted vertically, trying upwards first.
        return ReadoutPlacement::clearOf (aboveRight, obstacles, plot, true);
    }
}

Box lineBox (const Band& band) noexcept
{
    return { band.lineLeft, band.lineY - lineReach, band.lineRight - band.lineLeft, 2.0f * lineReach };
}

std::array<Box, 2> arrowBoxes (const Band& band) noexcept
{
    // A line of 1.2 and a head 10 wide and 5 long whose tip is on the 0 dB line,
    // each with a pixel of room.
    const auto x = band.node.x, from = band.arrowFromY, to = band.arrowToY;
    // The head's base lies 5 px back from the tip towards the start: from 120 and to 200 give a
    // base at 195, and from 200 and to 120 give 125.
    const auto headBase = from < to ? to - 5.0f : to + 5.0f;
    // A half width of 1.6 is half the 1.2 line plus a pixel; the head's 6 is half its 10 width
    // plus a pixel.
    const auto shaft = Box::leftTopRightBottom (x - 1.6f, std::min (from, to) - 1.0f, x + 1.6f, std::max (from, to) + 1.0f);
    const auto head = Box::leftTopRightBottom (x - 6.0f, std::min (to, headBase) - 1.0f, x + 6.0f, std::max (to, headBase) + 1.0f);
    return { shaft, head };
}

Layout place (const Bands& bands, const ReadoutPlacement::Obstacles& controls, Box plot) noexcept
{
    // Works on a copy, so the caller's controls list is left unchanged.
    auto obstacles = controls;

    for (const auto& band : bands)
        if (band.enabled)
            ReadoutPlacement::addNodeFootprint (obstacles, band.node, band.dynamic ? band.badgeWidth : 0.0f);

    for (const auto& band : bands)
    {
        // Every line and arrow goes in before any text is placed, so a label avoids the lines of
        // later bands as well as earlier ones.
        if (! band.enabled || ! band.dynamic)
            continue;

        obstacles.add (lineBox (band));
        for (const auto& box : arrowBoxes (band))
            obstacles.add (box);
    }

    Layout layout;

    const auto showsOverlay = [&bands] (size_t i) { return bands[i].enabled && bands[i].dynamic; };

    // Lower-numbered bands claim their spots first.
    for (size_t i = 0; i < bands.size(); ++i)
        if (showsOverlay (i))
            obstacles.add (layout.thresholdLabels[i] = placeThresholdLabel (bands[i], obstacles, plot));

    for (size_t i = 0; i < bands.size(); ++i)
        if (showsOverlay (i) && ! bands[i].liveBadge.isEmpty())
            obstacles.add (layout.liveBadges[i] = ReadoutPlacement::clearOf (bands[i].liveBadge, obstacles, plot,
                                                                            bands[i].badgeUpwardsFirst));

    // Gain reduction texts try downwards first, below their node.
    for (size_t i = 0; i < bands.size(); ++i)
        if (showsOverlay (i) && ! bands[i].gainReduction.isEmpty())
            obstacles.add (layout.gainReductions[i] = ReadoutPlacement::clearOf (bands[i].gainReduction, obstacles, plot, false));

    return layout;
}
}
