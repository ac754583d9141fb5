/*
 * Cuts the master check overlay into rows from the top of a content area inset 14 px on each side.
 * Each target row is then split into name, target, status and dot parts. Every cut is clamped to
 * the space that remains, so a small panel yields zero-sized rectangles, never negative ones.
 */
#include "MasterCheckLayout.h"

MasterCheckLayout computeMasterCheckLayout (float w, float h) noexcept
{
    MasterCheckLayout l;
    auto content = juce::Rectangle<float> (14.0f, 14.0f, juce::jmax (w - 28.0f, 0.0f), juce::jmax (h - 28.0f, 0.0f));
    const auto take = [&content] (float height) { return content.removeFromTop (juce::jmin (height, content.getHeight())); };

    l.title = take (22.0f);
    take (6.0f);

    auto figures = take (40.0f);
    const auto e = figures.getWidth();
    auto right = figures;
    // The left half holds integrated loudness and the right half true peak, each with a label up
    // to 14 high above its value.
    auto left = right.removeFromLeft (juce::jmin (e, e * 0.5f));
    l.integratedLabel = left.removeFromTop (juce::jmin (left.getHeight(), 14.0f));
    l.integratedValue = left;
    l.truePeakLabel = right.removeFromTop (juce::jmin (right.getHeight(), 14.0f));
    l.truePeakValue = right;

    take (4.0f);
    l.headroom = take (16.0f);
    take (6.0f);

    // Up to 40 high: at the overlay's full size the table fills the panel instead of
    // leaving its lower third empty.
    const auto rowHeight = juce::jmin (content.getHeight() * 0.25f, 40.0f);
    for (auto& row : l.targetRows)
        row = take (rowHeight);

    return l;
}

TargetRowLayout computeTargetRowLayout (juce::Rectangle<float> row) noexcept
{
    TargetRowLayout l;
    l.name = row.removeFromLeft (juce::jmin (row.getWidth(), 90.0f));
    l.target = row.removeFromLeft (juce::jmin (row.getWidth(), 74.0f));
    l.dotArea = row.removeFromRight (juce::jmin (row.getWidth(), 54.0f));
    l.status = row;

    const auto f = l.dotArea.getWidth();
    // The dot is centred in dotArea. With a 54-wide area it starts 21 px in from the area's left
    // edge.
    l.dot = { l.dotArea.getRight() - f + (f - 12.0f) / 2.0f, l.dotArea.getY() + (l.dotArea.getHeight() - 12.0f) / 2.0f,
              12.0f, 12.0f };
    return l;
}
