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
};

BandPanelLayout computeBandPanelLayout (int width, int height);

// Painting geometry that follows the same design.
inline constexpr int bandPanelDividerY = 138;   // top of the dynamics section

// The dynamics section box is drawn only when the panel is tall enough to hold it.
bool bandPanelHasDynamicsBox (float height);

// x of the vertical separator `index` (0..3) between the upper row's groups.
float bandPanelSeparatorX (float width, int index);
