#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Geometry of the meter column for a panel of w x h pixels: an 8 px frame, the
// phase-fix section (at most 124 px) at the bottom and above it the loudness,
// true-peak, correlation and EQ-phase blocks.
struct MeterPanelSections
{
    float bottomHeight = 0;     // B
    float upperHeight = 0;      // U
    float loudnessHeight = 0;
    float truePeakHeight = 0;
    float correlationHeight = 0;
    float eqPhaseHeight = 0;

    float loudnessTop() const noexcept { return 8.0f; }
    float truePeakTop() const noexcept { return loudnessTop() + loudnessHeight; }
    float correlationTop() const noexcept { return truePeakTop() + truePeakHeight; }
    float eqPhaseTop() const noexcept { return correlationTop() + correlationHeight; }
};

// Float version, for painting.
MeterPanelSections computeMeterSections (float w, float h) noexcept;

// Integer version, for placing the child components (values truncate).
struct MeterPanelLayout
{
    int bottomTop = 0;
    int bottomHeight = 0;
    int upperHeight = 0;
    int loudnessHeight = 0;
    int truePeakHeight = 0;
    int correlationHeight = 0;

    juce::Rectangle<int> phaseFixButton;
    juce::Rectangle<int> amountSlider;
    std::array<juce::Rectangle<int>, 3> modeButtons;
    std::array<juce::Rectangle<int>, 3> polarityButtons;
};

MeterPanelLayout computeMeterPanelLayout (int w, int h) noexcept;

// The phase-fix section's box, its caption row along the box's top inside it, and the
// status light at the right end of that row; from the section's top y and height
// (floats, for painting) in a panel of width w.
struct PhaseFixSectionShape
{
    juce::Rectangle<float> box, caption, statusLight;
};

PhaseFixSectionShape computePhaseFixSectionShape (float w, float top, float height) noexcept;

// The loudness and true-peak readouts, where a click restarts the measurement.
juce::Rectangle<int> getRestartArea (int w, int h) noexcept;
