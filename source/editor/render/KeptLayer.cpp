/*
 * Keeps a layer's pixels between frames and puts them back. needsRedraw checks whether the key,
 * the area or the grid changed and, if so, hands back a cleared image for the caller to draw into.
 * finishRedraw then cuts that image into pieces: runs of 32-pixel squares along one band of rows
 * that share a coverage. Opaque runs become RGB copies; partial runs get per-row spans of pixels
 * that are not clear. blit, blitMasked and copyInto write the pieces straight into the frame's
 * bitmap through FrameCompositor when the grid names a frame, and otherwise draw them through the
 * renderer at whole device pixels.
 */
#include "KeptLayer.h"

#include "FrameCompositor.h"

#include <optional>

#include <cstring>

namespace
{
    constexpr int pieceSize = KeptLayer::pieceSize;

    enum class Coverage { empty, partial, opaque };

    // Reads only each pixel's alpha byte. The result is opaque when every alpha is 0xff, partial
    // when some alpha is non-zero, and empty otherwise. finishRedraw only passes non-empty
    // squares.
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

        // Opaque is tested first, so a square that is fully covered never counts as partial.
        return all ? Coverage::opaque : any ? Coverage::partial : Coverage::empty;
    }
}

// Only the flag is cleared, so the next needsRedraw can reuse the image in place if its size has
// not changed.
void KeptLayer::reset() noexcept
{
    valid = false;
}

bool KeptLayer::needsRedraw (const DeviceGrid& grid, juce::Rectangle<float> area, uint64_t key)
{
    // The grid is compared with sameSubPixelGrid, not for equality, so the kept pixels are reused
    // when only the window's whole offset moved.
    if (valid && key == keptKey && area == keptArea && grid.sameSubPixelGrid (keptGrid))
        return false;

    // The image's pixels relative to the grid's whole offset, which moves with the window.
    deviceArea = grid.withWholeOffset ({}).deviceBounds (area);

    // A new image is allocated only when the size changes. An image of the same size is cleared in
    // place and keeps its allocation.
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
        // Leftovers from the last drawing would otherwise show through wherever draw paints less
        // this time.
        image.clear (image.getBounds());
    }

    keptGrid = grid;
    keptArea = area;
    keptKey = key;
    // valid stays false until finishRedraw has rebuilt the pieces. This keeps blit from using a
    // half-drawn image.
    valid = false;
    pieces.clear();
    spans.clear();
    // An empty area leaves no image, so update skips drawing and the layer stays unkept, and blit
    // then draws nothing.
    return image.isValid();
}

void KeptLayer::finishRedraw()
{
    valid = true;
    ++redraws;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    // A small layer, often redrawn as it moves (a node), is blended whole: finding its
    // rows' stretches would cost about what blending them does.
    if (blitWhole)
    {
        // noSpans tells compositePiece to blend the piece's whole area, with no per-row trimming.
        pieces.push_back ({ image, image.getBounds(), false, noSpans });
        return;
    }

    // Runs of squares along each row that hold something. Opaque runs are kept as
    // RGB copies: blitting those copies pixels instead of blending them.

    for (int y = 0; y < image.getHeight(); y += pieceSize)
    {
        // The last band may be shorter than a square: a height of 70 gives bands of 32, 32 and 6.
        const auto h = std::min (pieceSize, image.getHeight() - y);
        auto runStart = 0;
        auto runCoverage = Coverage::empty;

        // The loop runs one step past the right edge, where coverage is forced to empty, so a run
        // reaching the edge is still closed and added. Width 70 checks x = 0, 32 and 64, then
        // stops at 96.
        for (int x = 0;; x += pieceSize)
        {
            const auto inside = x < image.getWidth();
            const auto coverage = inside ? coverageOf (data, { x, y, std::min (pieceSize, image.getWidth() - x), h })
                                         : Coverage::empty;

            if (coverage != runCoverage)
            {
                if (runCoverage != Coverage::empty)
                {
                    // The width is clamped to the image: a run from 32 that is closed at x = 96 is
                    // 70 - 32 = 38 wide.
                    const juce::Rectangle<int> run (runStart, y, std::min (x, image.getWidth()) - runStart, h);
                    const auto opaque = runCoverage == Coverage::opaque;
                    // A clipped image shares the kept pixels. Only an opaque run is converted,
                    // which makes a separate RGB image that the renderer copies instead of
                    // blending.
                    auto piece = image.getClippedImage (run);

                    if (opaque)
                        piece = piece.convertedToFormat (juce::Image::RGB);

                    addPiece (data, piece, run, opaque);
                }

                runStart = x;
                runCoverage = coverage;
            }

            if (! inside)
                break;
        }
    }
}

