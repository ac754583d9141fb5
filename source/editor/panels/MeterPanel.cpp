/*
 * Draws the meter column and runs its controls. A timer reads the processor's published meter
 * values into the smoothed display, keeps the mode and polarity button rows in step with their
 * parameters, and repaints only the blocks whose keys changed. Painting splits the panel with
 * computeMeterSections into loudness, true-peak, correlation, equaliser-phase and phase-fix
 * blocks, each drawn from the display. The phase-fix toggle and amount slider go through
 * attachments. The two choice rows write their parameters directly inside an undo step, and
 * isSyncing keeps programmatic toggles from writing back.
 */
#include "MeterPanel.h"
#include "MeterBarSegments.h"
#include "MeterPanelLayout.h"
#include "MeterText.h"
#include "editor/UndoSteps.h"
#include "editor/look/EditorFonts.h"

namespace
{
    const juce::Colour mutedText (0xff9a8d72);
    const juce::Colour amber (0xffffc857);
    const juce::Colour orange (0xffff6b35);
    const juce::Colour amberOrange (0xffffc24b);
    const juce::Colour green (0xff7bd88f);
    const juce::Colour lightText (0xfff3ead8);
    const juce::Colour bronze (0x8a, 0x64, 0x2d);

    // Captions and small readouts: 11 stays at least 8 px high on screen at the
    // smallest editor size (scale 0.75).
    constexpr float captionFontHeight = 11.0f;

    // Bar ranges in dB. The same pairs go to keysOf, so the block keys count segments the way
    // drawMeterBar lights them.
    constexpr float loudnessMin = -24.0f, loudnessMax = 0.0f;
    constexpr float truePeakMin = -24.0f, truePeakMax = 3.0f;

    // Caption and tooltip of one button in the mode or polarity row.
    struct ButtonText
    {
        const char* text;
        const char* tooltip;
    };

    // Array position 0 to 2 is the pfMode choice index that the matching button writes.
    const ButtonText modeTexts[] = {
        { "SAFE", "Safe: phase correction fades out below 350 Hz so kick and bass never gain pre-ring." },
        { "BAL", "Balanced: full-band correction with a gentle kernel taper. The default." },
        { "STR", "Strong: tightest correction kernel for maximum phase accuracy." },
    };

    // Array position is the polFlip choice index. Index 0 is lit amber when chosen, the inversions
    // orange.
    const ButtonText polarityTexts[] = {
        { "OFF", "No polarity change." },
        { "INV L", "Invert the LEFT channel's polarity (click-free). Use when the correlation meter sits hard negative." },
        { "INV R", "Invert the RIGHT channel's polarity (click-free). Use when the correlation meter sits hard negative." },
    };

    // Cuts a row of at most `height` from the top of `area`.
    juce::Rectangle<float> takeTop (juce::Rectangle<float>& area, float height)
    {
        // The clamp keeps a row taller than what is left from overrunning the area, and a negative
        // height from growing it.
        return area.removeFromTop (juce::jlimit (0.0f, area.getHeight(), height));
    }

    juce::Rectangle<float> nonNegative (float x, float y, float w, float h)
    {
        // Clamps the negative sizes that the margin subtractions give when the panel is smaller
        // than its margins.
        return { x, y, juce::jmax (w, 0.0f), juce::jmax (h, 0.0f) };
    }

    void drawCentred (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour,
                      float height, int style, juce::Justification justification = juce::Justification::centred)
    {
        g.setColour (colour);
        g.setFont (makeFont (height, style));
        // Text too long for its area is cut short with an ellipsis rather than overflowing.
        g.drawText (text, area, justification, true);
    }
}

