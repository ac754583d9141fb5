#include "KeptLayer.h"

#include <cstring>

namespace
{
    // Device pixels per side of the squares a transparent layer is cut into for blitting.
    constexpr int pieceSize = 32;

    bool holdsSomething (const juce::Image::BitmapData& data, juce::Rectangle<int> r)
    {
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            const auto* line = data.getLinePointer (y);

            for (int x = r.getX(); x < r.getRight(); ++x)
                if (line[x * data.pixelStride + juce::PixelARGB::indexA] != 0)
                    return true;
        }

        return false;
    }
}

LayerKey& LayerKey::add (float value) noexcept
{
    uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return add ((uint64_t) bits);
}

void KeptLayer::reset() noexcept
{
    valid = false;
}

bool KeptLayer::needsRedraw (const DeviceGrid& grid, juce::Rectangle<float> area, uint64_t key)
{
    if (valid && key == keptKey && area == keptArea && grid.sameSubPixelGrid (keptGrid))
        return false;

    // The image's pixels relative to the grid's whole offset, which moves with the window.
    deviceArea = grid.withWholeOffset ({}).deviceBounds (area);

    if (! image.isValid() || image.getWidth() != deviceArea.getWidth() || image.getHeight() != deviceArea.getHeight())
    {
        // Transparent even where the layer is opaque: its edge pixels, partly covered,
        // then blend with what lies below exactly as a direct drawing would.
        image = deviceArea.isEmpty() ? juce::Image()
                                     : juce::Image (juce::Image::ARGB, deviceArea.getWidth(), deviceArea.getHeight(), true,
                                                    juce::SoftwareImageType());
    }
    else
    {
        image.clear (image.getBounds());
    }

    keptGrid = grid;
    keptArea = area;
    keptKey = key;
    valid = false;
    pieces.clear();
    return image.isValid();
}

void KeptLayer::finishRedraw()
{
    valid = true;
    ++redraws;

    if (blitWhole)
    {
        pieces.push_back ({ image, deviceArea.getPosition() });
        return;
    }

    // Runs of squares along each row that hold something.
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); y += pieceSize)
    {
        const auto h = std::min (pieceSize, image.getHeight() - y);
        int runStart = -1;

        for (int x = 0;; x += pieceSize)
        {
            const auto inside = x < image.getWidth();
            const auto filled = inside && holdsSomething (data, { x, y, std::min (pieceSize, image.getWidth() - x), h });

            if (filled && runStart < 0)
                runStart = x;

            if (! filled && runStart >= 0)
            {
                const juce::Rectangle<int> run (runStart, y, std::min (x, image.getWidth()) - runStart, h);
                pieces.push_back ({ image.getClippedImage (run), deviceArea.getPosition() + run.getPosition() });
                runStart = -1;
            }

            if (! inside)
                break;
        }
    }
}

void KeptLayer::blit (juce::Graphics& g, const DeviceGrid& grid) const
{
    if (! valid || pieces.empty())
        return;

    // Whole device pixels: with low resampling quality the renderer copies them across.
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setColour (juce::Colours::black);
    const auto toComponent = grid.getTransform().inverted();

    for (const auto& piece : pieces)
    {
        const auto device = grid.whole + piece.position;
        g.drawImageTransformed (piece.image, juce::AffineTransform::translation ((float) device.x, (float) device.y)
                                                 .followedBy (toComponent));
    }
}
