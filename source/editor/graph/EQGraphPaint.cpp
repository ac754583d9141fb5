/*
 * Paints the EQ graph one layer at a time in a fixed order, each layer drawn over the ones before
 * it. The order runs from the backdrop and analyser traces, through the curves, dynamics,
 * linked-instance markers, hover readout and band nodes, to the strips, lasso, info box and
 * phase-fix chip. The frame is opened on layers.canvas, every draw goes to the Graphics that
 * beginFrame returns, and presentFrame closes the frame. The backdrop, keyboard strip, linked
 * markers and info box are kept layers. Each is built by PlotCanvas with the grid from keptGrid
 * and a LayerKey made from the values its drawing reads. The info box is sized to its texts
 * through InfoBoxLayout.
 */
#include "EQGraphComponent.h"

#include "BandColours.h"
#include "GraphPaintHelpers.h"
#include "GraphTexts.h"
#include "InfoBoxLayout.h"
#include "editor/LayerKey.h"
#include "NodeStyle.h"
#include "SpectrumTraceMath.h"

using namespace GraphPaint;

namespace
{
    // Lasso colour, used for both its faint fill and its stronger outline.
    const juce::Colour amber (0xffffc857);
    const juce::Colour gridLabel (0x9e9a8d72);
}

// Only the bandView lookup of the channel routing is clamped to 0..numBands-1; NodeStyle gets the
// band number as passed along with that routing.
juce::Colour EQGraphComponent::getNodeColour (int band) const
{
    const auto index = juce::jlimit (0, numBands - 1, band);
    return NodeStyle::nodeColour (band, bandView.band (index).channelRouting);
}

// Call order is paint order: the nodes come after the curves and overlays so they stay on top, and
// the info box and chip come last so nothing covers them.
void EQGraphComponent::paint (juce::Graphics& g)
{
    const auto plot = getPlotArea();
    // All later drawing goes to this returned context rather than to g; presentFrame must run
    // after the last draw.
    auto& frame = beginFrame (g);

    drawBackdrop (frame, plot);
    drawAnalyserTraces (frame, plot);
    drawResponseCurves (frame, plot);
    drawDynamicsOverlay (frame, plot);
    drawLinkedInstances (frame, plot);
    drawHoverReadout (frame, plot);
    drawBandNodes (frame, plot);
    drawStrips (frame);
    drawLasso (frame);
    drawInfoBox (frame, plot);
    drawPhaseFixChip (frame, plot);

    presentFrame (g);
}

juce::Graphics& EQGraphComponent::beginFrame (juce::Graphics& g)
{
    // layers.keepLayers is handed on to the canvas, which decides from it how kept layers are
    // handled.
    return layers.canvas.beginFrame (g, *this, layers.keepLayers);
}

void EQGraphComponent::presentFrame (juce::Graphics& g)
{
    layers.canvas.present (g);
}

// The grid kept layers are placed on, worked out from the Graphics and this component on each
// call.
PlotCanvas::Grid EQGraphComponent::keptGrid (juce::Graphics& g) const
{
    return layers.canvas.gridFor (g, *this, layers.keepLayers);
}

// The backdrop covers the whole component; the grid is drawn after the background because the
// background fills every pixel.
void EQGraphComponent::drawBackdrop (juce::Graphics& g, juce::Rectangle<float> plot)
{
    // Everything here follows from the size alone (and the device grid).
    PlotCanvas::baseLayer (g, keptGrid (g), layers.backdrop, getLocalBounds().toFloat(), 1, [this, plot] (juce::Graphics& target)
    {
        drawBackground (target);
        drawGrid (target, plot);
    });
}