MeterPanel::MeterPanel (BrelkEQAudioProcessor& p) : processor (p)
{
    // Toggling on click gives the button attachment a state to carry to the phaseFix parameter.
    phaseFixButton.setClickingTogglesState (true);
    phaseFixButton.setTooltip ("One-click correction of the EQ's own filter phase distortion. The corrected and dry "
                               "paths stay time-aligned, so the amount is a clean A/B.");
    addAndMakeVisible (phaseFixButton);

    amountSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // Not read-only, so the readout can be typed into; valueFromTextFunction below parses what is
    // typed.
    amountSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 54, 14);
    // A plain readout like the band panel's value texts, not a framed field.
    amountSlider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    amountSlider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    amountSlider.setTooltip ("Correction depth in steps of 25%. 100% fully linearises the EQ's own phase rotation.");
    addAndMakeVisible (amountSlider);

    // Each attachment is made only when the processor has the parameter. Without one, the control
    // still shows but drives nothing.
    if (processor.apvts.getParameter ("phaseFix") != nullptr)
        phaseFixAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            processor.apvts, "phaseFix", phaseFixButton);
    if (processor.apvts.getParameter ("phaseFixAmt") != nullptr)
        amountAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            processor.apvts, "phaseFixAmt", amountSlider);

    // After the attachment, which installs the parameter's own texts.
    amountSlider.textFromValueFunction = [] (double value) { return MeterText::percentFromAmount (value); };
    amountSlider.valueFromTextFunction = [] (const juce::String& text) { return MeterText::amountFromPercent (text); };
    // Redraws the readout with the replaced formatter, since the attachment has already set the
    // value.
    amountSlider.updateText();

    // One index i serves both text tables and both button arrays, all of size 3.
    for (int i = 0; i < 3; ++i)
    {
        auto& mode = phaseFixModeButtons[(size_t) i];
        mode.setButtonText (modeTexts[i].text);
        mode.setTooltip (modeTexts[i].tooltip);
        // Ignored while isSyncing is set, so nothing is written back while syncButtonRows is
        // adjusting the rows.
        mode.onClick = [this, i] {
            if (! isSyncing)
                writeChoice ("pfMode", i, "Phase Fix Mode");
        };

        auto& polarity = polarityButtons[(size_t) i];
        polarity.setButtonText (polarityTexts[i].text);
        polarity.setTooltip (polarityTexts[i].tooltip);
        polarity.onClick = [this, i] {
            if (! isSyncing)
                writeChoice ("polFlip", i, "Polarity");
        };
    }

    for (auto& b : phaseFixModeButtons)
        addAndMakeVisible (b);
    for (auto& b : polarityButtons)
        addAndMakeVisible (b);

    // Opaque because paint first fills the whole panel with a gradient.
    setOpaque (true);
    // Lights the rows from the current parameter values before the first tick.
    syncButtonRows();
    tickPace.start();
}

MeterPanel::~MeterPanel()
{
    // Stops the timer before the members its callback reads are destroyed.
    tickPace.stop();
}

//==============================================================================
void MeterPanel::timerCallback()
{
    // Each published meter value is loaded once per tick. display.tick smooths them, and painting
    // reads only the display.
    MeterReadings r;
    r.integratedLufs = processor.loudnessMeter.integratedLufs.load();
    r.shortTermLufs = processor.loudnessMeter.shortTermLufs.load();
    r.truePeakDb = processor.truePeakMeter.heldPeakDb.load();
    r.outputCorrelation = processor.postCorrelation.correlation.load();
    r.inputCorrelation = processor.preCorrelation.correlation.load();
    display.tick (r);

    syncButtonRows();
    // The result tells tickPace whether anything on screen moved this tick.
    tickPace.afterTick (repaintChangedBlocks());
}

bool MeterPanel::repaintChangedBlocks()
{
    // The raw parameter may be missing; then the phase-fix key counts as off.
    const auto* phaseFixValue = processor.apvts.getRawParameterValue ("phaseFix");
    const auto keys = MeterBlocks::keysOf (display, { loudnessMin, loudnessMax }, { truePeakMin, truePeakMax },
                                           processor.phaseWarning.load(), phaseFixValue != nullptr && phaseFixValue->load() > 0.5f);

    auto anyChanged = false;

    // Before the first pass (blocksShown false), every block is repainted. Afterwards only blocks
    // whose key differs from the one last shown are repainted.
    for (int b = 0; b < MeterBlocks::numBlocks; ++b)
        if (! blocksShown || keys[(size_t) b] != shownBlocks[(size_t) b])
        {
            // Repaints just that block's area, glows included, for the current size.
            repaint (MeterBlocks::areaOf ((MeterBlocks::Block) b, getWidth(), getHeight()));
            anyChanged = true;
        }

    shownBlocks = keys;
    blocksShown = true;
    return anyChanged;
}

int MeterPanel::readChoice (const juce::String& parameterID) const
{
    // Truncates the plain choice value to an int. A missing parameter gives -1, which matches no
    // button, so the whole row goes unlit.
    if (auto* value = processor.apvts.getRawParameterValue (parameterID))
        return (int) value->load();

    return -1;
}

