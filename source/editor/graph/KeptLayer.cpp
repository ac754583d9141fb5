#include "KeptLayer.h"

#include <cstring>

namespace
{
    // Device pixels per side of the squares a transparent layer is cut into for blitting.
    constexpr int pieceSize = 32;

    enum class Coverage { empty, partial, opaque };

    Coverage coverageOf (const juce::Image::BitmapData& data, juce::Rectangle<int> r)
    {
        auto any = false, all = true;

        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            const auto* line = data.getLinePointer (y);

            for (int x = r.getX(); x < r.getRight(); ++x)
            {
                const auto alpha = line[x * data.pixelStride + juce::PixelARGB::indexA];
                any = any || alpha != 0;
                all = all && alpha == 0xff;
            }
        }

        return all ? Coverage::opaque : any ? Coverage::partial : Coverage::empty;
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

    // Runs of squares along each row that hold something. Opaque runs are kept as
    // RGB copies: blitting those copies pixels instead of blending them.
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); y += pieceSize)
    {
        const auto h = std::min (pieceSize, image.getHeight() - y);
        auto runStart = 0;
        auto runCoverage = Coverage::empty;

        for (int x = 0;; x += pieceSize)
        {
            const auto inside = x < image.getWidth();
            const auto coverage = inside ? coverageOf (data, { x, y, std::min (pieceSize, image.getWidth() - x), h })
                                         : Coverage::empty;

            if (coverage != runCoverage)
            {
                if (runCoverage != Coverage::empty)
                {
                    const juce::Rectangle<int> run (runStart, y, std::min (x, image.getWidth()) - runStart, h);
                    auto piece = image.getClippedImage (run);

                    if (runCoverage == Coverage::opaque)
                        piece = piece.convertedToFormat (juce::Image::RGB);

                    pieces.push_back ({ piece, deviceArea.getPosition() + run.getPosition() });
                }

                runStart = x;
                runCoverage = coverage;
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