void KeptLayer::addPiece (const juce::Image::BitmapData& data, juce::Image piece, juce::Rectangle<int> area, bool opaque)
{
    // firstSpan is the index this piece's rows start at in spans, taken before they are appended.
    pieces.push_back ({ std::move (piece), area, opaque, spans.size() });

    // Opaque pieces get no spans: compositePiece copies them whole.
    if (opaque)
        return;

    // Each row's first and last pixel that is not clear: blending the rest would change nothing.
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        // Each pixel is read as one 32-bit word. A zero word is a fully clear premultiplied pixel,
        // and blending it changes nothing.
        const auto* line = reinterpret_cast<const uint32_t*> (data.getLinePointer (y)) + area.getX();
        int begin = 0, end = area.getWidth();

        while (begin < end && line[begin] == 0)
            ++begin;

        // A row that is all clear ends with begin == end == width, so nothing of it is blended.
        while (end > begin && line[end - 1] == 0)
            --end;

        // Exactly one span per row of the piece, in row order, which is what compositePiece
        // indexes by.
        spans.push_back ({ begin, end });
    }
}

// Computes the same device area as needsRedraw, so a mask built from these squares lines up with
// the layer's pieces.
KeptLayer::Squares KeptLayer::squaresFor (const DeviceGrid& grid, juce::Rectangle<float> area) noexcept
{
    Squares squares;
    squares.deviceArea = grid.withWholeOffset ({}).deviceBounds (area);
    // Rounds up to whole squares: 70 pixels gives 3 columns.
    squares.columns = (squares.deviceArea.getWidth() + pieceSize - 1) / pieceSize;
    squares.rows = (squares.deviceArea.getHeight() + pieceSize - 1) / pieceSize;
    return squares;
}

void KeptLayer::blitPiece (juce::Graphics& g, const DeviceGrid& grid, const Piece& piece, int x, int width) const
{
    // Device position = the grid's whole offset + the layer's offset + the piece's offset + the
    // first column. The inverse grid transform maps this back to component coordinates, and g's
    // transform then maps it onto whole pixels.
    const auto device = grid.whole + deviceArea.getPosition() + piece.area.getPosition() + juce::Point<int> (x, 0);
    // Drawing the whole piece avoids making a clipped image.
    const auto whole = x == 0 && width == piece.image.getWidth();
    g.drawImageTransformed (whole ? piece.image : piece.image.getClippedImage ({ x, 0, width, piece.image.getHeight() }),
                            juce::AffineTransform::translation ((float) device.x, (float) device.y)
                                .followedBy (grid.getTransform().inverted()));
}

void KeptLayer::compositePiece (const juce::Image::BitmapData& frame, const juce::Image::BitmapData& source,
                                const DeviceGrid& grid, const Piece& piece, int x, int width) const
{
    // The piece's columns x to x + width, in kept-image coordinates.
    const auto from = piece.area.withX (piece.area.getX() + x).withWidth (width);
    const auto to = grid.whole + deviceArea.getPosition() + from.getPosition();

    if (piece.opaque)
    {
        FrameCompositor::copyArea (frame, to, source, from);
        return;
    }

    // blitWhole pieces have no spans, so their whole area is blended.
    if (piece.firstSpan == noSpans)
    {
        FrameCompositor::blendArea (frame, to, source, from);
        return;
    }

    // The piece's part that lands in the frame, then each row's stretch that holds something.
    const auto placed = juce::Rectangle<int> (to.x, to.y, from.getWidth(), from.getHeight()).getIntersection ({ frame.width, frame.height });

    // Spans index 32-bit pixels, so only 4-byte pixel layouts are handled.
    if (placed.isEmpty() || frame.pixelStride != 4 || source.pixelStride != 4)
        return;

    // Piece-relative columns that land in the frame: x plus any columns cut off at the frame's
    // left edge.
    const auto columnBegin = x + placed.getX() - to.x, columnEnd = columnBegin + placed.getWidth();

    for (int y = placed.getY() - to.y; y < placed.getBottom() - to.y; ++y)
    {
        // from starts on the piece's first row, so the offset reduces to y, the row inside from.
        const auto& span = spans[piece.firstSpan + (size_t) (from.getY() - piece.area.getY() + y)];
        // Only the part of the row's span inside the visible columns is blended.
        const auto begin = std::max (span.begin, columnBegin), end = std::min (span.end, columnEnd);

        if (begin < end)
            FrameCompositor::blendRow (reinterpret_cast<uint32_t*> (frame.getPixelPointer (to.x + begin - x, to.y + y)),
                                       reinterpret_cast<const uint32_t*> (source.getPixelPointer (piece.area.getX() + begin, from.getY() + y)),
                                       end - begin);
    }
}