void MeterPanel::writeChoice (const juce::String& parameterID, int index, const juce::String& actionName)
{
    auto* parameter = processor.apvts.getParameter (parameterID);
    if (parameter == nullptr)
        return;

    // A named undo step, then one gesture around a single value change, so each click is recorded
    // as one change.
    beginUndoStep (processor, actionName);
    parameter->beginChangeGesture();
    // Choice index to normalised value, clamped to 0..1.
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 ((float) index)));
    parameter->endChangeGesture();

    // Light the choice now rather than at the next tick.
    syncButtonRows();
}

void MeterPanel::syncButtonRows()
{
    // The ScopedValueSetter restores isSyncing on every exit from this method.
    const juce::ScopedValueSetter<bool> syncing (isSyncing, true);
    const int mode = readChoice ("pfMode");
    const int polarity = readChoice ("polFlip");

    for (int i = 0; i < 3; ++i)
    {
        auto& m = phaseFixModeButtons[(size_t) i];
        // The toggle state is set only when it differs, and without notification, so no listener
        // fires.
        if (m.getToggleState() != (i == mode))
            m.setToggleState (i == mode, juce::dontSendNotification);
        m.setColour (juce::TextButton::textColourOffId, i == mode ? amber : mutedText);

        auto& p = polarityButtons[(size_t) i];
        if (p.getToggleState() != (i == polarity))
            p.setToggleState (i == polarity, juce::dontSendNotification);
        // A chosen OFF shows amber and a chosen inversion orange; unchosen buttons stay muted.
        p.setColour (juce::TextButton::textColourOffId, i != polarity ? mutedText : (i == 0 ? amber : orange));
    }
}

//==============================================================================
void MeterPanel::mouseDown (const juce::MouseEvent& e)
{
    // Only clicks inside the layout's restart area restart the meters; other clicks do nothing
    // here.
    if (getRestartArea (getWidth(), getHeight()).contains (e.getPosition()))
        restartMeasurement();
}

void MeterPanel::restartMeasurement()
{
    // The meters only take a request here; the audio thread clears their state at the
    // start of its next block. Their published values drop at once.
    processor.loudnessMeter.reset();
    processor.truePeakMeter.reset();
    display.restartLoudness();
    // A full repaint shows the dropped values at once instead of waiting for the next tick's key
    // comparison.
    repaint();
}

juce::Rectangle<int> MeterPanel::getPhaseFixArea() const
{
    const auto l = computeMeterPanelLayout (getWidth(), getHeight());
    // Spans the panel width less 8 px on each side, on the layout's bottom row.
    return { 8, l.bottomTop, juce::jmax (getWidth() - 16, 0), l.bottomHeight };
}

void MeterPanel::resized()
{
    const auto l = computeMeterPanelLayout (getWidth(), getHeight());
    // Child bounds come from computeMeterPanelLayout, the same function getPhaseFixArea uses.
    phaseFixButton.setBounds (l.phaseFixButton);
    amountSlider.setBounds (l.amountSlider);

    for (size_t i = 0; i < 3; ++i)
    {
        phaseFixModeButtons[i].setBounds (l.modeButtons[i]);
        polarityButtons[i].setBounds (l.polarityButtons[i]);
    }
}

//==============================================================================
void MeterPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Block tops and heights come from computeMeterSections, which MeterBlocks::areaOf also uses,
    // so the areas repainted per block match what is drawn here.
    const auto s = computeMeterSections (w, h);
    // Content width with 8 px kept off each side, never negative.
    const auto innerWidth = juce::jmax (w - 16.0f, 0.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff111316), 0.0f, 0.0f, juce::Colour (0xff101019), 0.0f, h, false));
    g.fillAll();
    g.setColour (juce::Colour (0x33ffffff));
    // One-pixel light line down the panel's left edge.
    g.fillRect (0.0f, 0.0f, 1.0f, h);

    // Loudness readout: the integrated value large, the short-term value below it. The bar follows
    // the integrated value and its hold.
    drawReadout (g, nonNegative (10.0f, 10.0f, innerWidth - 4.0f, s.loudnessHeight - 4.0f), "LUFS",
                 MeterText::oneDecimal (display.integratedLufs), "S " + MeterText::oneDecimal (display.shortTermLufs),
                 display.integratedLufs, loudnessMin, loudnessMax, display.integratedHold);

    paintTruePeakBlock (g, s.truePeakTop(), s.truePeakHeight, innerWidth);
    paintCorrelationBlock (g, s.correlationTop(), s.correlationHeight, innerWidth);
    paintEqPhaseBlock (g, s.eqPhaseTop(), s.eqPhaseHeight, innerWidth);
    // The phase-fix section ends 8 px above the bottom, the same span areaOf gives that block.
    paintPhaseFixSection (g, h - 8.0f - s.bottomHeight, s.bottomHeight, innerWidth);
}

