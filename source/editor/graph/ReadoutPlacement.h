#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <initializer_list>
#include <optional>

// Where the graph's small readouts go (the hover frequency box, a dynamic band's live
// gain badge and the dynamics overlay's texts): at their usual place, unless that lies
// under a control, a node or another text; then moved just past what is in the way.
namespace ReadoutPlacement
{
    using Box = juce::Rectangle<float>;

    // The rectangles a readout must keep clear of (the controls over the plot, and for the
    // dynamics overlay every node and every dynamic band's line, arrow and texts); empty
    // ones count as absent.
    struct Obstacles
    {
        std::array<Box, 384> boxes {};
        size_t count = 0;

        Obstacles& add (Box box) noexcept
        {
            if (! box.isEmpty() && count < boxes.size())
                boxes[count++] = box;
            return *this;
        }

        const Box* hit (Box readout) const noexcept;
    };

    // The preferred box (moved inside the area if it reaches past an edge) when nothing
    // covers it. Otherwise it steps vertically past each
    // obstacle it meets (first in the preferred direction, then in the other), keeping
    // a small gap, and takes the first place that is clear and lies within the area's
    // height; the preferred box when neither direction finds one.
    Box clearOf (Box preferred, const Obstacles& obstacles, Box area, bool upwardsFirst) noexcept;

    // As clearOf, but nothing when neither direction finds a place.
    std::optional<Box> findClear (Box preferred, const Obstacles& obstacles, Box area, bool upwardsFirst) noexcept;

    // The first of the candidates that lies inside the area and is clear, if any.
    std::optional<Box> firstClear (std::initializer_list<Box> candidates, const Obstacles& obstacles, Box area) noexcept;

    // What a node covers at its largest: the body with its outline, the channel letter
    // and the solo mark above it, the channel chip at its lower right and, for a dynamic
    // band, the badge below it.
    void addNodeFootprint (Obstacles& obstacles, juce::Point<float> centre, float dynamicBadgeWidth) noexcept;
}
