/*
 * Hit-tests band nodes on the plot in two ways. One picks the single nearest enabled node within
 * the hit radius. The other adds every enabled node inside a dragged rectangle to an existing
 * selection.
 */
#include "NodeHitTest.h"

int findNearestNode (const NodePosition* nodes, int numNodes, juce::Point<float> point) noexcept
{
    int best = -1;
    // Starting at the radius rather than at infinity rejects any node 17 px or more away. The
    // strict less-than below keeps the earlier index when two nodes are equally near.
    float bestDistance = nodeHitRadius;

    for (int i = 0; i < numNodes; ++i)
    {
        if (! nodes[i].enabled)
            continue;

        const float distance = nodes[i].position.getDistanceFrom (point);
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }

    return best;
}

void selectNodesInLasso (const NodePosition* nodes, int numNodes, juce::Point<float> corner1,
                         juce::Point<float> corner2, bool* selectedFlags) noexcept
{
    // Taking the min and max of the corners lets the lasso be dragged in any direction.
    const auto area = juce::Rectangle<float>::leftTopRightBottom (std::min (corner1.x, corner2.x),
                                                                  std::min (corner1.y, corner2.y),
                                                                  std::max (corner1.x, corner2.x),
                                                                  std::max (corner1.y, corner2.y));
    for (int i = 0; i < numNodes; ++i)
        if (nodes[i].enabled && area.contains (nodes[i].position))
            selectedFlags[i] = true;
}