void EQGraphComponent::drawStrips (juce::Graphics& g)
{
    // The zone strip is drawn straight into the frame each time because its dots pulse with the
    // clock; only the keyboard is kept.
    drawProblemZones (g, getZoneStripArea());

    const auto keyboard = getKeyboardArea();
    // The key holds the selected band and, for each enabled band, its index, frequency and colour,
    // which are exactly what the keyboard markers read.
    LayerKey key;
    key.add (selectedBand);

    for (int b = 0; b < numBands; ++b)
        if (bandView.isEnabled (b))
            key.add (b).add (bandView.band (b).frequency).add (getNodeColour (b));

    // The markers' glow reaches a little beyond the strip.
    PlotCanvas::keptLayer (g, keptGrid (g), layers.keyboard, keyboard.expanded (6.0f), key.get(),
                           [this, keyboard] (juce::Graphics& target) { drawKeyboardStrip (target, keyboard); });
}

void EQGraphComponent::drawBackground (juce::Graphics& g)
{
    // A vertical gradient over the full component, darkening from top to bottom.
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0a0b0e), w / 2.0f, 0.0f,
                                             juce::Colour (0xff060709), w / 2.0f, h, false));
    g.fillRect (0.0f, 0.0f, w, h);
}

void EQGraphComponent::drawAnalyserTraces (juce::Graphics& g, juce::Rectangle<float> plot)
{
    // A missing tilt parameter counts as choice 0.
    const auto* tilt = processor.apvts.getRawParameterValue ("anaTilt");
    traces.tiltDbPerOctave = TraceMath::tiltForChoice (tilt != nullptr ? tilt->load() : 0.0f);
    // The tilt has to be stored on traces before paintTraces, which draws with it.
    traces.paintTraces (g, plot, keptGrid (g));
}

void EQGraphComponent::drawGrid (juce::Graphics& g, juce::Rectangle<float> plot)
{
    // xc and y0 are the plot's centre; L, T, R and B are its edges.
    const auto geometry = getGeometry();
    const auto L = plot.getX(), T = plot.getY(), W = plot.getWidth(), H = plot.getHeight();
    const auto R = plot.getRight(), B = plot.getBottom();
    const auto xc = L + W / 2.0f, y0 = T + H / 2.0f;

    // Panel.
    juce::ColourGradient panel (juce::Colour (0xff0c1118), xc, y0 - 0.15f * H, juce::Colour (0xff05070a), L, T, true);
    // Radial panel gradient from a point 15% of the height above the centre out to the top left
    // corner, with an extra stop at 0.55.
    panel.addColour (0.55, juce::Colour (0xff080a0e));
    g.setGradientFill (panel);
    g.fillRoundedRectangle (plot, 5.0f);

    // At small window sizes the labels keep a legible height on screen.
    g.setFont (plainFont (GraphTexts::legibleHeight (8.5f, g.getInternalContext().getPhysicalPixelScaleFactor())));

    // Unlabelled lines between the labelled decades, plus 15 kHz.
    static constexpr float minorLines[] = { 30, 40, 60, 70, 80, 90, 300, 400, 600, 700, 800, 900,
                                            3000, 4000, 6000, 7000, 8000, 9000, 15000 };
    g.setColour (juce::Colour (0x06c8d4ff));

    // Minor lines go first so the brighter major lines and their labels lie over them.
    for (auto f : minorLines)
        drawVertical (g, geometry.frequencyToX (f), T + 2.0f, B - 2.0f);

    // Labelled lines; each label is centred on its line in a 36-wide box.
    static constexpr struct { float hz; const char* label; } majorLines[] = {
        { 20, "20" }, { 50, "50" }, { 100, "100" }, { 200, "200" }, { 500, "500" },
        { 1000, "1k" }, { 2000, "2k" }, { 5000, "5k" }, { 10000, "10k" }, { 20000, "20k" }
    };

    for (const auto& line : majorLines)
    {
        const auto x = geometry.frequencyToX (line.hz);
        g.setColour (juce::Colour (0x10c8d4ff));
        drawVertical (g, x, T + 2.0f, B - 2.0f);
        g.setColour (gridLabel);
        // Labels sit 5 units below the plot's bottom edge, outside the panel.
        g.drawText (line.label, juce::Rectangle<float> (x - 18.0f, B + 5.0f, 36.0f, 12.0f), juce::Justification::centred, true);
    }

    // Eleven gain lines from -30 to +30 dB in steps of 6; the 0 dB line gets its own brighter
    // colour.
    for (int d = -30; d <= 30; d += 6)
    {
        const auto y = geometry.gainToY ((float) d);
        g.setColour (juce::Colour (d == 0 ? 0x44ffd680 : 0x08c8d4ff));
        drawHorizontal (g, y, L, R);
        g.setColour (gridLabel);
        // Labels are right-aligned in a box at x 3..36; positives get a "+", e.g. "+12", "0",
        // "-6".
        g.drawText ((d > 0 ? "+" : "") + juce::String (d), juce::Rectangle<float> (3.0f, y - 7.0f, 33.0f, 14.0f),
                    juce::Justification::centredRight, true);
    }

    // Vignette over the whole panel: a ring cut out of it left a hard-edged lighter
    // rectangle in the middle; filled whole, the darkening fades in smoothly from the
    // centre and is as strong as before at the edges.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x00000000), xc, y0, juce::Colour (0x75000000), L, T, true));
    // Radial gradient, clear at the centre and darkest towards the corners.
    g.fillRoundedRectangle (plot, 5.0f);

    // Sheen.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x18c8d4ff), xc, T, juce::Colour (0x00000000), xc, T + 0.3f * H, false));
    // The sheen covers the top 30% of the panel; the max keeps the height from going negative.
    g.fillRoundedRectangle (juce::Rectangle<float> (L, T, W, std::max (0.0f, 0.3f * H)), 5.0f);

    g.setColour (juce::Colour (0x618a642d));
    // The outline is drawn last so it sits over the vignette and sheen.
    g.drawRoundedRectangle (plot, 5.0f, 0.8f);
}

