/*
 * Caches a drawing layer as device-resolution image pieces and redraws it only when its key, its
 * area or its sub-pixel grid changes. When needsRedraw returns true, the caller draws into the
 * image and then calls finishRedraw. That call cuts the image into runs of squares along each row
 * and marks the layer valid. blit and blitMasked then copy the pieces to the screen at whole
 * device pixels.
 */
#include "KeptLayer.h"

#include <cstring>

namespace
{
    constexpr int pieceSize = KeptLayer::pieceSize;

    enum class Coverage { empty, partial, opaque };

    // Reads each pixel's alpha byte straight from the bitmap: a square is opaque when every alpha
    // is 255, empty when every alpha is 0, and partial otherwise.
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
    // A float enters by its 32-bit pattern, widened to 64 bits, so 0.0 and -0.0 count as different
    // values.
    std::memcpy (&bits, &value, sizeof (bits));
    return add ((uint64_t) bits);
}

void KeptLayer::reset() noexcept
{
    valid = false;
}

bool KeptLayer::needsRedraw (const DeviceGrid& grid, juce::Rectangle<float> area, uint64_t key)
{
    // The grid only needs the same sub-pixel placement, as sameSubPixelGrid judges it, because the
    // pieces are placed relative to the grid's whole offset at blit time.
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
        // An image of the right size is reused, cleared to transparent rather than reallocated.
        image.clear (image.getBounds());
    }

    keptGrid = grid;
    keptArea = area;
    keptKey = key;
    // The layer stays invalid until finishRedraw, so a blit between the two calls draws nothing.
    valid = false;
    pieces.clear();
    // Returns false when the device area is empty, since there is then no image to draw into.
    return image.isValid();
}

void KeptLayer::finishRedraw()
{
    valid = true;
    ++redraws;

    // Whole-image layers skip the coverage scan and keep a single piece.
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

        // x runs one square past the width, where coverage counts as empty, so the last run of
        // each row is always flushed.
        for (int x = 0;; x += pieceSize)
        {
            const auto inside = x < image.getWidth();
            const auto coverage = inside ? coverageOf (data, { x, y, std::min (pieceSize, image.getWidth() - x), h })
                                         : Coverage::empty;

            if (coverage != runCoverage)
            {
                if (runCoverage != Coverage::empty)
                {
                    // The last square may be narrower than pieceSize, so the run's right end is
                    // clamped to the image width.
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

KeptLayer::Squares KeptLayer::squaresFor (const DeviceGrid& grid, juce::Rectangle<float> area) noexcept
{
    Squares squares;
    squares.deviceArea = grid.withWholeOffset ({}).deviceBounds (area);
    // This is ceiling division, so a partial square at the right or bottom edge still gets its own
    // column or row.
    squares.columns = (squares.deviceArea.getWidth() + pieceSize - 1) / pieceSize;
    squares.rows = (squares.deviceArea.getHeight() + pieceSize - 1) / pieceSize;
    return squares;
}

void KeptLayer::blitImage (juce::Graphics& g, const DeviceGrid& grid, const juce::Image& piece, juce::Point<int> position) const
{
    const auto device = grid.whole + position;
    // The piece's device position, shifted by the grid's whole offset, is mapped back through the
    // inverted grid transform into component coordinates.
    g.drawImageTransformed (piece, juce::AffineTransform::translation ((float) device.x, (float) device.y)
                                       .followedBy (grid.getTransform().inverted()));
}

void KeptLayer::blit (juce::Graphics& g, const DeviceGrid& grid) const
{
    if (! valid || pieces.empty())
        return;

    // Whole device pixels: with low resampling quality the renderer copies them across.
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // An opaque colour is set so the images are drawn at full opacity.
    g.setColour (juce::Colours::black);

    for (const auto& piece : pieces)
        blitImage (g, grid, piece.image, piece.position);
}

void KeptLayer::blitMasked (juce::Graphics& g, const DeviceGrid& grid, const std::vector<uint8_t>& mask, bool where) const
{
    if (! valid || pieces.empty())
        return;

    // The mask holds one entry per square of the image, row by row, with columns counted as in
    // squaresFor. An index beyond the mask counts as unselected.
    const auto columns = (image.getWidth() + pieceSize - 1) / pieceSize;
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setColour (juce::Colours::black);

    for (const auto& piece : pieces)
    {
        // A piece is a run of squares along one row: blit the stretches of it that the mask selects.
        const auto local = piece.position - deviceArea.getPosition();
        const auto row = local.y / pieceSize;
        const auto first = local.x / pieceSize;
        const auto count = (piece.image.getWidth() + pieceSize - 1) / pieceSize;
        const auto selected = [&] (int column)
        {
            const auto index = (size_t) (row * columns + column);
            return index < mask.size() && (mask[index] != 0) == where;
        };

        for (int k = 0; k < count;)
        {
            if (! selected (first + k))
            {
                ++k;
                continue;
            }

            auto end = k;
            while (end < count && selected (first + end))
                ++end;

            const auto x = k * pieceSize;
            const auto w = std::min (end * pieceSize, piece.image.getWidth()) - x;

            // When the mask selects the whole run, the piece is blitted as it is, without clipping
            // out a sub-image.
            if (k == 0 && end == count)
                blitImage (g, grid, piece.image, piece.position);
            else
                blitImage (g, grid, piece.image.getClippedImage ({ x, 0, w, piece.image.getHeight() }), piece.position + juce::Point<int> (x, 0));

            k = end;
        }
    }
}
