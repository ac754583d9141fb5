/*
 * Draws the logo in white on a transparent image: a ring holding a bell curve and its node, then
 * five block letters in a fixed design space. Each letter is a Letter value that holds the
 * graphics context and the letter's left edge. Its helpers fill bars and stroke centre lines
 * clipped to the letter's box, so strokes that run past the cap line or baseline end flat.
 * drawLogo renders twice: once to find the inked columns, then shifted so the ink is centred.
 */
#include "Artwork.h"

namespace
{
    constexpr float capTop = 49.0f;
    constexpr float capHeight = 150.0f;
    constexpr float stroke = 30.0f;
    constexpr float half = stroke * 0.5f;
    constexpr float letterWidth = 120.0f;
    // Tracked wide, like the title that the top bar sets after the logo.
    constexpr float letterGap = 60.0f;

    // Every letter shares the cap line at 49, the baseline at 199 and middle() at 124, and only x
    // differs between letters. It keeps a reference to the Graphics, so it must not outlive the
    // drawing.
    struct Letter
    {
        juce::Graphics& g;
        float x;

        float top() const       { return capTop; }
        float bottom() const    { return capTop + capHeight; }
        float middle() const    { return capTop + capHeight * 0.5f; }
        float right() const     { return x + letterWidth; }

        void bar (float x0, float y0, float x1, float y1) const
        {
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (x0, y0, x1, y1));
        }

        void stem() const { bar (x, top(), x + stroke, bottom()); }

        // Clipping to the box, rounded to whole pixels, cuts each stroke's overhang flat. The
        // saved state then restores the clip for the letter's next part.
        void strokeInsideBox (const juce::Path& centreLine, juce::PathStrokeType::EndCapStyle cap) const
        {
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (juce::Rectangle<float>::leftTopRightBottom (x, top(), right(), bottom()).toNearestInt());
            g.strokePath (centreLine, juce::PathStrokeType (stroke, juce::PathStrokeType::mitered, cap));
        }

        // A bowl open to the left, its outer edge running from y0 to y1.
        void bowl (float y0, float y1, float width) const
        {
            juce::Path p;
            // The path is the stroke's centre line, inset by half the stroke, so the outer edge
            // lands on y0, y1 and x + width. Only the right corners are rounded. The left side at
            // x - half strokes wholly left of x, where the clip removes it and leaves the bowl
            // open to the stem.
            const auto inner = juce::Rectangle<float>::leftTopRightBottom (x - half, y0 + half, x + width - half, y1 - half);
            const auto radius = inner.getHeight() * 0.5f;
            p.addRoundedRectangle (inner.getX(), inner.getY(), inner.getWidth(), inner.getHeight(),
                                   radius, radius, false, true, false, true);
            strokeInsideBox (p, juce::PathStrokeType::butt);
        }

