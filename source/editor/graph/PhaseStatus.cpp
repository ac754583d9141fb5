#include "PhaseStatus.h"

#include <cmath>

PhaseStatus computePhaseStatus (float correlation, float leftLevelDb, float rightLevelDb)
{
    PhaseStatus status;

    if (correlation < 0.3f)
        status = { "PHASE RISK " + juce::String (correlation, 2), 2 };
    else if (correlation < 0.5f)
        status = { "PHASE WATCH " + juce::String (correlation, 2), 1 };
    else
        status = { "PHASE OK", 0 };

    const float difference = std::abs (leftLevelDb - rightLevelDb);
    if (difference > 3.0f)
        status = { "L/R IMBALANCE " + juce::String (difference, 1) + "dB", 2 };
    else if (difference > 2.0f)
        status = { "L/R OFFSET " + juce::String (difference, 1) + "dB", std::max (status.severity, 1) };

    return status;
}