void KeptLayer::copyInto (const DeviceGrid& grid) const
{
    // Only a frame can take the base layer's pixels directly.
    if (! valid || grid.frame == nullptr)
        return;

    const juce::Image::BitmapData frame (*grid.frame, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);

    const auto to = grid.whole + deviceArea.getPosition();

    // Whatever of the frame the layer leaves uncovered starts clear.
    if (! juce::Rectangle<int> (to.x, to.y, image.getWidth(), image.getHeight()).contains (grid.frame->getBounds()))
        for (int y = 0; y < frame.height; ++y)
            std::memset (frame.getLinePointer (y), 0, (size_t) (frame.width * frame.pixelStride));

    // Copies transparent pixels as well: the base replaces what the frame held.
    FrameCompositor::copyArea (frame, to, source, image.getBounds());
}

void KeptLayer::blit (juce::Graphics& g, const DeviceGrid& grid) const
{
    if (! valid || pieces.empty())
        return;

    // Pieces go straight into the frame's bitmap, with no renderer involved.
    if (grid.frame != nullptr)
    {
        const juce::Image::BitmapData frame (*grid.frame, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);

        for (const auto& piece : pieces)
            compositePiece (frame, source, grid, piece, 0, piece.area.getWidth());

        return;
    }

    // Whole device pixels: with low resampling quality the renderer copies them across.
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // The current colour's opacity applies to drawn images, and opaque black keeps the pieces at
    // full opacity.
    g.setColour (juce::Colours::black);

    for (const auto& piece : pieces)
        blitPiece (g, grid, piece, 0, piece.area.getWidth());
}

void KeptLayer::blitMasked (juce::Graphics& g, const DeviceGrid& grid, const std::vector<uint8_t>& mask, bool where) const
{
    if (! valid || pieces.empty())
        return;

    // The same column count squaresFor gives, since the image is exactly as large as deviceArea.
    const auto columns = (image.getWidth() + pieceSize - 1) / pieceSize;
    std::optional<juce::Graphics::ScopedSaveState> saved;
    std::optional<juce::Image::BitmapData> frame, source;

    if (grid.frame != nullptr)
    {
        frame.emplace (*grid.frame, juce::Image::BitmapData::readWrite);
        source.emplace (image, juce::Image::BitmapData::readOnly);
    }
    else
    {
        saved.emplace (g);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.setColour (juce::Colours::black);
    }

    for (const auto& piece : pieces)
    {
        // A piece is a run of squares along one row: blit the stretches of it that the mask selects.
        const auto row = piece.area.getY() / pieceSize;
        // Bands and runs start at multiples of pieceSize, so these divisions are exact.
        const auto first = piece.area.getX() / pieceSize;
        const auto count = (piece.area.getWidth() + pieceSize - 1) / pieceSize;
        const auto selected = [&] (int column)
        {
            const auto index = (size_t) (row * columns + column);
            // A square past the mask's end is never selected, so an empty mask blits nothing, even
            // for where == false.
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
            // Consecutive selected squares are blitted as one stretch, in one call.
            while (end < count && selected (first + end))
                ++end;

            const auto x = k * pieceSize;
            // The last square is clamped to the piece: for a piece 70 wide with end = 3, the
            // stretch is min(96, 70) - x wide.
            const auto w = std::min (end * pieceSize, piece.area.getWidth()) - x;

            if (frame.has_value())
                compositePiece (*frame, *source, grid, piece, x, w);
            else
                blitPiece (g, grid, piece, x, w);

            k = end;
        }
    }
}
