/*
 * Advances the displayed meter values by one step per tick from raw readings. Loudness and peak
 * ease toward their reading, or fall at a fixed rate once the reading is near silence. Holds
 * follow rises and decay slowly. Correlations are smoothed, and a sudden drop in the output
 * correlation arms a countdown. Non-finite loudness readings count as the floor, while non-finite
 * correlations leave their values as they were.
 */
#include "MeterSmoothing.h"

#include <algorithm>
#include <cmath>

namespace
{
    float levelReading (float r) noexcept
    {
        // NaN and either infinity become the floor, so they take the silent fall path below.
        return std::isfinite (r) ? std::max (r, MeterDisplay::floorDb) : MeterDisplay::floorDb;
    }

    void approach (float& shown, float reading, float k) noexcept
    {
        // Example: with shown -40 and a reading of -58, shown drops to about -40.67 and stops at
        // -60.
        if (reading <= MeterDisplay::silentReading)
            shown = std::max (shown - MeterDisplay::fallPerTick, MeterDisplay::floorDb);
        else
            shown += (reading - shown) * k;
    }

    void updateHold (float& hold, float shown) noexcept
    {
        hold = shown > hold ? shown : std::max (hold - MeterDisplay::holdFallPerTick, MeterDisplay::floorDb);
    }
}

void MeterDisplay::tick (const MeterReadings& readings) noexcept
{
    approach (integratedLufs, levelReading (readings.integratedLufs), 0.3f);
    approach (shortTermLufs, levelReading (readings.shortTermLufs), 0.4f);
    approach (truePeakDb, levelReading (readings.truePeakDb), 0.5f);

    updateHold (integratedHold, integratedLufs);
    updateHold (truePeakHold, truePeakDb);

    const auto a = readings.outputCorrelation;
    const auto b = readings.inputCorrelation;
    const bool outputValid = std::isfinite (a);
    const bool inputValid = std::isfinite (b);

    if (outputValid)
        correlation += (a - correlation) * correlationSmoothing;
    if (inputValid)
        inputCorrelation += (b - inputCorrelation) * correlationSmoothing;
    if (outputValid && inputValid)
        eqPhaseDelta += ((a - b) - eqPhaseDelta) * correlationSmoothing;

    // A non-finite reading says nothing about a drop: leave the detector alone.
    if (outputValid)
    {
        // Example: last 0.9 and now 0.7 is a drop of 0.2, which exceeds 0.15, so the flag holds
        // for 12 ticks.
        if (lastCorrelation - a > correlationDropThreshold)
            phaseDropHold = phaseDropTicks;
        else if (phaseDropHold > 0)
            --phaseDropHold;

        // Updated only on finite readings, so a drop is measured against the last finite value.
        lastCorrelation = a;
    }
}

void MeterDisplay::restartLoudness() noexcept
{
    integratedLufs = shortTermLufs = truePeakDb = floorDb;
    integratedHold = truePeakHold = floorDb;
}