void EQGraphComponent::drawLinkedInstances (juce::Graphics& g, juce::Rectangle<float> plot)
{
    // linkedMarkers is refilled from the other instances on every paint; with none, the whole
    // layer is skipped.
    collectLinkedMarkers (processor.instancePublisher.getOthers(), linkedMarkers);

    if (linkedMarkers.instances == 0)
        return;

    // Markers are clipped to the plot; the summary chip is drawn after the saved state is
    // restored, so the clip no longer applies to it.
    const auto draw = [this, plot] (juce::Graphics& target)
    {
        const auto geometry = getGeometry();

        {
            juce::Graphics::ScopedSaveState saved (target);
            // The clip rectangle is rounded to whole units.
            target.reduceClipRegion (juce::Rectangle<int> (juce::roundToInt (plot.getX()), juce::roundToInt (plot.getY()),
                                                           juce::roundToInt (plot.getWidth()), juce::roundToInt (plot.getHeight())));

            for (const auto& marker : linkedMarkers.markers)
            {
                const auto x = geometry.frequencyToX (marker.frequency);
                const auto y = geometry.gainToY (marker.gainDb);
                // Per marker: a halo at 35% of its alpha, a ring at full alpha and a centre dot
                // 0.25 brighter, capped at 1. For alpha 0.6 that gives 0.21, 0.6 and 0.85.
                const auto k = getFilterTypeColour (marker.type);
                const auto a = marker.alpha;

                target.setColour (k.withAlpha (a * 0.35f));
                target.fillEllipse (circle (x, y, 7.0f));
                target.setColour (k.withAlpha (a));
                target.drawEllipse (circle (x, y, 5.5f), 1.6f);
                target.setColour (k.withAlpha (std::min (a + 0.25f, 1.0f)));
                target.fillEllipse (circle (x, y, 1.2f));

                if (marker.dynamic)
                {
                    target.setColour (k.withAlpha (a * 0.7f));
                    // A dynamic marker gets three short ticks 6, 9 and 12 units above it.
                    for (auto e : { 6.0f, 9.0f, 12.0f })
                        target.fillRect (x - 0.5f, y - e, 1.0f, 1.5f);
                }
            }
        }

        const auto L = plot.getX(), T = plot.getY();
        // The outer rectangle must match the one getControlsOverPlot reserves for this chip, so
        // dynamics texts keep clear of it.
        drawAmberChip (target, { L + 7.5f, T + 29.5f, 155.0f, 22.0f }, { L + 10.0f, T + 32.0f, 150.0f, 17.0f },
                       GraphTexts::linkedSummary (linkedMarkers.instances, linkedMarkers.bands));
    };

    // The other instances change a few times a second at most: kept as an image.
    LayerKey key;
    // The key holds both counts and every field drawn from each marker, so any change to them
    // gives a new key.
    key.add (linkedMarkers.instances).add (linkedMarkers.bands);

    for (const auto& marker : linkedMarkers.markers)
        key.add (marker.frequency).add (marker.gainDb).add (marker.type).add (marker.dynamic).add (marker.alpha);

    PlotCanvas::keptLayer (g, keptGrid (g), layers.linked, plot, key.get(), draw);
}

