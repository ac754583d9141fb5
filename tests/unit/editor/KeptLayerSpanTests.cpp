#include <gtest/gtest.h>

#include "editor/render/KeptLayer.h"

#include <vector>

// A kept layer blends only the stretch of each row that holds something: a sparse
// layer (a dot at a square's far corner, a sloped line, a thin bar) composited into a
// frame, whole or through a mask of squares, gives the frame the direct drawing gives.
namespace
{
    juce::Image frameImage()
    {
        juce::Image image (juce::Image::ARGB, 150, 110, false, juce::SoftwareImageType());
        image.clear (image.getBounds(), juce::Colour (0xff202830));
        return image;
    }

    void drawSparse (juce::Graphics& g)
    {
        g.setColour (juce::Colour (0x80ffc040));
        g.fillRect (juce::Rectangle<float> (88.3f, 61.6f, 1.5f, 1.2f));
        g.setColour (juce::Colour (0xff40c0ff));
        g.drawLine (5.0f, 80.0f, 110.0f, 12.0f, 1.3f);
        g.setColour (juce::Colour (0x60ffffff));
        g.fillRect (juce::Rectangle<float> (20.0f, 40.2f, 70.0f, 0.7f));
    }

    int largestDifference (const juce::Image& a, const juce::Image& b)
    {
        int largest = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
            }
        return largest;
    }
}

TEST (KeptLayerSpans, SparseLayerCompositesAsDrawnDirectly)
{
    const auto transform = juce::AffineTransform::scale (7.0f / 6.0f).translated (0.4f, 0.7f);
    const juce::Rectangle<float> area (0.0f, 0.0f, 120.0f, 90.0f);

    auto expected = frameImage();
    {
        juce::Graphics g (expected);
        g.addTransform (transform);
        drawSparse (g);
    }

    struct Case { const char* name; bool whole; bool masked; };
    for (const auto& c : { Case { "pieces", false, false }, Case { "whole", true, false }, Case { "masked in two passes", false, true } })
    {
        auto actual = frameImage();
        auto grid = *DeviceGrid::fromTransform (transform);
        grid.frame = &actual;
        juce::Graphics g (actual);
        KeptLayer layer;
        layer.setBlitWhole (c.whole);

        if (c.masked)
        {
            // Alternate squares in each pass: every row's stretch is cut at squares' edges.
            const auto squares = KeptLayer::squaresFor (grid, area);
            std::vector<uint8_t> mask ((size_t) (squares.columns * squares.rows));
            for (size_t i = 0; i < mask.size(); ++i)
                mask[i] = (uint8_t) ((i + i / (size_t) squares.columns) % 2);

            layer.update (grid, area, 1, drawSparse);
            layer.blitMasked (g, grid, mask, true);
            layer.blitMasked (g, grid, mask, false);
        }
        else
        {
            layer.paint (g, grid, area, 1, drawSparse);
        }

        EXPECT_LE (largestDifference (actual, expected), 1) << c.name;
    }
}
