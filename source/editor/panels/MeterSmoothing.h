#pragma once

// One tick's raw meter readings: loudness in LUFS, held true peak in dBTP, output and
// input correlation. Any of them may be non-finite.
struct MeterReadings
{
    float integratedLufs = -120.0f;
    float shortTermLufs = -120.0f;
    float truePeakDb = -120.0f;
    float outputCorrelation = 1.0f;
    float inputCorrelation = 1.0f;
};

// The meter panel's displayed values, advanced once per timer tick (33 ms). Loudness
// and peak floor at -60; holds fall 0.3 per tick; a sudden drop of the output
// correlation is flagged for 12 ticks.
struct MeterDisplay
{
    static constexpr float floorDb = -60.0f;
    static constexpr float silentReading = -55.0f;   // at or below: fall at a fixed rate
    static constexpr float fallPerTick = 2.0f / 3.0f;
    static constexpr float holdFallPerTick = 0.3f;
    static constexpr float correlationSmoothing = 0.45f;
    static constexpr float correlationDropThreshold = 0.15f;
    static constexpr int phaseDropTicks = 12;

    float integratedLufs = floorDb;
    float shortTermLufs = floorDb;
    float truePeakDb = floorDb;
    float correlation = 1.0f;
    float inputCorrelation = 1.0f;
    float eqPhaseDelta = 0.0f;
    float integratedHold = floorDb;
    float truePeakHold = floorDb;
    float lastCorrelation = 1.0f;
    int phaseDropHold = 0;

    void tick (const MeterReadings& readings) noexcept;

    // A restarted measurement: loudness, peak and their holds back to the floor.
    void restartLoudness() noexcept;
};
