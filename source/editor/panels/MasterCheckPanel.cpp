/*
 * Draws the master check overlay. While the overlay is visible, a timer polls the processor's
 * loudness and true-peak meters and stores the readings clamped to a -60 floor. It repaints only
 * when a stored value changes. paint lays out rows with computeMasterCheckLayout and draws one row
 * per MasterCheck target, using its verdict for colour and status.
 */
#include "MasterCheckPanel.h"
#include "MasterCheckLayout.h"
#include "MasterCheckVerdicts.h"
#include "MeterText.h"
#include "editor/look/EditorFonts.h"

#include <cmath>

namespace
{
    const juce::Colour background (0xf014141f);
    const juce::Colour border (0xffffc857);
    const juce::Colour labelText (0xff9a8d72);
    const juce::Colour valueText (0xfff3ead8);
    // This is the lowest value stored and shown. Readings below it display as -60.0, as do the
    // members before any reading arrives.
    constexpr float floorDb = -60.0f;

    void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour,
                   float height, int style, juce::Justification justification)
    {
        if (area.isEmpty())
            return;   // a row squeezed to nothing shows nothing

        g.setColour (colour);
        g.setFont (makeFont (height, style));
        g.drawText (text, area, justification, true);
    }
}

MasterCheckPanel::MasterCheckPanel (BrelkEQAudioProcessor& p) : processor (p)
{
}

MasterCheckPanel::~MasterCheckPanel()
{
    stopTimer();
}

void MasterCheckPanel::visibilityChanged()
{
    if (! isVisible())
    {
        stopTimer();
        return;
    }

    // Reads the meters at once so the overlay does not show values left from when it was last
    // hidden, then polls every 100 ms.
    timerCallback();
    startTimer (100);
}

void MasterCheckPanel::timerCallback()
{
    const auto i = processor.loudnessMeter.integratedLufs.load();
    const auto p = processor.truePeakMeter.heldPeakDb.load();
    const auto shownLufs = integratedLufs, shownPeak = truePeakDb;

    // A non-finite reading leaves the last stored value in place rather than replacing it.
    if (std::isfinite (i))
        integratedLufs = juce::jmax (i, floorDb);
    if (std::isfinite (p))
        truePeakDb = juce::jmax (p, floorDb);

    if (integratedLufs != shownLufs || truePeakDb != shownPeak)
        repaint();
}

void MasterCheckPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (background);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 7.0f);
    g.setColour (border);
    // Stroked half a pixel in so the 1.4-px line stays within the bounds. jmax keeps a zero-size
    // panel from producing a negative rectangle.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 7.0f, 1.4f);

    const auto l = computeMasterCheckLayout (w, h);
    const auto left = juce::Justification::centredLeft;
    const auto bold = juce::Font::bold;

    drawText (g, "BRELK MASTER CHECK", l.title, border, 14.0f, bold, left);
    drawText (g, "INTEGRATED", l.integratedLabel, labelText, 10.0f, bold, left);
    drawText (g, "TRUE PEAK", l.truePeakLabel, labelText, 10.0f, bold, left);
    drawText (g, MeterText::oneDecimal (integratedLufs) + " LUFS", l.integratedValue, valueText, 18.0f, bold, left);
    drawText (g, MeterText::oneDecimal (truePeakDb) + " dBTP", l.truePeakValue, MasterCheck::truePeakColour (truePeakDb),
              18.0f, bold, left);
    drawText (g, MasterCheck::headroomText (truePeakDb), l.headroom, labelText, 10.0f, juce::Font::plain, left);

    // Hairlines between the target rows, so the table reads across its width.
    g.setColour (juce::Colour (0x558a642d));
    // Starts at 1, so a hairline runs along the top edge of each row after the first. Rows
    // squeezed to nothing get no hairline.
    for (size_t i = 1; i < l.targetRows.size(); ++i)
        if (! l.targetRows[i].isEmpty())
            g.fillRect (l.targetRows[i].withHeight (1.0f));

    // Row i is drawn in targetRows[i], which has 4 entries, so this loop needs
    // MasterCheck::targets to hold no more than that.
    for (size_t i = 0; i < MasterCheck::targets.size(); ++i)
        drawTargetRow (g, l.targetRows[i], MasterCheck::targets[i].name, MasterCheck::targets[i].lufs);
}

void MasterCheckPanel::drawTargetRow (juce::Graphics& g, juce::Rectangle<float> row, const juce::String& name,
                                      float targetLufs)
{
    // The verdict combines the stored loudness and peak with this row's target, and supplies both
    // the dot colour and the status text.
    const auto verdict = MasterCheck::judge (integratedLufs, truePeakDb, targetLufs);
    const auto r = computeTargetRowLayout (row);
    const auto left = juce::Justification::centredLeft;

    drawText (g, name, r.name, valueText, 11.0f, juce::Font::bold, left);
    drawText (g, MasterCheck::targetText (targetLufs), r.target, labelText, 11.0f, juce::Font::plain, left);

    {
        // A squeezed row must not spill its dot onto its neighbours.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (row.getSmallestIntegerContainer());
        // A halo of the verdict colour at alpha 76 of 255 is drawn 3 px wider around the solid
        // dot.
        g.setColour (verdict.colour.withAlpha ((juce::uint8) 76));
        g.fillEllipse (r.dot.expanded (3.0f));
        g.setColour (verdict.colour);
        g.fillEllipse (r.dot);
    }

    drawText (g, verdict.status, r.status, verdict.colour, 10.0f, juce::Font::bold, juce::Justification::centredRight);
}