void MeterPanel::paintTruePeakBlock (juce::Graphics& g, float top, float height, float width) const
{
    // The over-light row is at most 10 px tall and never negative.
    const auto rowHeight = juce::jmin (juce::jmax (height - 4.0f, 0.0f), 10.0f);
    const auto rowTop = top + 2.0f;
    // An 8 px light whose centre falls on the panel's horizontal centre: 10 + (width - 12) / 2 + 4
    // = 8 + width / 2, which is w / 2.
    const juce::Rectangle<float> light (10.0f + (width - 12.0f) / 2.0f, rowTop + (rowHeight - 8.0f) / 2.0f, 8.0f, 8.0f);

    // Above 0 dB the light is filled, with a 14 px ring; otherwise it shows faintly. The same test
    // is part of the truePeak key.
    if (display.truePeakDb > 0.0f)
    {
        g.setColour (orange);
        g.fillEllipse (light);
        g.setColour (orange.withAlpha (0.4f));
        g.drawEllipse (light.withSizeKeepingCentre (14.0f, 14.0f), 2.0f);
    }
    else
    {
        g.setColour (orange.withAlpha (0.12f));
        g.fillEllipse (light);
    }

    // The readout takes what is left of the block below the light row, with no sub-text.
    drawReadout (g, nonNegative (10.0f, rowTop + rowHeight, width - 4.0f, juce::jmax (height - 4.0f, 0.0f) - rowHeight),
                 "TRUE PK", MeterText::oneDecimal (display.truePeakDb) + " dB", {}, display.truePeakDb, truePeakMin,
                 truePeakMax, display.truePeakHold);
}

void MeterPanel::paintCorrelationBlock (juce::Graphics& g, float top, float height, float width) const
{
    const auto contentWidth = juce::jmax (width - 4.0f, 0.0f);
    auto area = nonNegative (10.0f, top + 2.0f, contentWidth, height - 2.0f);

    drawCentred (g, "CORRELATION", takeTop (area, 15.0f), mutedText, captionFontHeight, juce::Font::bold);

    const auto track = takeTop (area, 16.0f);
    g.setColour (juce::Colour (0xff0a0a12));
    g.fillRoundedRectangle (track, 3.0f);

    // The bar grows from the track's centre: +1 reaches the right edge and -1 the left. For
    // example, 0.5 on a 100 px track ends 25 px right of centre.
    const auto halfWidth = contentWidth / 2.0f;
    const auto centreX = 10.0f + halfWidth;
    const auto end = centreX + halfWidth * display.correlation;
    // Negative correlation is orange, below 0.4 amber-orange, otherwise green.
    const auto barColour = display.correlation < 0.0f ? orange : (display.correlation < 0.4f ? amberOrange : green);
    g.setColour (barColour);
    // jmin and abs let a negative correlation draw leftward from the centre.
    g.fillRoundedRectangle (nonNegative (juce::jmin (centreX, end), track.getY() + 2.0f, std::abs (end - centreX),
                                         track.getHeight() - 4.0f),
                            2.0f);

    // The input correlation is a 2 px white marker on the same scale, 2 px taller than the track
    // at each end.
    const auto markerX = centreX + halfWidth * display.inputCorrelation;
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 140));
    g.fillRect (markerX - 1.0f, track.getY() - 2.0f, 2.0f, track.getHeight() + 4.0f);

    g.setColour (juce::Colour (0x55ffffff));
    // Thin centre line marking zero correlation, drawn over the bar.
    g.fillRect (centreX - 0.5f, track.getY(), 1.0f, track.getHeight());

    drawCentred (g, MeterText::twoDecimals (display.correlation), takeTop (area, 14.0f), lightText, captionFontHeight, juce::Font::plain);

    const auto row = takeTop (area, 22.0f);
    // The label is at most 34 px wide, and narrower in a thin panel.
    const juce::Rectangle<float> label (12.0f, row.getY(), juce::jmax (juce::jmin (width - 8.0f, 34.0f), 0.0f), row.getHeight());

    // The same warning value is part of the correlation key, so the label is repainted when it
    // flips.
    if (processor.phaseWarning.load())
    {
        g.setColour (orange.withAlpha (0.25f));
        g.fillRoundedRectangle (label.expanded (2.0f), 3.0f);
        drawCentred (g, "POL?", label, orange, captionFontHeight, juce::Font::bold, juce::Justification::centredLeft);
    }
    else
    {
        drawCentred (g, "POL?", label, mutedText.withAlpha (0.6f), captionFontHeight, juce::Font::bold, juce::Justification::centredLeft);
    }
}

