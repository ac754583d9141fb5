#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's panels live in a 1200 x 700 design space, scaled uniformly to the window
// and centred in it; the loudness check overlay is placed in window pixels over the graph
// and keeps its size.
namespace EditorLayout
{
    inline constexpr int designWidth = 1200;
    inline constexpr int designHeight = 700;

    inline constexpr int defaultWidth = 1400;
    inline constexpr int defaultHeight = 820;
    inline constexpr int minimumWidth = 900;
    inline constexpr int minimumHeight = 525;
    inline constexpr int maximumWidth = 2400;
    inline constexpr int maximumHeight = 1400;
    inline constexpr double aspectRatio = (double) defaultWidth / (double) defaultHeight;

    inline constexpr int masterCheckMaxWidth = 460;
    inline constexpr int masterCheckMaxHeight = 340;

    // Design rectangles of the scaled panels.
    inline const juce::Rectangle<int> topBarArea     { 0, 0, 1200, 56 };
    inline const juce::Rectangle<int> graphArea      { 0, 56, 1024, 454 };
    inline const juce::Rectangle<int> meterPanelArea { 1024, 56, 176, 454 };
    inline const juce::Rectangle<int> bandPanelArea  { 0, 510, 1200, 190 };

    struct Placement
    {
        float scale = 1.0f;
        juce::AffineTransform transform;         // design units to window pixels
        juce::Rectangle<int> graphOnScreen;      // where the graph shows, in window pixels
        juce::Rectangle<int> masterCheckBounds;  // the overlay, in window pixels
    };

    Placement compute (int width, int height);

    // A point of the design space in window pixels.
    juce::Point<float> toWindow (const Placement& placement, juce::Point<float> designPoint);
}