void EQGraphComponent::drawLasso (juce::Graphics& g)
{
    // Only while a lasso drag is active; the rectangle spans the two corner points.
    if (! lassoActive)
        return;

    const auto area = juce::Rectangle<float> (lassoStart, lassoEnd);
    g.setColour (amber.withAlpha ((juce::uint8) 0x14));
    g.fillRect (area);
    g.setColour (amber.withAlpha ((juce::uint8) 0x99));
    g.drawRect (area, 1.0f);
}

void EQGraphComponent::drawInfoBox (juce::Graphics& g, juce::Rectangle<float> plot)
{
    // A selectedBand outside 0..numBands-1 is clamped to the nearest band.
    const auto band = juce::jlimit (0, numBands - 1, selectedBand);
    const auto& settings = bandView.band (band);

    // A disabled band shows no box; getControlsOverPlot makes the same check, so no space is
    // reserved for it either.
    if (! settings.enabled)
        return;

    // Changes only with the selected band's settings: kept as an image.
    const auto key = LayerKey().add (band).add (settings.frequency).add (settings.gainDb).add (settings.q)
                               .add (settings.dynamicEnabled).add (getNodeColour (band)).add (plot).get();
    // The box lies below the plot's top left corner, as wide as its texts need.
    const auto area = juce::Rectangle<float> (plot.getX() + 12.0f, plot.getY() + 54.0f, plot.getWidth() - 12.0f, 68.0f);
    // The key includes plot, so a resize or move of the plot rebuilds the kept image.
    PlotCanvas::keptLayer (g, keptGrid (g), layers.infoBox, area, key,
                           [this, plot, band] (juce::Graphics& target) { drawInfoBoxContent (target, plot, band); });
}

namespace
{
    // Fonts are made on each call rather than stored.
    const auto infoTitleFont = [] { return boldFont (12.0f); };
    const auto infoTagFont = [] { return boldFont (10.0f); };
    const auto infoValueFont = [] { return boldFont (12.5f); };

    // Readout texts in FREQ, GAIN, Q order, the same order as the captions in drawInfoBoxContent.
    std::array<juce::String, 3> infoValues (const BandDesign& settings)
    {
        return { GraphTexts::readoutFrequency (settings.frequency), GraphTexts::readoutGain (settings.gainDb),
                 GraphTexts::readoutQ (settings.q) };
    }
}

// Measures the three value texts and the title line, including a 12-unit gap and the DYNAMIC tag
// when the band is dynamic. InfoBoxLayout::forTexts then gives the box width, the cell widths and
// the row width.
InfoBoxLayout EQGraphComponent::layoutInfoBox (int band) const
{
    const auto& settings = bandView.band (band);

    // Sized to its texts: "4.00 kHz" and "-12.5 dB" are wider than a third of the standard box.
    const auto valueFont = infoValueFont();
    const auto values = infoValues (settings);
    const auto titleLine = infoTitleFont().getStringWidthFloat (GraphTexts::bandTitle (band))
                           + (settings.dynamicEnabled ? 12.0f + infoTagFont().getStringWidthFloat ("DYNAMIC") : 0.0f);
    return InfoBoxLayout::forTexts ({ valueFont.getStringWidthFloat (values[0]), valueFont.getStringWidthFloat (values[1]),
                                      valueFont.getStringWidthFloat (values[2]) }, titleLine);
}

