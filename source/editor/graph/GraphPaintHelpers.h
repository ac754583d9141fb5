#pragma once

#include "GraphTexts.h"
#include "editor/look/EditorFonts.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>

// Small drawing conventions shared by the graph's painting files.
namespace GraphPaint
{
    // A switch parameter's raw value: on above 0.5.
    inline bool isOn (const std::atomic<float>* raw) noexcept
    {
        return raw != nullptr && raw->load (std::memory_order_relaxed) > 0.5f;
    }

    inline juce::Font plainFont (float height) { return makeFont (height, juce::Font::plain); }
    inline juce::Font boldFont (float height) { return makeFont (height, juce::Font::bold); }

    // The dynamics overlay's threshold label, at least minimumLabelPixels high on the
    // device, and its gain reduction text.
    inline juce::Font thresholdLabelFont (float deviceScale) { return boldFont (GraphTexts::legibleHeight (8.5f, deviceScale)); }
    inline juce::Font gainReductionFont() { return boldFont (9.5f); }

    inline juce::PathStrokeType roundedStroke (float width)
    {
        return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    }

    inline juce::Rectangle<float> circle (float cx, float cy, float radius) noexcept
    {
        return { cx - radius, cy - radius, 2.0f * radius, 2.0f * radius };
    }

    inline void drawVertical (juce::Graphics& g, float x, float top, float bottom)
    {
        if (top < bottom)
            g.drawVerticalLine ((int) x, top, bottom);
    }

    inline void drawHorizontal (juce::Graphics& g, float y, float left, float right)
    {
        if (left < right)
            g.drawHorizontalLine ((int) y, left, right);
    }

    // The dashes of Graphics::drawDashedLine (two lengths, on then off), filled as one
    // path instead of one by one: the same pixels, as dashes never share a pixel.
    inline void fillDashedLine (juce::Graphics& g, juce::Path& dashes, juce::Line<float> line,
                                const float (&dashLengths)[2], float thickness)
    {
        dashes.clear();
        const juce::Point<double> delta ((line.getEnd() - line.getStart()).toDouble());
        const auto totalLength = delta.getDistanceFromOrigin();

        if (totalLength < 0.1)
            return;

        const auto perPixel = 1.0 / totalLength;
        int n = 0;

        for (double alpha = 0.0; alpha < 1.0;)
        {
            const auto lastAlpha = alpha;
            alpha += dashLengths[n] * perPixel;
            n = (n + 1) % 2;

            if (n == 1)
                dashes.addLineSegment ({ line.getStart() + (delta * lastAlpha).toFloat(),
                                         line.getStart() + (delta * std::min (1.0, alpha)).toFloat() }, thickness);
        }

        g.fillPath (dashes);
    }

    // A glowing badge box: dark fill, thin outline (used by the linked and PF chips).
    inline void drawAmberChip (juce::Graphics& g, juce::Rectangle<float> glow, juce::Rectangle<float> chip,
                               const juce::String& text)
    {
        const juce::Colour amber (0xffffc857);
        g.setColour (amber.withAlpha ((juce::uint8) 0x1a));
        g.fillRoundedRectangle (glow, 5.0f);
        g.setColour (juce::Colour (0xcc0c0c0b));
        g.fillRoundedRectangle (chip, 4.0f);
        g.setColour (amber.withAlpha ((juce::uint8) 0xd9));
        g.drawRoundedRectangle (chip, 4.0f, 1.0f);
        g.setColour (amber);
        g.setFont (boldFont (9.5f));
        g.drawText (text, chip, juce::Justification::centred, true);
    }
}
