#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Rows of the master check overlay, cut from the top of its content area; a panel
// too small for them all gives its last rows zero height.
struct MasterCheckLayout
{
    juce::Rectangle<float> title;
    juce::Rectangle<float> integratedLabel, integratedValue;
    juce::Rectangle<float> truePeakLabel, truePeakValue;
    juce::Rectangle<float> headroom;
    std::array<juce::Rectangle<float>, 4> targetRows;
};

MasterCheckLayout computeMasterCheckLayout (float w, float h) noexcept;

// Parts of one target row, left to right: name, target, status text, status dot area.
struct TargetRowLayout
{
    juce::Rectangle<float> name, target, status, dotArea;
    juce::Rectangle<float> dot;    // 12 x 12, centred in dotArea
};

TargetRowLayout computeTargetRowLayout (juce::Rectangle<float> row) noexcept;
