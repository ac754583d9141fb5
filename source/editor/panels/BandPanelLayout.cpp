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

    // Clear of the window's frame at the smallest editor size.
    l.bandLabel = { 16, 2, 240, 14 };

    // Working area: 12 px in at the sides, captions from y0 = 16 on.
    const int aw = std::max (0, width - 24);
    const int y0 = std::min (16, std::max (0, height));

    const int cw = juce::jlimit (1100, 1620, aw - 24);
    const int e = cw - 1100;
    const int X = 12 + aw / 2 - cw / 2;
    const int p18 = truncatedShare (0.18f, e);
    const int p10 = truncatedShare (0.1f, e);
    const int p22 = truncatedShare (0.22f, e);
    const int q = p22 / 8;

    // Rows from the bottom up: the lower row (caption, knob, value text) sits 2 inside its
    // box, which ends 16 above the panel's bottom so it stays clear of the window's frame;
    // the upper row takes what is left above, 4 clear of that box.
    const int boxBottom = std::max (y0, height - 16);
    const int rH = std::min (62, boxBottom - y0);
    const int y1 = std::max (y0, boxBottom - 2 - rH);
    const int boxTop = std::max (y0, y1 - 2);
    const int tH = std::max (0, boxTop - 4 - y0);
    l.dynamicsBox = { 12, boxTop, std::max (0, width - 24), boxBottom - boxTop };

    // A knob's value text hangs 12 below the knob (see bandPanelValueTextArea).
    const int upperKnobH = std::max (0, tH - 14 - 12);
    const int lowerKnobH = std::max (0, rH - 13 - 12);

    // Upper row: captions 14 high at y0; knobs from y0 + 14, the other controls in two
    // rows of 32 at y0 + 16 and y0 + 56.
    const int freqW = 150 + p18;
    l.frequencyCaption = { X, y0, freqW, 14 };
    l.frequencyKnob = { X, y0 + 14, freqW, upperKnobH };

    const int smallW = 105 + p10;
    const int smallH = std::min (112, upperKnobH);
    const int xG = X + freqW + 20;
    l.gainCaption = { xG, y0, smallW, 14 };
    l.gainKnob = { xG, y0 + 14, smallW, smallH };

    const int xQ = xG + smallW + 16;
    l.qCaption = { xQ, y0, smallW, 14 };
    l.qKnob = { xQ, y0 + 14, smallW, smallH };

    const int xT = xQ + smallW + 26;
    const int typeW = 264 + 4 * q;
    l.typeCaption = { xT, y0, typeW, 14 };
    for (int i = 0; i < 8; ++i)
        l.typeButtons[i] = { xT + (i % 4) * (68 + q), y0 + 16 + 40 * (i / 4), 60 + q, 32 };

    const int xS = xT + typeW + 22;
    const int slopeW = 140 + p18;
    l.slopeCaption = { xS, y0, slopeW, 14 };
    l.slopeBox = { xS, y0 + 16, slopeW, 28 };
    l.modeCaption = { xS, y0 + 46, slopeW, 14 };
    l.channelBox = { xS, y0 + 60, slopeW, 28 };

    const int xB = xS + slopeW + 16;
    const int buttonW = 140 + p22;
    l.soloButton = { xB, y0 + 16, buttonW, 32 };
    l.bandOffButton = { xB, y0 + 56, buttonW, 32 };

    l.separatorX[0] = X + freqW + 10;
    l.separatorX[1] = xQ + smallW + 13;
    l.separatorX[2] = xT + typeW + 11;
    l.separatorX[3] = xS + slopeW + 8;
    l.separatorTop = y0 + 14;
    l.separatorBottom = y0 + tH;

    // Lower row: one strip centred on the content, controls 12 px apart.
    const int k = 74 + e / 14;
    const int a = 96 + e / 10;
    const int f = 92 + e / 12;
    const int total = 958 + e / 8 + 4 * (e / 14) + 3 * (e / 10) + 2 * (e / 12);
    int x = X + cw / 2 - total / 2;

    // Hands out the next slot of width w.
    const auto take = [&x] (int w) { const int at = x; x += w + 12; return at; };
    // A caption reaches halfway into the gaps beside it, so the longest ("THRESHOLD")
    // fits on one line at every size.
    const auto knobPair = [&] (Rect& caption, Rect& knob, int w)
    {
        const int at = take (w);
        caption = { at - 6, y1, w + 12, 14 };
        knob = { at, y1 + 13, w, lowerKnobH };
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

juce::Rectangle<int> bandPanelValueTextArea (juce::Rectangle<int> knob)
{
    return { knob.getX(), knob.getBottom() - 2, knob.getWidth(), 14 };
}

bool bandPanelHasDynamicsBox (float height)
{
    return height > 168.0f;
}
