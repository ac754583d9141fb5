#include "DynamicsTextPlacement.h"

namespace DynamicsTextPlacement
{
namespace
{
    constexpr float gap = 3.0f;
    // Half the thickness of the dashed line, with a pixel of room.
    constexpr float lineReach = 1.5f;

    Box placeThresholdLabel (const Band& band, const ReadoutPlacement::Obstacles& obstacles, Box plot) noexcept
    {
        const auto w = band.labelSize.x, h = band.labelSize.y;
        const auto left = band.lineLeft, right = band.lineRight, y = band.lineY;
        const Box aboveRight (right - w, y - lineReach - h, w, h);

        if (const auto box = ReadoutPlacement::firstClear ({ aboveRight,
                                                             { right + gap, y - h / 2.0f, w, h },
                                                             { left - gap - w, y - h / 2.0f, w, h },
                                                             { left, y - lineReach - h, w, h },
                                                             { right - w, y + lineReach, w, h },
                                                             { left, y + lineReach, w, h } },
                                                           obstacles, plot))
            return *box;

        return ReadoutPlacement::clearOf (aboveRight, obstacles, plot, true);
    }
}

Box lineBox (const Band& band) noexcept
{
    return { band.lineLeft, band.lineY - lineReach, band.lineRight - band.lineLeft, 2.0f * lineReach };
}

Layout place (const Bands& bands, const ReadoutPlacement::Obstacles& controls, Box plot) noexcept
{
    auto obstacles = controls;

    for (const auto& band : bands)
    {
        if (! band.dynamic)
            continue;

        ReadoutPlacement::addNodeFootprint (obstacles, band.node, band.badgeWidth);
        obstacles.add (lineBox (band));
    }

    Layout layout;

    for (size_t i = 0; i < bands.size(); ++i)
        if (bands[i].dynamic)
            obstacles.add (layout.thresholdLabels[i] = placeThresholdLabel (bands[i], obstacles, plot));

    for (size_t i = 0; i < bands.size(); ++i)
        if (bands[i].dynamic && ! bands[i].liveBadge.isEmpty())
            obstacles.add (layout.liveBadges[i] = ReadoutPlacement::clearOf (bands[i].liveBadge, obstacles, plot,
                                                                            bands[i].badgeUpwardsFirst));

    for (size_t i = 0; i < bands.size(); ++i)
        if (bands[i].dynamic && ! bands[i].gainReduction.isEmpty())
            obstacles.add (layout.gainReductions[i] = ReadoutPlacement::clearOf (bands[i].gainReduction, obstacles, plot, false));

    return layout;
}
}
