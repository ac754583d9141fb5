#include "MeterPanelLayout.h"

namespace
{
    constexpr int margin = 8;
    constexpr int maxBottomHeight = 124;
    // What the correlation block draws (caption, track, value, polarity row); more
    // would leave the EQ-phase readout too little room above the phase-fix section.
    constexpr int correlationBlockMax = 69;
    constexpr int eqPhaseBlockMax = 40;
    constexpr int phaseFixCaption = 15;   // caption row inside the section's box, from 2 below its top
    constexpr int polarityRowOffset = 45;
}

MeterPanelSections computeMeterSections (float w, float h) noexcept
{
    juce::ignoreUnused (w);
    MeterPanelSections s;
    const auto inner = juce::jmax (h - 2.0f * margin, 0.0f);
    s.bottomHeight = juce::jmin (inner, (float) maxBottomHeight);
    s.upperHeight = inner - s.bottomHeight;
    s.loudnessHeight = 0.4f * s.upperHeight;
    auto rest = s.upperHeight - s.loudnessHeight;
    s.truePeakHeight = 0.46f * rest;
    rest -= s.truePeakHeight;
    s.correlationHeight = juce::jmin (rest, (float) correlationBlockMax);
    rest -= s.correlationHeight;
    s.eqPhaseHeight = juce::jmin (rest, (float) eqPhaseBlockMax);
    return s;
}

MeterPanelLayout computeMeterPanelLayout (int w, int h) noexcept
{
    MeterPanelLayout l;
    const int inner = juce::jmax (h - 2 * margin, 0);
    l.bottomHeight = juce::jmin (inner, maxBottomHeight);
    l.bottomTop = h - margin - l.bottomHeight;
    l.upperHeight = inner - l.bottomHeight;
    l.loudnessHeight = (int) (0.4 * l.upperHeight);
    int rest = l.upperHeight - l.loudnessHeight;
    l.truePeakHeight = (int) (0.46 * rest);
    rest -= l.truePeakHeight;
    l.correlationHeight = juce::jmin (rest, correlationBlockMax);

    // Phase-fix section: inside its box (inset 4 from the section), the caption row, the
    // PHASE FIX button, the amount knob and the mode row, 6 in from the box's sides and 5
    // up from its bottom so that nothing touches its outline.
    const int boxBottom = l.bottomTop + l.bottomHeight - 4;
    const int innerWidth = juce::jmax (w - 36, 0);
    const int buttonTop = l.bottomTop + 4 + phaseFixCaption + 3;
    const int buttonHeight = juce::jlimit (0, 20, boxBottom - buttonTop);
    l.phaseFixButton = { 18, buttonTop, innerWidth, buttonHeight };

    const int belowTop = buttonTop + buttonHeight + 2;
    const int below = juce::jmax (boxBottom - 5 - belowTop, 0);
    const int modeHeight = juce::jmin (below, 20);
    const int modeWidth = juce::jmax ((innerWidth - 8) / 3, 0);
    for (int i = 0; i < 3; ++i)
        l.modeButtons[(size_t) i] = { 18 + i * (modeWidth + 4), belowTop + below - modeHeight, modeWidth, modeHeight };

    const int knobWidth = juce::jmax (juce::jmin (w - 24, 60), 0);
    l.amountSlider = { 12 + (juce::jmax (w - 24, 0) - knobWidth) / 2, belowTop, knobWidth,
                       juce::jmax (below - modeHeight - 2, 0) };

    // Polarity buttons sit in the correlation block, right of the "POL?" label.
    const int labelWidth = juce::jmax (juce::jmin (w - 20, 34), 0);
    const int polarityWidth = juce::jmax ((w - 20 - labelWidth - 8) / 3, 0);
    const int polarityTop = margin + l.loudnessHeight + l.truePeakHeight + polarityRowOffset;
    const int polarityHeight = juce::jlimit (0, 22, l.correlationHeight - polarityRowOffset);
    for (int i = 0; i < 3; ++i)
        l.polarityButtons[(size_t) i] = { labelWidth + 10 + i * (polarityWidth + 4), polarityTop, polarityWidth, polarityHeight };

    return l;
}

juce::Rectangle<int> getRestartArea (int w, int h) noexcept
{
    const int upper = computeMeterPanelLayout (w, h).upperHeight;
    const int right = w <= 2 * margin ? margin : w - margin;
    const int bottom = margin + juce::jmin (upper, (int) (0.72 * upper));
    return juce::Rectangle<int>::leftTopRightBottom (margin, margin, right, bottom);
}

PhaseFixSectionShape computePhaseFixSectionShape (float w, float top, float height) noexcept
{
    PhaseFixSectionShape s;
    s.box = { 12.0f, top + 4.0f, juce::jmax (w - 24.0f, 0.0f), juce::jmax (height - 8.0f, 0.0f) };
    s.caption = s.box.withTrimmedTop (2.0f).withHeight (juce::jmin ((float) phaseFixCaption, juce::jmax (s.box.getHeight() - 2.0f, 0.0f)));
    s.statusLight = juce::Rectangle<float> (7.0f, 7.0f).withCentre ({ s.box.getRight() - 11.0f, s.caption.getCentreY() });
    return s;
}