juce::Rectangle<float> EQGraphComponent::getInfoBoxBounds (juce::Rectangle<float> plot, int band) const
{
    // The info box is placed 14 right of and 56 below the plot's top left, 64 high, as wide as the
    // layout needs; both painting and obstacle placement use this.
    return { plot.getX() + 14.0f, plot.getY() + 56.0f, layoutInfoBox (band).width, 64.0f };
}

void EQGraphComponent::drawInfoBoxContent (juce::Graphics& g, juce::Rectangle<float> plot, int band)
{
    const auto& settings = bandView.band (band);
    const auto titleFont = infoTitleFont(), tagFont = infoTagFont();
    const auto title = GraphTexts::bandTitle (band);
    const auto values = infoValues (settings);
    const auto layout = layoutInfoBox (band);

    const auto box = getInfoBoxBounds (plot, band);
    const auto c = getNodeColour (band);

    // Dark body, a 3-unit bar of the band colour along the top, and an outline in the band colour.
    g.setColour (juce::Colour (0xcc0a0d12));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (c.withAlpha (0.85f));
    g.fillRoundedRectangle (box.withHeight (3.0f), 2.0f);
    g.setColour (c.withAlpha (0.4f));
    g.drawRoundedRectangle (box, 5.0f, 1.0f);

    // The title row is inset by titleInset on both sides.
    const juce::Rectangle<float> titleRow (box.getX() + InfoBoxLayout::titleInset, box.getY() + 8.0f,
                                           box.getWidth() - 2.0f * InfoBoxLayout::titleInset, 13.0f);
    g.setColour (c);
    g.setFont (titleFont);
    g.drawText (title, titleRow, juce::Justification::centredLeft, true);

    // The tag shares the title row, right-aligned; the title width measured by layoutInfoBox
    // includes it so the two fit side by side.
    if (settings.dynamicEnabled)
    {
        g.setColour (juce::Colour (0xffff6b35));
        g.setFont (tagFont);
        g.drawText ("DYNAMIC", titleRow, juce::Justification::centredRight, true);
    }

    // The readout row is centred in the box at rowWidth.
    const juce::Rectangle<float> row (box.getCentreX() - layout.rowWidth / 2.0f, box.getY() + 26.0f, layout.rowWidth, 28.0f);
    const char* const captions[] { "FREQ", "GAIN", "Q" };
    auto offset = 0.0f;

    // offset sums the earlier cell widths: cells of 40, 44 and 30 start at 0, 40 and 84 from the
    // row's left edge.
    for (size_t i = 0; i < 3; ++i)
    {
        drawReadout (row, layout.cells[i], g, offset, captions[i], values[i]);
        offset += layout.cells[i];
    }
}

// Caption in the top 10 units and value in the next 18, both centred in the cell; together they
// fill the 28-unit row.
void EQGraphComponent::drawReadout (juce::Rectangle<float> row, float cellWidth, juce::Graphics& g, float xOffset,
                                    const juce::String& caption, const juce::String& value)
{
    const auto x = row.getX() + xOffset;
    g.setColour (juce::Colour (0xff9a8d72));
    g.setFont (boldFont (8.0f));
    g.drawText (caption, juce::Rectangle<float> (x, row.getY(), cellWidth, 10.0f), juce::Justification::centred, true);
    g.setColour (juce::Colours::white);
    g.setFont (boldFont (12.5f));
    g.drawText (value, juce::Rectangle<float> (x, row.getY() + 10.0f, cellWidth, 18.0f), juce::Justification::centred, true);
}

void EQGraphComponent::drawPhaseFixChip (juce::Graphics& g, juce::Rectangle<float> plot)
{
    // Shown only while the phase-fix parameter is on.
    if (! isOn (processor.phaseFixParam))
        return;

    const auto R = plot.getRight(), T = plot.getY();
    // Top right corner of the plot; the outer rectangle is the one getControlsOverPlot reserves.
    drawAmberChip (g, { R - 52.5f, T + 5.5f, 47.0f, 22.0f }, { R - 50.0f, T + 8.0f, 42.0f, 17.0f }, "PF");
}
