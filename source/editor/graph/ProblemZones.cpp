/*
 * Flags the frequency zones whose spectrum level stands out. Each zone's mean bin level in dB is
 * compared with the 60 Hz..16 kHz mean against a per-zone threshold, giving state 0, 1 or 2.
 */
#include "ProblemZones.h"

#include <algorithm>
#include <cmath>

ProblemZoneTable makeProblemZones()
{
    return { {
        { 20.0f,   30.0f,   25.0f,   "SUB",   0, -4.0f, 0.7f },
        { 80.0f,   120.0f,  100.0f,  "BOOM",  0, -4.0f, 1.5f },
        { 200.0f,  400.0f,  300.0f,  "MUD",   0, -3.0f, 1.4f },
        { 400.0f,  600.0f,  500.0f,  "BOX",   0, -3.0f, 1.6f },
        { 2000.0f, 4000.0f, 3000.0f, "HARSH", 0, -3.0f, 2.0f },
        { 5000.0f, 8000.0f, 6500.0f, "SIBIL", 0, -3.0f, 3.0f },
    } };
}

float zoneThresholdDb (int zoneIndex) noexcept
{
    // Indices 0 and 1 are SUB and BOOM in the table's order.
    return zoneIndex < 2 ? 5.0f : 4.0f;
}

float averageLevelDb (const float* binsDb, int numBins, double sampleRate, float lowHz, float highHz) noexcept
{
    constexpr float noData = -120.0f;

    // A rate of 0 (an analyser prepared without a device) means there is nothing to measure.
    if (binsDb == nullptr || numBins < 2 || ! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return noData;

    // The bins span 0 Hz up to half the rate, so at 48 kHz with 1024 bins each is 23.4375 Hz wide.
    const double binWidth = sampleRate / (2.0 * numBins);
    const auto toBin = [&] (float hz)
    {
        // Truncation picks the bin holding the edge frequency. Clamping to 1..numBins-1 skips bin
        // 0 and keeps the index inside the array. For example, 20 Hz at 23.4375 Hz per bin gives
        // trunc(0.85) = 0, which is clamped to 1.
        const double k = std::trunc ((double) hz / binWidth);
        return (int) std::clamp (k, 1.0, (double) (numBins - 1));
    };

    const int lo = toBin (lowHz);
    const int hi = toBin (highHz);
    // After clamping, this happens only when highHz lies below lowHz.
    if (hi < lo)
        return noData;

    double sum = 0.0;
    for (int k = lo; k <= hi; ++k)
        sum += binsDb[k];

    // The mean is taken of the dB values themselves, not of powers.
    return (float) (sum / (hi - lo + 1));
}

int zoneStateFor (float levelDb, float referenceDb, float thresholdDb) noexcept
{
    // A near-silent zone is never flagged, whatever the reference level.
    if (levelDb < -90.0f)
        return 0;

    const float excess = levelDb - referenceDb;
    // With a threshold of 4 dB and a reference of -40 dB, a level of -36 dB gives state 1 and -32
    // dB gives state 2.
    if (excess >= thresholdDb + 4.0f)
        return 2;

    return excess >= thresholdDb ? 1 : 0;
}

void evaluateZones (ProblemZoneTable& zones, const float* binsDb, int numBins, double sampleRate) noexcept
{
    // With no usable data every average is -120 dB, which is below -90 dB, so every zone ends in
    // state 0.
    const float reference = averageLevelDb (binsDb, numBins, sampleRate, 60.0f, 16000.0f);

    for (size_t i = 0; i < zones.size(); ++i)
    {
        auto& zone = zones[i];
        const float level = averageLevelDb (binsDb, numBins, sampleRate, zone.lowHz, zone.highHz);
        zone.state = zoneStateFor (level, reference, zoneThresholdDb ((int) i));
    }
}
