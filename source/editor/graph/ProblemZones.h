#pragma once

#include <array>

// A frequency range whose level standing out from the rest of the output spectrum
// is worth pointing at, with the corrective Bell its chip offers.
struct ProblemZone
{
    float lowHz = 0.0f;
    float highHz = 0.0f;
    float centreHz = 0.0f;
    const char* label = "";
    int state = 0;                 // 0 normal, 1 excess, 2 strong excess
    float suggestedGainDb = -3.0f;
    float q = 1.4f;
};

using ProblemZoneTable = std::array<ProblemZone, 6>;

// SUB, BOOM, MUD, BOX, HARSH, SIBIL, all in state 0.
ProblemZoneTable makeProblemZones();

// How far above the reference level a zone counts as excess: 5 dB for SUB and BOOM, 4 dB for the rest.
float zoneThresholdDb (int zoneIndex) noexcept;

// Mean of the spectrum bins (numBins levels in dB, bin k at k * sampleRate / (2 numBins) Hz)
// covering lowHz..highHz. -120 when the range maps to no bin or the sample rate is not positive.
float averageLevelDb (const float* binsDb, int numBins, double sampleRate, float lowHz, float highHz) noexcept;

// 0 when the zone is near silent (below -90 dB), 2 at threshold + 4 dB above the reference, 1 at the threshold.
int zoneStateFor (float levelDb, float referenceDb, float thresholdDb) noexcept;

// Sets every zone's state from one spectrum, against its 60 Hz..16 kHz mean.
void evaluateZones (ProblemZoneTable& zones, const float* binsDb, int numBins, double sampleRate) noexcept;
