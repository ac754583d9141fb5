/*
 * Maps the window's size onto the fixed design space. compute returns the single scale and
 * centring transform the panels share, the graph's area in window pixels, and the master check
 * panel's bounds derived from that area.
 */
#include "EditorLayout.h"

namespace EditorLayout
{
    Placement compute (int width, int height)
    {
        Placement p;
        // The smaller ratio wins so that the design fits both ways. If the height ratio is 1.0 and
        // the width ratio 1.2, the scale is 1.0 and the extra width is split evenly between the
        // sides.
        p.scale = juce::jmin ((float) height / (float) designHeight, (float) width / (float) designWidth);

        const auto scaledWidth = juce::roundToInt (p.scale * (float) designWidth);
        const auto scaledHeight = juce::roundToInt (p.scale * (float) designHeight);

        // Centred: a few pixels stay free above and below (or at the sides) when the
        // window's aspect differs from the design space's.
        p.transform = juce::AffineTransform::scale (p.scale)
                          .translated ((float) (width - scaledWidth) * 0.5f,
                                       (float) (height - scaledHeight) * 0.5f);

        p.graphOnScreen = graphArea.toFloat().transformedBy (p.transform).toNearestInt();

        const auto g = p.graphOnScreen;
        // At least 20 px is kept free on each side inside the graph, the size is capped at the
        // panel's maximum, and the panel is centred in the graph.
        const auto mw = juce::jmin (g.getWidth() - 40, masterCheckMaxWidth);
        const auto mh = juce::jmin (g.getHeight() - 40, masterCheckMaxHeight);
        p.masterCheckBounds = { g.getX() + (g.getWidth() - mw) / 2, g.getY() + (g.getHeight() - mh) / 2, mw, mh };
        return p;
    }

    juce::Point<float> toWindow (const Placement& placement, juce::Point<float> designPoint)
    {
        return designPoint.transformedBy (placement.transform);
    }
}
