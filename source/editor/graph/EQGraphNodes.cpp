/*
 * Draws each enabled band's node. The pulsing ring of a dynamic band is drawn live on every paint.
 * The rest of the node is kept as an image in that band's sprite, and keptLayer runs drawNode
 * again only when the key of colour, radius, emphasis, dynamic, trigger, solo and channel settings
 * changes. drawNode draws drawNodeHalo's glow and body first, then the dynamic badge, solo dot,
 * band number and channel letter in that order, each over the one before.
 */
#include "EQGraphComponent.h"

#include "GraphPaintHelpers.h"
#include "GraphTexts.h"
#include "editor/LayerKey.h"
#include "NodeStyle.h"

#include <cmath>

using namespace GraphPaint;

namespace
{
    // Shared by the dynamic ring, the dynamic badge and the solo dot.
    const juce::Colour orange (0xffff6b35);
}

void EQGraphComponent::drawBandNodes (juce::Graphics& g, juce::Rectangle<float>)
{
    const auto geometry = getGeometry();
    // The layer clock in milliseconds drives the ring's pulse.
    const auto t = (float) layers.clockMs();
    const auto grid = keptGrid (g);

    for (int i = 0; i < numBands; ++i)
    {
        const auto& band = bandView.band (i);

        if (! band.enabled)
            continue;

        const juce::Point<float> centre (geometry.frequencyToX (band.frequency), getNodeY (i));
        // A band counts as selected if it is the primary selection or is flagged; it is also
        // emphasised while being dragged.
        const auto sel = i == selectedBand || selectedFlags[i];
        const auto emphasised = sel || i == dragBand;
        const auto r = NodeStyle::nodeRadius (i == dragBand, sel, i == hoverBand);

        // A dynamic band's ring grows and brightens with the gain it is applying.
        if (band.dynamicEnabled)
        {
            const auto d = std::abs (band.dynamicGainDb);
            // m runs from 0 to 1 with a period of about 838 ms (2π / 0.0075). For 6 dB of dynamic
            // gain at m = 0.5, alpha is 0.54 + 0.18 + 0.09 = 0.81, inside the 0.18 to 0.85 clamp;
            // with r = 10 the ring radius is 4.2 + 10 + 4 + 0.75 ≈ 19 px.
            const auto m = std::sin (t * 0.0075f) * 0.5f + 0.5f;
            const auto a = juce::jlimit (0.18f, 0.85f, d * 0.09f + 0.18f + m * 0.18f);
            g.setColour (orange.withAlpha (a));
            g.drawEllipse (circle (centre.x, centre.y, d * 0.7f + r + 4.0f + m * 1.5f), 1.4f);
        }

        // The rest of the node changes only with its place and its settings: kept as an image.
        const auto key = LayerKey().add (getNodeColour (i)).add (r).add (emphasised).add (band.dynamicEnabled)
                                   .add (band.dynamicEnabled && isOn (processor.bandParams[i][bpExtsc]))
                                   .add (isOn (processor.bandParams[i][bpSolo])).add (band.channelRouting).get();
        // The glow's outer ring, the channel letter above and the badge below.
        const auto reach = std::max (r + 6.0f * (emphasised ? 4.2f : 3.0f) + 2.0f, 34.0f);
        // With r = 10, an emphasised node reaches 10 + 25.2 + 2 = 37.2 px, while a plain one gives
        // 30 and is raised to the 34 px floor; 6 × spacing matches the outermost glow ring in
        // drawNodeHalo.
        PlotCanvas::keptLayer (g, grid, layers.nodeSprites[(size_t) i], circle (centre.x, centre.y, reach), key,
                               [&] (juce::Graphics& target) { drawNode (target, i, centre, r, emphasised); });
    }
}

