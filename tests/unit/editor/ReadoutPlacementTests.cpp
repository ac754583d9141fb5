#include <gtest/gtest.h>

#include "editor/graph/ReadoutPlacement.h"

using Box = ReadoutPlacement::Box;

// The hover box at the plot's ends and a live gain badge over its node: each moves just
// past what covers it, in its preferred direction while that stays inside the plot.
TEST (ReadoutPlacement, MovesPastWhatCoversItWithinThePlot)
{
    const Box plot (40, 12, 972, 380);
    const Box ghost (46, 18, 74, 20), phaseChip (959.5f, 17.5f, 47, 22), linked (47.5f, 41.5f, 155, 22);

    ReadoutPlacement::Obstacles controls;
    controls.add (ghost).add (phaseChip).add ({});   // an empty box is no obstacle
    EXPECT_EQ (controls.count, 2u);

    struct Case { const char* what; Box preferred; bool up; Box expected; };
    const Case cases[] = {
        { "clear: stays", { 500, 16, 96, 16 }, false, { 500, 16, 96, 16 } },
        { "under GHOST: below it", { 40, 16, 96, 16 }, false, { 40, 41, 96, 16 } },
        { "under the PF chip: below it", { 916, 16, 96, 16 }, false, { 916, 42.5f, 96, 16 } },
        { "no room above: below instead", { 40, 16, 96, 16 }, true, { 40, 41, 96, 16 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ReadoutPlacement::clearOf (c.preferred, controls, plot, c.up), c.expected) << c.what;

    // With linked instances the box steps past the LINKED badge too.
    controls.add (linked);
    EXPECT_EQ (ReadoutPlacement::clearOf ({ 40, 16, 96, 16 }, controls, plot, false), Box (40, 66.5f, 96, 16));

    // A badge drawn over its own node goes above the node's footprint.
    ReadoutPlacement::Obstacles node;
    ReadoutPlacement::addNodeFootprint (node, { 500, 200 }, 32);
    const auto badge = ReadoutPlacement::clearOf ({ 468, 190, 64, 16 }, node, plot, true);
    EXPECT_EQ (node.hit (badge), nullptr);
    EXPECT_LT (badge.getBottom(), 200 - 14);
    EXPECT_EQ (badge.getX(), 468);
}
