#include "ReadoutPlacement.h"

#include "NodeStyle.h"

namespace ReadoutPlacement
{
namespace
{
    constexpr float gap = 3.0f;
}

const Box* Obstacles::hit (Box readout) const noexcept
{
    for (size_t i = 0; i < count; ++i)
        if (boxes[i].intersects (readout))
            return &boxes[i];

    return nullptr;
}

Box clearOf (Box preferred, const Obstacles& obstacles, Box area, bool upwardsFirst) noexcept
{
    return findClear (preferred, obstacles, area, upwardsFirst).value_or (preferred);
}

std::optional<Box> findClear (Box preferred, const Obstacles& obstacles, Box area, bool upwardsFirst) noexcept
{
    // A readout whose usual place reaches past the area's edge is first moved just inside.
    preferred = preferred.constrainedWithin (area);

    if (obstacles.hit (preferred) == nullptr)
        return preferred;

    for (const bool upwards : { upwardsFirst, ! upwardsFirst })
    {
        auto box = preferred;

        // Each step clears one obstacle, so as many steps as obstacles reach past them all.
        for (size_t step = 0; step <= obstacles.count; ++step)
        {
            const auto* in = obstacles.hit (box);
            if (in == nullptr)
                return box;

            box.setY (upwards ? in->getY() - gap - box.getHeight() : in->getBottom() + gap);

            if (box.getY() < area.getY() || box.getBottom() > area.getBottom())
                break;
        }
    }

    return std::nullopt;
}

std::optional<Box> firstClear (std::initializer_list<Box> candidates, const Obstacles& obstacles, Box area) noexcept
{
    for (const auto& box : candidates)
        if (area.contains (box) && obstacles.hit (box) == nullptr)
            return box;

    return std::nullopt;
}

void addNodeFootprint (Obstacles& obstacles, juce::Point<float> centre, float dynamicBadgeWidth) noexcept
{
    // The largest radius a node takes (while dragged), with its emphasised outline rings.
    const auto r = NodeStyle::nodeRadius (true, true, true);
    const auto body = r + 4.5f;
    const auto x = centre.x, y = centre.y;

    obstacles.add ({ x - body, y - body, 2.0f * body, 2.0f * body });
    // Channel letter (a single glyph centred above) and solo mark (upper right).
    obstacles.add ({ x - 8.0f, y - r - 16.0f, 16.0f, 12.0f });
    obstacles.add ({ x + 0.55f * r, y - 1.35f * r, 10.0f, 10.0f });
    obstacles.add ({ x + 0.85f * r, y + 0.25f * r, 12.0f, 12.0f });

    if (dynamicBadgeWidth > 0.0f)
        obstacles.add ({ x - dynamicBadgeWidth / 2.0f, y + 1.05f * r + 4.0f, dynamicBadgeWidth, 11.0f });
}
}
