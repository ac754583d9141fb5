#pragma once

#include "ReadoutPlacement.h"

#include <array>

// Where the texts about a dynamic band go: its threshold label, its live gain badge and
// its gain reduction text, clear of each other, of every node, of every dynamic band's
// threshold line and arrow, and of the controls over the plot.
namespace DynamicsTextPlacement
{
    using Box = ReadoutPlacement::Box;
    static constexpr int maxBands = 24;

    // One band as the overlay and its node draw it. A band that is on has a node; the
    // rest is drawn only for a dynamic one.
    struct Band
    {
        bool enabled = false;
        bool dynamic = false;
        juce::Point<float> node;              // the node's centre
        float badgeWidth = 32.0f;             // its DYN badge below the node
        float lineLeft = 0.0f, lineRight = 0.0f, lineY = 0.0f;   // the threshold line
        float arrowFromY = 0.0f, arrowToY = 0.0f;   // the arrow at the node's x, static gain to 0 dB
        juce::Point<float> labelSize;         // the threshold label with its backing
        // Where the live gain badge and the gain reduction text go when nothing is in the
        // way (above or below the live bell's peak; centred on the node just below the
        // live level), each sized to its text; empty when it does not show.
        Box liveBadge, gainReduction;
        bool badgeUpwardsFirst = true;        // a boost lifts the live bell, a cut lowers it
    };

    using Bands = std::array<Band, maxBands>;

    struct Layout
    {
        std::array<Box, maxBands> thresholdLabels {};   // empty for bands that are not dynamic
        std::array<Box, maxBands> liveBadges {};        // empty where no badge shows
        std::array<Box, maxBands> gainReductions {};    // empty where no text shows
    };

    // What a dashed threshold line covers.
    Box lineBox (const Band& band) noexcept;

    // What the arrow covers: its shaft and its head on the 0 dB line.
    std::array<Box, 2> arrowBoxes (const Band& band) noexcept;

    // The threshold label sits just above the right end of its line, unless something
    // is there: then it goes beyond the line's right end, beyond its left end, above its
    // left end, below its right or left end (the first of these that is clear and inside
    // the plot), or failing all of them up or down past what is in the way. The labels
    // come first, as they stand still; then the badges and the gain reduction texts,
    // which move with the signal, each up or down past what is in its way. Each text
    // keeps clear of those placed before it.
    Layout place (const Bands& bands, const ReadoutPlacement::Obstacles& controls, Box plot) noexcept;
}
