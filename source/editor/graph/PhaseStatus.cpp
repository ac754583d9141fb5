/*
 * Builds the stereo status line in two steps. Correlation first sets the verdict, then a
 * left/right level difference over 2 dB replaces its text.
 */
#include "PhaseStatus.h"

#include "editor/DecimalText.h"

#include <cmath>

PhaseStatus computePhaseStatus (float correlation, float leftLevelDb, float rightLevelDb)
{
    PhaseStatus status;

    // A correlation of 0.25 gives "PHASE RISK 0.25" with severity 2, and 0.4 gives "PHASE WATCH
    // 0.40" with severity 1.
    if (correlation < 0.3f)
        status = { "PHASE RISK " + DecimalText::fixed (correlation, 2), 2 };
    else if (correlation < 0.5f)
        status = { "PHASE WATCH " + DecimalText::fixed (correlation, 2), 1 };
    else
        status = { "PHASE OK", 0 };

    const float difference = std::abs (leftLevelDb - rightLevelDb);
    // Over 3 dB the imbalance text and severity 2 replace the correlation verdict outright.
    // Between 2 and 3 dB the severity keeps any earlier 2, so a risky correlation stays at 2 while
    // showing the offset text.
    if (difference > 3.0f)
        status = { "L/R IMBALANCE " + DecimalText::fixed (difference, 1) + "dB", 2 };
    else if (difference > 2.0f)
        status = { "L/R OFFSET " + DecimalText::fixed (difference, 1) + "dB", std::max (status.severity, 1) };

    return status;
}
