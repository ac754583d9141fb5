#pragma once

#include <juce_core/juce_core.h>

// The one-line verdict on the output's stereo correlation and left/right balance.
struct PhaseStatus
{
    juce::String text;
    int severity = 0;   // 0 ok, 1 watch, 2 risk
};

PhaseStatus computePhaseStatus (float correlation, float leftLevelDb, float rightLevelDb);
