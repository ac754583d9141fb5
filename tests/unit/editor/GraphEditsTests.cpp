/*
 * Tests the graph's pure helpers for pointer editing: hit testing, lasso selection, group drags
 * and wheel changes to Q. Each test feeds fixed node positions, flags or values and checks the
 * results, including ties, boundaries and the clamping at the axis ends.
 */
#include "editor/graph/GraphEdits.h"
#include "editor/graph/NodeHitTest.h"

#include <gtest/gtest.h>

TEST (NodeHitTest, NearestEnabledNodeWithinSeventeenPixels)
{
    NodePosition nodes[4] {
        { true, { 100.0f, 100.0f } },
        { true, { 120.0f, 100.0f } },   // same distance from (110, 100) as node 0
        { false, { 110.0f, 100.0f } },  // disabled: never hit, however near
        { true, { 300.0f, 300.0f } },
    };

    struct Case { juce::Point<float> p; int expected; };
    // Node 0 and node 1 are both 10 px from (110, 100); the tie goes to the lower index. The
    // disabled node 2 sits at distance 0 and is ignored. The hit distance must be strictly under
    // 17.
    const Case cases[] {
        { { 110.0f, 100.0f }, 0 },      // equal distances: the lower band
        { { 118.0f, 100.0f }, 1 },
        { { 300.0f, 317.0f }, -1 },     // exactly 17 px: no hit
        { { 300.0f, 316.9f }, 3 },
        { { 200.0f, 200.0f }, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (findNearestNode (nodes, 4, c.p), c.expected) << c.p.toString();
}

TEST (NodeHitTest, LassoAddsNodesInsideAndNeverRemoves)
{
    const NodePosition nodes[4] {
        { true, { 10.0f, 10.0f } }, { true, { 50.0f, 50.0f } }, { false, { 20.0f, 20.0f } }, { true, { 30.0f, 60.0f } },
    };
    bool flags[4] { false, false, false, true };

    // Dragged up and to the left: the corners are put in order; the right and bottom edges are out.
    selectNodesInLasso (nodes, 4, { 50.0f, 50.0f }, { 10.0f, 10.0f }, flags);

    EXPECT_TRUE (flags[0]);
    EXPECT_FALSE (flags[1]);
    EXPECT_FALSE (flags[2]);
    EXPECT_TRUE (flags[3]);
}

TEST (GraphEdits, GroupDragKeepsRatiosAndStopsAtTheAxisEnds)
{
    // The ratio is 200 / 100 = 2. So 15000 Hz gives 30000, which clamps to 20000, and 30 Hz × 0.2
    // = 6, which clamps to 20. A start of 0 gives ratio 1, and gains clamp to 30.
    const float ratio = GraphEdits::dragRatio (100.0f, 200.0f);
    EXPECT_FLOAT_EQ (GraphEdits::draggedFrequency (1000.0f, ratio), 2000.0f);
    EXPECT_FLOAT_EQ (GraphEdits::draggedFrequency (15000.0f, ratio), 20000.0f);
    EXPECT_FLOAT_EQ (GraphEdits::draggedFrequency (30.0f, GraphEdits::dragRatio (100.0f, 20.0f)), 20.0f);
    EXPECT_FLOAT_EQ (GraphEdits::dragRatio (0.0f, 500.0f), 1.0f);
    EXPECT_FLOAT_EQ (GraphEdits::draggedGain (25.0f, 12.0f), 30.0f);
    EXPECT_FLOAT_EQ (GraphEdits::draggedGain (-3.0f, -4.0f), -7.0f);
}

TEST (GraphEdits, DragMovesTheSelectionOnlyFromASelectedBandOfTwoOrMore)
{
    const bool three[4] { true, false, true, true };
    const bool one[4] { false, true, false, false };

    // The drag moves the selection only from a selected band while at least two bands are
    // selected; index -1 never does.
    EXPECT_TRUE (GraphEdits::dragMovesSelection (three, 4, 2));
    EXPECT_FALSE (GraphEdits::dragMovesSelection (three, 4, 1));
    EXPECT_FALSE (GraphEdits::dragMovesSelection (one, 4, 1));
    EXPECT_FALSE (GraphEdits::dragMovesSelection (three, 4, -1));
}

TEST (GraphEdits, WheelScalesQWithinItsRange)
{
    struct Case { float q, deltaY, expected; };
    // The cases reach both ends of the Q range, 0.1 and 30, and a zero delta leaves Q unchanged.
    const Case cases[] { { 1.0f, -1.0f, 0.1f }, { 1.0f, 0.2f, 1.3f }, { 25.0f, 0.5f, 30.0f }, { 2.0f, 0.0f, 2.0f } };

    for (const auto& c : cases)
        EXPECT_NEAR (GraphEdits::wheelQ (c.q, c.deltaY), c.expected, 1e-6f) << c.q << " " << c.deltaY;
}
