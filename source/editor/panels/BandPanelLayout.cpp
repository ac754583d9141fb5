#include "BandPanelLayout.h"

#include <algorithm>

namespace
{
    int truncatedShare (float factor, int amount)
    {
        return (int) (factor * (float) amount);
    }
}

BandPanelLayout computeBandPanelLayout (int width, int height)
{
    BandPanelLayout l;
    using Rect = BandPanelLayout::Rect;

    l.bandLabel = { 10, 2, 240, 14 };

    // Working area: 12 px in at the sides, 8 px at top and bottom, then an 8 px strip
    // under the band label.
    const int aw = std::max (0, width - 24);
    const int ah = std::max (0, height - 16);
    const int m = std::min (8, ah);
    const int y0 = 8 + m;
    const int h1 = ah - m;

    const int cw = juce::jlimit (1100, 1620, aw - 24);
    const int e = cw - 1100;
    const int X = 12 + aw / 2 - cw / 2;
    const int p18 = truncatedShare (0.18f, e);
    const int p10 = truncatedShare (0.1f, e);
    const int p22 = truncatedShare (0.22f, e);
    const int q = p22 / 8;

    const int r = std::max (60, std::min (70, h1 - 116));
    const int tH = std::min (h1, h1 - r - 8);
    const int g = std::min (8, h1 - tH);
    const int rH = h1 - tH - g;
    const int y1 = y0 + tH + g;

    // Upper row: captions 14 high at y0, controls from y0 + 16.
    const int freqW = 150 + p18;
    l.frequencyCaption = { X, y0, freqW, 14 };
    l.frequencyKnob = { X, y0 + 16, freqW, tH - 16 };

    const int smallW = 105 + p10;
    const int smallH = std::min (112, tH - 16);
    const int xG = X + freqW + 20;
    l.gainCaption = { xG, y0, smallW, 14 };
    l.gainKnob = { xG, y0 + 16, smallW, smallH };

    const int xQ = xG + smallW + 16;
    l.qCaption = { xQ, y0, smallW, 14 };
    l.qKnob = { xQ, y0 + 16, smallW, smallH };

    const int xT = xQ + smallW + 26;
    const int typeW = 264 + 4 * q;
    l.typeCaption = { xT, y0, typeW, 14 };
    for (int i = 0; i < 8; ++i)
        l.typeButtons[i] = { xT + (i % 4) * (68 + q), y0 + 16 + 40 * (i / 4), 60 + q, 32 };

    const int xS = xT + typeW + 22;
    const int slopeW = 140 + p18;
    l.slopeCaption = { xS, y0, slopeW, 14 };
    l.slopeBox = { xS, y0 + 16, slopeW, 28 };
    l.modeCaption = { xS, y0 + 50, slopeW, 14 };
    l.channelBox = { xS, y0 + 66, slopeW, 28 };

    const int xB = xS + slopeW + 16;
    const int buttonW = 140 + p22;
    l.soloButton = { xB, y0 + 16, buttonW, 30 };
    l.bandOffButton = { xB, y0 + 52, buttonW, 30 };

    // Lower row: one strip centred on the content, controls 12 px apart.
    const int k = 74 + e / 14;
    const int a = 96 + e / 10;
    const int f = 92 + e / 12;
    const int total = 958 + e / 8 + 4 * (e / 14) + 3 * (e / 10) + 2 * (e / 12);
    int x = X + cw / 2 - total / 2;

    // Hands out the next slot of width w.
    const auto take = [&x] (int w) { const int at = x; x += w + 12; return at; };
    const auto knobPair = [&] (Rect& caption, Rect& knob, int w)
    {
        const int at = take (w);
        caption = { at, y1, w, 12 };
        knob = { at, y1 + 12, w, rH - 12 };
    };

    const int dynW = 100 + e / 8;
    l.dynamicButton = { take (dynW), y1 + (rH - 28) / 2, dynW, 28 };
    knobPair (l.thresholdCaption, l.thresholdKnob, k);
    knobPair (l.ratioCaption, l.ratioKnob, k);
    knobPair (l.attackCaption, l.attackKnob, k);
    knobPair (l.releaseCaption, l.releaseKnob, k);
    knobPair (l.analyserCaption, l.analyserSpeedKnob, a);

    const int hh = (rH - 6) / 2;
    const int xF = take (f);
    l.freezeButton = { xF, y1 + 2, f, hh };
    l.tiltBox = { xF, y1 + 4 + hh, f, hh };

    knobPair (l.inputCaption, l.inputTrimKnob, a);
    knobPair (l.outputCaption, l.outputTrimKnob, a);

    const int matchW = 74 + e / 12;
    l.matchButton = { take (matchW), y1 + (rH - 28) / 2, matchW, 28 };

    return l;
}

bool bandPanelHasDynamicsBox (float height)
{
    return height - (float) bandPanelDividerY > 30.0f;
}

float bandPanelSeparatorX (float width, int index)
{
    static constexpr float offsets[] = { 141.0f, 322.0f, 597.0f, 756.0f };
    return (width - 1100.0f) * 0.5f + offsets[juce::jlimit (0, 3, index)];
}