        void diagonal (float x0, float y0, float x1, float y1) const
        {
            juce::Path p;
            p.startNewSubPath (x0, y0);
            p.lineTo (x1, y1);
            strokeInsideBox (p, juce::PathStrokeType::square);
        }
    };

    void drawB (Letter l)
    {
        l.stem();
        // Both bowls' strokes cover 109 to 139 where they meet, which is the same band as E's
        // middle bar.
        l.bowl (l.top(), l.middle() + half, letterWidth * 0.9f);
        l.bowl (l.middle() - half, l.bottom(), letterWidth);
    }

    void drawR (Letter l)
    {
        l.stem();
        l.bowl (l.top(), l.middle() + half * 1.4f, letterWidth);
        // The leg aims 15 below the baseline, and the clip cuts it at 199 into a flat foot level
        // with the stem.
        l.diagonal (l.x + letterWidth * 0.42f, l.middle() + half, l.right() - half * 0.6f, l.bottom() + half);
    }

    void drawE (Letter l)
    {
        l.stem();
        l.bar (l.x, l.top(), l.right(), l.top() + stroke);
        l.bar (l.x, l.middle() - half, l.right() - letterWidth * 0.14f, l.middle() + half);
        l.bar (l.x, l.bottom() - stroke, l.right(), l.bottom());
    }

    void drawL (Letter l)
    {
        l.stem();
        l.bar (l.x, l.bottom() - stroke, l.right() - letterWidth * 0.05f, l.bottom());
    }

    void drawK (Letter l)
    {
        l.stem();
        const auto joinX = l.x + stroke;
        const auto joinY = l.middle() + half * 0.6f;
        // The upper arm aims 15 above the cap line and is cut flat at 49. The lower leg overshoots
        // the baseline in the same way.
        l.diagonal (joinX - half, joinY, l.right() - half * 0.6f, l.top() - half);
        l.diagonal (l.x + letterWidth * 0.42f, l.middle() - half * 0.4f, l.right() - half * 0.6f, l.bottom() + half);
    }

    // A ring holding an equaliser bell with its band node on top.
    void drawMark (juce::Graphics& g)
    {
        const juce::Rectangle<float> circle (28.0f, 24.0f, 200.0f, 200.0f);
        juce::Path ring;
        // Reducing by 9 and stroking 18 wide puts the ring's outer edge on the 200-unit circle.
        ring.addEllipse (circle.reduced (9.0f));
        g.strokePath (ring, juce::PathStrokeType (18.0f));

        const auto baseY = circle.getCentreY() + 36.0f;
        const auto left = circle.getX() + 34.0f;
        const auto right = circle.getRight() - 34.0f;
        juce::Path curve;

        // The curve is 65 samples of a Gaussian bell that peaks 82 above baseY (160) at t = 0.5.
        // At the ends u = ±3.125, where the curve lies under 1 unit above the baseline.
        for (int i = 0; i <= 64; ++i)
        {
            const auto t = (float) i / 64.0f;
            const auto u = (t - 0.5f) / 0.16f;
            const auto y = baseY - 82.0f * std::exp (-0.5f * u * u);
            const auto x = left + t * (right - left);

            if (i == 0) curve.startNewSubPath (x, y);
            else        curve.lineTo (x, y);
        }

        g.strokePath (curve, juce::PathStrokeType (14.0f, juce::PathStrokeType::curved,
                                                    juce::PathStrokeType::rounded));
        g.fillEllipse (juce::Rectangle<float> (26.0f, 26.0f).withCentre ({ circle.getCentreX(), baseY - 82.0f - 22.0f }));
    }
}

namespace
{
    void drawLogoArtwork (juce::Graphics& g)
    {
        g.setColour (juce::Colours::white);
        drawMark (g);

        auto x = 280.0f;
        // Each call returns the current left edge, then advances 180 units: B at 280, R at 460, E
        // at 640, L at 820 and K at 1000.
        auto next = [&x] { const auto at = x; x += letterWidth + letterGap; return at; };

        drawB ({ g, next() });
        drawR ({ g, next() });
        drawE ({ g, next() });
        drawL ({ g, next() });
        drawK ({ g, next() });
    }

    juce::Image drawLogoShifted (int width, int height, float shiftX)
    {
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        // The translation is applied after the scale, so shiftX is in image pixels.
        g.addTransform (juce::AffineTransform::scale ((float) width / (float) logoDesignWidth,
                                                      (float) height / (float) logoDesignHeight)
                            .translated (shiftX, 0.0f));
        drawLogoArtwork (g);
        return image;
    }

    // Columns from the first to the last that hold any visible pixel.
    juce::Range<int> inkColumns (const juce::Image& image)
    {
        int first = image.getWidth(), last = -1;

        for (int x = 0; x < image.getWidth(); ++x)
        {
            for (int y = 0; y < image.getHeight(); ++y)
            {
                if (image.getPixelAt (x, y).getAlpha() > 0)
                {
                    first = juce::jmin (first, x);
                    last = x;
                    break;
                }
            }
        }

        return { first, last + 1 };
    }
}

juce::Image drawLogo (int width, int height)
{
    // Centred on its canvas, so that a logo placed by its image's centre looks centred.
    const auto ink = inkColumns (drawLogoShifted (width, height, 0.0f));
    const auto leftMargin = ink.getStart();
    const auto rightMargin = width - ink.getEnd();
    // Shifting by half the difference evens the margins. For example, 28 empty columns on the left
    // and 222 on the right give a shift of 97, which leaves 125 on each side.
    return drawLogoShifted (width, height, (float) (rightMargin - leftMargin) * 0.5f);
}
