#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where the graph's small readouts go (the hover frequency box, a dynamic band's live
// gain badge and its gain-reduction text): at their usual place, unless that lies under
// a control or a node; then moved up or down just past what is in the way.
namespace ReadoutPlacement
{
    using Box = juce::Rectangle<float>;

    // Up to a dozen rectangles a readout must keep clear of; empty ones count as absent.
    struct Obstacles
    {
        std::array<Box, 12> boxes {};
        size_t count = 0;

        Obstacles& add (Box box) noexcept
        {
            if (! box.isEmpty() && count < boxes.size())
                boxes[count++] = box;
            return *this;
        }

        const Box* hit (Box readout) const noexcept;
    };

    // The preferred box when nothing covers it. Otherwise it steps vertically past each
    // obstacle it meets (first in the preferred direction, then in the other), keeping
    // a small gap, and takes the first place that is clear and lies within the area's
    // height; the preferred box when neither direction finds one.
    Box clearOf (Box preferred, const Obstacles& obstacles, Box area, bool upwardsFirst) noexcept;

    // What a node covers at its largest: the body with its outline, the channel letter
    // and the solo mark above it and, for a dynamic band, the badge below it.
    void addNodeFootprint (Obstacles& obstacles, juce::Point<float> centre, float dynamicBadgeWidth) noexcept;
}