void EQGraphComponent::drawNode (juce::Graphics& g, int i, juce::Point<float> centre, float r, bool emphasised)
{
    const auto& band = bandView.band (i);
    const auto c = getNodeColour (i);
    const auto x = centre.x, y = centre.y;

    drawNodeHalo (g, centre, r, c, emphasised);

    if (band.dynamicEnabled)
    {
        const auto external = isOn (processor.bandParams[i][bpExtsc]);
        const auto bw = NodeStyle::dynamicBadgeWidth (external);
        // The badge is centred under the node, 1.05 r + 4 px below its centre; its width depends
        // on the trigger text.
        const juce::Rectangle<float> badge (x - bw / 2.0f, y + 1.05f * r + 4.0f, bw, 11.0f);
        g.setColour (orange.withAlpha (0.85f));
        g.fillRoundedRectangle (badge, 3.0f);
        g.setColour (juce::Colour (0xd9000000));
        g.setFont (boldFont (7.5f));
        g.drawText (GraphTexts::dynamicBadge (external), badge, juce::Justification::centred, true);
    }

    if (isOn (processor.bandParams[i][bpSolo]))
    {
        // The solo dot sits up and to the right of the node.
        const juce::Rectangle<float> dot (x + 0.55f * r, y - 1.35f * r, 10.0f, 10.0f);
        g.setColour (orange);
        g.fillEllipse (dot);
        g.setColour (juce::Colour (0xd9000000));
        g.setFont (boldFont (7.5f));
        g.drawText ("S", dot, juce::Justification::centred, true);
    }

    const auto number = juce::String (i + 1);
    g.setFont (boldFont (0.95f * r));

    // The shadow is the same number drawn 0.8 px lower, only for colours NodeStyle marks.
    if (NodeStyle::numberHasShadow (c))
    {
        g.setColour (juce::Colour (0x8c000000));
        g.drawText (number, juce::Rectangle<float> (x - r, y - r + 0.8f, 2.0f * r, 2.0f * r), juce::Justification::centred, true);
    }

    g.setColour (NodeStyle::numberColour (c));
    g.drawText (number, circle (x, y, r), juce::Justification::centred, true);

    const auto letter = GraphTexts::channelLetter (band.channelRouting);

    // An empty letter draws neither the label above nor the chip at lower right.
    if (letter.isNotEmpty())
    {
        g.setFont (boldFont (10.0f));
        g.setColour (juce::Colour (0x8c000000));
        // Drawn first 1 px below the coloured copy, as its shadow.
        g.drawText (letter, juce::Rectangle<float> (x - 30.0f, y - r - 15.0f, 60.0f, 12.0f), juce::Justification::centred, true);
        g.setColour (emphasised ? c.brighter (0.5f) : c.withAlpha ((juce::uint8) 0xe6));
        g.drawText (letter, juce::Rectangle<float> (x - 30.0f, y - r - 16.0f, 60.0f, 12.0f), juce::Justification::centred, true);

        const juce::Rectangle<float> chip (x + 0.85f * r, y + 0.25f * r, 12.0f, 12.0f);
        const auto chipFill = c.darker (0.2f);
        g.setColour (chipFill.withAlpha ((juce::uint8) 0xeb));
        g.fillRoundedRectangle (chip, 2.0f);
        g.setColour (juce::Colour (0x4c000000));
        g.drawRoundedRectangle (chip, 2.0f, 0.6f);
        g.setColour (NodeStyle::numberColour (chipFill));
        g.setFont (boldFont (8.0f));
        g.drawText (letter, chip, juce::Justification::centred, true);
    }
}

void EQGraphComponent::drawNodeHalo (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, bool emphasised)
{
    const auto x = centre.x, y = centre.y, r = radius;
    const auto& c = colour;

    // Glow, the largest and faintest ring first.
    const auto spacing = emphasised ? 4.2f : 3.0f;
    const auto strength = emphasised ? 0.2f : 0.085f;

    // Six glow rings with alpha strength / k at radius r + k × spacing, largest first, so the
    // smaller, stronger rings paint over them. When emphasised, the outermost is r + 25.2 at alpha
    // 0.033 and the innermost r + 4.2 at 0.2.
    for (int k = 6; k >= 1; --k)
    {
        g.setColour (c.withAlpha (strength / (float) k));
        g.fillEllipse (circle (x, y, r + (float) k * spacing));
    }

    // Shadow rings are shifted 1 px down, under the body.
    for (int k = 3; k >= 1; --k)
    {
        g.setColour (juce::Colours::black.withAlpha (0.16f / (float) k));
        g.fillEllipse (circle (x, y + 1.0f, r + 0.6f * (float) k));
    }

    // A vertical gradient, brighter above and darker below, with the plain colour at 55 %.
    juce::ColourGradient body (c.brighter (0.32f), x, y - 0.9f * r, c.darker (0.35f), x, y + 0.9f * r, false);
    body.addColour (0.55, c);
    g.setGradientFill (body);
    g.fillEllipse (circle (x, y, r));

    // The sheen covers the top half and fades to transparent at the centre.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff8f1dc).withAlpha ((juce::uint8) (emphasised ? 0x8c : 0x4c)), x, y - 0.85f * r,
                                             juce::Colour (0x00ffffff), x, y, false));
    g.fillEllipse (x - r + 1.5f, y - r + 1.5f, 2.0f * r - 3.0f, r);

    // Emphasised nodes get three fading white rings and a bright rim; others get only a thin cream
    // outline.
    if (emphasised)
    {
        for (int k = 3; k >= 1; --k)
        {
            g.setColour (juce::Colours::white.withAlpha (0.18f / (float) k));
            g.drawEllipse (circle (x, y, r + 1.4f * (float) k), 1.6f);
        }

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xf2));
        g.drawEllipse (circle (x, y, r + 0.6f), 1.8f);
    }
    else
    {
        g.setColour (juce::Colour (0x8cf7f1de));
        g.drawEllipse (circle (x, y, r), 0.8f);
    }

    // Two small specular dots, one above the centre and one at it.
    g.setColour (juce::Colours::white.withAlpha (emphasised ? 0.95f : 0.75f));
    g.fillEllipse (x - 1.0f, y - 0.45f * r - 1.0f, 2.0f, 2.0f);
    g.setColour (juce::Colours::white.withAlpha (emphasised ? 0.85f : 0.55f));
    g.fillEllipse (x - 0.9f, y - 0.9f, 1.8f, 1.8f);
}
