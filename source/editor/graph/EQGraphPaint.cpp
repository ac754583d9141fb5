#include "EQGraphComponent.h"

#include "BandColours.h"

void EQGraphComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0b0c0e));

    const auto plot = getPlotArea();
    g.setColour (juce::Colour (0xff121418));
    g.fillRoundedRectangle (plot, 5.0f);

    const auto geometry = getGeometry();
    const auto& design = bandView.getDesign();
    juce::Path curve;
    const int columns = (int) plot.getWidth();

    for (int j = 0; j <= columns; ++j)
    {
        const float x = plot.getX() + (float) j;
        const float y = geometry.magnitudeToY (design.getMagnitudeAt (geometry.xToFrequency (x)));
        if (j == 0)
            curve.startNewSubPath (x, y);
        else
            curve.lineTo (x, y);
    }

    g.setColour (juce::Colour (0xffffc857));
    g.strokePath (curve, juce::PathStrokeType (2.0f));

    for (int b = 0; b < numBands; ++b)
    {
        if (! bandView.isEnabled (b))
            continue;

        const auto centre = getNodePosition (b);
        g.setColour (getBandColour (b));
        g.fillEllipse (centre.x - 6.0f, centre.y - 6.0f, 12.0f, 12.0f);

        if (selectedFlags[b])
        {
            g.setColour (juce::Colours::white);
            g.drawEllipse (centre.x - 8.0f, centre.y - 8.0f, 16.0f, 16.0f, 1.5f);
        }
    }

    if (lassoActive)
    {
        const auto lasso = juce::Rectangle<float> (lassoStart, lassoEnd);
        g.setColour (juce::Colour (0xffffc857).withAlpha ((juce::uint8) 0x14));
        g.fillRect (lasso);
        g.setColour (juce::Colour (0xffffc857).withAlpha ((juce::uint8) 0x99));
        g.drawRect (lasso, 1.0f);
    }

    drawProblemZones (g, getZoneStripArea());
    drawKeyboardStrip (g, getKeyboardArea());
}
