#include "MeterPanelLayout.h"

namespace
{
    constexpr int margin = 8;
    constexpr int maxBottomHeight = 124;
    // What the correlation block draws (caption, track, value, polarity row); more
    // would leave the EQ-phase readout too little room above the phase-fix section.
    constexpr int correlationBlockMax = 69;
    constexpr int eqPhaseBlockMax = 40;
    constexpr int phaseFixCaption = 15;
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

    // Phase-fix section: caption, PHASE FIX button, amount knob, mode row; all inside
    // the section's box, which is inset 4 px.
    const int buttonTop = l.bottomTop + phaseFixCaption + 4;
    const int buttonHeight = juce::jlimit (0, 22, l.bottomHeight - 8 - phaseFixCaption);
    l.phaseFixButton = { 14, buttonTop, juce::jmax (w - 28, 0), buttonHeight };

    const int boxBottom = l.bottomTop + l.bottomHeight - 4;
    const int belowTop = buttonTop + buttonHeight + 2;
    const int below = juce::jmax (boxBottom - belowTop, 0);
    const int modeHeight = juce::jmin (below, 20);
    const int modeWidth = juce::jmax ((w - 32) / 3, 0);
    for (int i = 0; i < 3; ++i)
        l.modeButtons[(size_t) i] = { 12 + i * (modeWidth + 4), belowTop + below - modeHeight, modeWidth, modeHeight };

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
