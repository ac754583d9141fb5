#pragma once

#include <juce_graphics/juce_graphics.h>

// Where every control of the band panel sits for a given panel size. The content is
// laid out for widths of 1100 to 1620 px and centred; outside that range it stops
// shrinking or growing. Pure arithmetic on int, so it can be checked without a window.
struct BandPanelLayout
{
    using Rect = juce::Rectangle<int>;

    Rect bandLabel;
    Rect frequencyCaption, frequencyKnob;
    Rect gainCaption, gainKnob;
    Rect qCaption, qKnob;
    Rect typeCaption;
    Rect typeButtons[8];
    Rect slopeCaption, slopeBox;
    Rect modeCaption, channelBox;
    Rect soloButton, bandOffButton;

    Rect dynamicButton;
    Rect thresholdCaption, thresholdKnob;
    Rect ratioCaption, ratioKnob;
    Rect attackCaption, attackKnob;
    Rect releaseCaption, releaseKnob;
    Rect analyserCaption, analyserSpeedKnob;
    Rect freezeButton, tiltBox;
    Rect inputCaption, inputTrimKnob;
    Rect outputCaption, outputTrimKnob;
    Rect matchButton;

    // Painting geometry: the box around the lower row (the dynamics section), and the
    // vertical separators between the upper row's groups, centred in the gaps.
    Rect dynamicsBox;
    int separatorX[4] {};
    int separatorTop = 0, separatorBottom = 0;
};

BandPanelLayout computeBandPanelLayout (int width, int height);

// Where a knob's value text is drawn: a 14-high line under the knob, reaching 2 into the
// knob's bottom margin (the drawn knob keeps 4 clear of its bounds).
juce::Rectangle<int> bandPanelValueTextArea (juce::Rectangle<int> knob);

// The dynamics section box is drawn only when the panel is tall enough to hold it.
bool bandPanelHasDynamicsBox (float height);