void MeterPanel::paintEqPhaseBlock (juce::Graphics& g, float top, float height, float width) const
{
    const auto contentWidth = juce::jmax (width - 4.0f, 0.0f);
    auto area = nonNegative (10.0f, top + 2.0f, contentWidth, height - 2.0f);

    drawCentred (g, juce::String (juce::CharPointer_UTF8 ("EQ PHASE \xce\x94")), takeTop (area, 14.0f), mutedText,
                 captionFontHeight, juce::Font::bold);

    auto row = takeTop (area, 20.0f);
    // The indicator takes the left 42 % of the row; the delta text takes the rest.
    const auto indicatorArea = row.removeFromLeft (contentWidth * 0.42f);
    const auto dot = juce::Rectangle<float> (11.0f, 11.0f).withCentre (indicatorArea.getCentre());

    const bool dropped = display.phaseDropHold > 0;
    const auto delta = std::abs (display.eqPhaseDelta);
    // A held drop overrides the delta colour. Otherwise |delta| below 0.05 is green, below 0.2
    // amber-orange and larger orange; for example, -0.1 gives amber-orange.
    const auto colour = dropped ? orange : (delta < 0.05f ? green : (delta < 0.2f ? amberOrange : orange));

    g.setColour (colour.withAlpha (dropped ? 0.5f : 0.28f));
    // A held drop widens and strengthens the halo.
    g.fillEllipse (dot.expanded (dropped ? 5.0f : 3.0f));
    g.setColour (colour);
    g.fillEllipse (dot);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x59));
    // Small highlight near the dot's top left.
    g.fillEllipse (dot.getX() + 2.5f, dot.getY() + 2.0f, 3.5f, 2.5f);

    drawCentred (g, MeterText::signedTwoDecimals (display.eqPhaseDelta), row, lightText, 12.0f, juce::Font::bold,
                 juce::Justification::centredLeft);
}

void MeterPanel::paintPhaseFixSection (juce::Graphics& g, float top, float height, float width) const
{
    const auto* phaseFixValue = processor.apvts.getRawParameterValue ("phaseFix");
    // Same test as the phase-fix key: the raw value above 0.5, with a missing parameter counted as
    // off.
    const bool on = phaseFixValue != nullptr && phaseFixValue->load() > 0.5f;

    g.setColour (bronze.withAlpha (0.5f));
    // Separator line across the top of the section.
    g.fillRect (12.0f, top, juce::jmax (width + 4.0f - 12.0f, 0.0f), 1.0f);

    // The box, caption and status light positions come from the layout's shape function, given the
    // full panel width.
    const auto shape = computePhaseFixSectionShape ((float) getWidth(), top, height);
    const auto box = shape.box;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0c0c0b), 0.0f, box.getY(), juce::Colour (0xff060605), 0.0f,
                                             box.getBottom(), false));
    g.fillRoundedRectangle (box, 5.0f);

    if (on)
    {
        // Three glow rings: n = 3 sits 3 px out at alpha 0.15, n = 1 sits 1 px out at 0.05.
        for (int n = 3; n >= 1; --n)
        {
            g.setColour (amber.withAlpha (0.05f * (float) n));
            g.drawRoundedRectangle (box.expanded ((float) n), 5.0f + (float) n, 1.6f);
        }
    }

    g.setColour ((on ? amber : bronze).withAlpha ((juce::uint8) 0xb2));
    g.drawRoundedRectangle (box, 5.0f, 1.0f);

    drawCentred (g, "PHASE FIX", shape.caption, on ? amber : mutedText, captionFontHeight, juce::Font::bold);

    const auto status = shape.statusLight;
    if (on)
    {
        g.setColour (green.withAlpha (0.45f));
        g.fillEllipse (status.expanded (3.0f));
        g.setColour (green);
    }
    else
    {
        g.setColour (mutedText.withAlpha (0.2f));
        g.fillEllipse (status.expanded (1.5f));
        g.setColour (mutedText.withAlpha ((juce::uint8) 128));
    }
    // The status dot is filled in whichever colour the branch above set.
    g.fillEllipse (status);
}

