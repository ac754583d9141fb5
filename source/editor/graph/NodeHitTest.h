#pragma once

#include <juce_graphics/juce_graphics.h>

// A band's node on the plot; disabled bands have none.
struct NodePosition
{
    bool enabled = false;
    juce::Point<float> position;
};

// Pointer distance below which a node is hit.
inline constexpr float nodeHitRadius = 17.0f;

// The enabled node nearest to the point, if nearer than nodeHitRadius; -1 otherwise.
// Of nodes at the same distance the lowest index wins.
int findNearestNode (const NodePosition* nodes, int numNodes, juce::Point<float> point) noexcept;

// Sets the flag of every enabled node inside the rectangle spanned by the two
// corners (left and top edges in, right and bottom out); clears none.
void selectNodesInLasso (const NodePosition* nodes, int numNodes, juce::Point<float> corner1,
                         juce::Point<float> corner2, bool* selectedFlags) noexcept;