//==============================================================================
void MeterPanel::drawReadout (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& caption,
                              const juce::String& valueText, const juce::String& subText, float value, float rangeMin,
                              float rangeMax, float hold) const
{
    auto rest = area;
    // The caption takes the top 15 px and the sub-text, if any, the bottom 14 px. The value takes
    // the next 24 px up, and the bar spans what remains.
    const auto captionRow = takeTop (rest, 15.0f);
    drawCentred (g, caption, captionRow, mutedText, captionFontHeight, juce::Font::bold);

    // An empty sub-text, as for true peak, leaves its row to the bar.
    if (subText.isNotEmpty())
        drawCentred (g, subText, rest.removeFromBottom (juce::jmin (rest.getHeight(), 14.0f)), mutedText, captionFontHeight,
                     juce::Font::plain);

    drawCentred (g, valueText, rest.removeFromBottom (juce::jmin (rest.getHeight(), 24.0f)), amber, 19.0f, juce::Font::bold);

    // The bar is 40 % of the readout's width and centred, starting 3 px below the caption, 6 px
    // shorter than the space left.
    drawMeterBar (g, nonNegative (area.getX() + 0.3f * area.getWidth(), captionRow.getBottom() + 3.0f,
                                  0.4f * area.getWidth(), rest.getHeight() - 6.0f),
                  value, rangeMin, rangeMax, hold);
}

void MeterPanel::drawMeterBar (juce::Graphics& g, juce::Rectangle<float> area, float value, float rangeMin,
                               float rangeMax, float hold) const
{
    namespace bar = MeterBarSegments;

    g.setColour (juce::Colour (0xff05060a));
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xd9));
    g.drawRoundedRectangle (area.reduced (0.5f), 3.0f, 1.6f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
    g.drawRoundedRectangle (area.reduced (1.8f), 2.5f, 1.0f);

    // The same functions feed the block keys, so the block is repainted whenever either result
    // changes.
    const int lit = bar::litCount (value, rangeMin, rangeMax);
    const int holdSegment = bar::holdIndex (hold, rangeMin, rangeMax);

    for (int i = 0; i < bar::numSegments; ++i)
    {
        const auto segment = bar::segmentBounds (area, i);
        const auto colour = bar::segmentColour (i);

        // Lit wins over hold: a hold inside the lit part is drawn lit, as barOf's key assumes.
        if (i < lit)
        {
            g.setColour (colour.withAlpha ((juce::uint8) 0x38));
            g.fillRoundedRectangle (segment.expanded (1.4f, 0.6f), 1.4f);
            // A lit segment gets a faint wider glow, then a gradient from a lightened top to a
            // darkened bottom of its colour.
            g.setGradientFill (juce::ColourGradient (bar::lightened (colour, 0.6896551f), 0.0f, segment.getY(),
                                                     bar::darkened (colour, 0.9090909f), 0.0f, segment.getBottom(), false));
            g.fillRoundedRectangle (segment, 1.0f);
        }
        else if (i == holdSegment)
        {
            // The hold segment is its colour moved a third of the way to white.
            g.setColour (bar::lightened (colour, 2.0f / 3.0f));
            g.fillRoundedRectangle (segment, 1.0f);
        }
        else
        {
            // Unlit segments keep a trace of their colour at low alpha.
            g.setColour (colour.withAlpha ((juce::uint8) 0x0d));
            g.fillRoundedRectangle (segment, 1.0f);
        }
    }

    // The outer frame is drawn last, over the segments.
    g.setColour (bronze.withAlpha ((juce::uint8) 0x99));
    g.drawRoundedRectangle (area, 3.0f, 1.0f);
}
