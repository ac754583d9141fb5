/*
 * Checks problem-zone detection and the phase status readout. Detection runs on a 2048-bin dB
 * spectrum: evaluateZones gives each of six zones a state 0, 1 or 2, from how far its average
 * level rises over a reference. zoneStateFor applies each zone's threshold, and averageLevelDb
 * averages the bins of a Hz range. computePhaseStatus turns correlation and left/right levels into
 * a text and a severity.
 */
#include "editor/graph/PhaseStatus.h"
#include "editor/graph/ProblemZones.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // With a bin width of sampleRate / 4096, the 2048 bins cover 0 Hz up to Nyquist; at 48 kHz
    // each bin is 11.71875 Hz wide.
    constexpr int numBins = 2048;
    constexpr double sampleRate = 48000.0;

    // A flat spectrum at `level` with the range lowHz..highHz raised by `raise` dB.
    std::vector<float> spectrum (float level, float lowHz = 0.0f, float highHz = 0.0f, float raise = 0.0f)
    {
        std::vector<float> bins (numBins, level);
        const double binWidth = sampleRate / 4096.0;
        // The raise reaches one bin past each edge so that edge bins only partly inside the range
        // are raised too. For 200..400 Hz at 48 kHz, bins 17 through 35 are raised.
        for (int k = 0; k < numBins; ++k)
            if (k * binWidth >= lowHz - binWidth && k * binWidth <= highHz + binWidth)
                bins[(size_t) k] += raise;
        return bins;
    }

    // States come out in zone order, SUB first.
    std::vector<int> statesOf (const ProblemZoneTable& zones)
    {
        std::vector<int> states;
        for (const auto& z : zones)
            states.push_back (z.state);
        return states;
    }
}

TEST (ProblemZones, SilenceFlagsNothing)
{
    auto zones = makeProblemZones();
    // A stale state is planted so the test shows that evaluation resets it.
    zones[2].state = 2;
    const auto bins = spectrum (-120.0f);
    evaluateZones (zones, bins.data(), numBins, sampleRate);
    EXPECT_EQ (statesOf (zones), std::vector<int> (6, 0));
}

TEST (ProblemZones, ExcessOverTheReferenceByZoneThreshold)
{
    // Zone states at 4.5 and 8.5 dB above the reference: SUB, BOOM, MUD, BOX, HARSH, SIBIL.
    const int at4_5[] { 0, 0, 1, 1, 1, 1 };
    const int at8_5[] { 1, 1, 2, 2, 2, 2 };

    for (int zone = 0; zone < 6; ++zone)
    {
        // At a 4.5 dB excess SUB and BOOM stay at 0 while the other four reach 1; at 8.5 dB they
        // reach 1 and 2 respectively.
        EXPECT_EQ (zoneStateFor (-35.5f, -40.0f, zoneThresholdDb (zone)), at4_5[zone]) << zone;
        EXPECT_EQ (zoneStateFor (-31.5f, -40.0f, zoneThresholdDb (zone)), at8_5[zone]) << zone;
    }

    // Loud relative to the reference but under -90 dB: nothing to flag.
    EXPECT_EQ (zoneStateFor (-91.0f, -110.0f, 4.0f), 0);
}

TEST (ProblemZones, OneRaisedZoneOfAWholeSpectrum)
{
    auto zones = makeProblemZones();
    // A 12 dB rise over 200..400 Hz flags MUD alone, at state 2.
    const auto bins = spectrum (-40.0f, 200.0f, 400.0f, 12.0f);
    evaluateZones (zones, bins.data(), numBins, sampleRate);
    EXPECT_EQ (statesOf (zones), (std::vector<int> { 0, 0, 2, 0, 0, 0 }));
}

TEST (ProblemZones, SubUsesBinsOneAndTwoAt44100)
{
    std::vector<float> bins (numBins, -60.0f);
    // At 44100 Hz, 20..30 Hz covers bins 1 and 2, so the far-off bins 0 and 3 are not read. The
    // result -15 is the plain mean of -10 and -20, so levels are averaged in dB.
    bins[0] = 100.0f;   // never read: bin 0 is raised to 1
    bins[1] = -10.0f;
    bins[2] = -20.0f;
    bins[3] = 100.0f;
    EXPECT_FLOAT_EQ (averageLevelDb (bins.data(), numBins, 44100.0, 20.0f, 30.0f), -15.0f);
}

TEST (ProblemZones, NoSampleRateMeansNoData)
{
    const auto bins = spectrum (-10.0f);
    // A zero or negative sample rate yields the -120 dB floor.
    for (double rate : { 0.0, -44100.0 })
        EXPECT_EQ (averageLevelDb (bins.data(), numBins, rate, 20.0f, 30.0f), -120.0f) << rate;

    auto zones = makeProblemZones();
    // Without a rate, evaluation clears the planted state along with the rest.
    zones[0].state = 1;
    evaluateZones (zones, bins.data(), numBins, 0.0);
    EXPECT_EQ (statesOf (zones), std::vector<int> (6, 0));
}

TEST (ProblemZones, RangeAboveTheTopBinIsTheTopBin)
{
    std::vector<float> bins (numBins, -60.0f);
    bins[numBins - 1] = -6.0f;
    // At 8000 Hz, 5000..8000 Hz lies past bin 2047, so the range is clamped to the top bin alone.
    EXPECT_FLOAT_EQ (averageLevelDb (bins.data(), numBins, 8000.0, 5000.0f, 8000.0f), -6.0f);
}

TEST (PhaseStatus, CorrelationAndBalance)
{
    struct Case { float correlation, left, right; const char* text; int severity; };
    // Correlation below 0.3 is RISK (severity 2); 0.3 up to below 0.5 is WATCH (1). A level gap of
    // 2.5 dB turns the text into OFFSET, still so at 3.0 dB, and at 3.5 dB into IMBALANCE (2); a 2
    // dB gap shows nothing. When both apply, the balance text wins but severity is the worse of
    // the two, as in 0.2 with a 2.5 dB gap.
    const Case cases[] {
        { 1.0f, -120.0f, -120.0f, "PHASE OK", 0 },
        { 0.29f, -10.0f, -10.0f, "PHASE RISK 0.29", 2 },
        { 0.3f, -10.0f, -10.0f, "PHASE WATCH 0.30", 1 },
        { 0.5f, -10.0f, -10.0f, "PHASE OK", 0 },
        { 0.4f, -10.0f, -12.0f, "PHASE WATCH 0.40", 1 },
        { 0.4f, -10.0f, -12.5f, "L/R OFFSET 2.5dB", 1 },
        { 0.4f, -13.0f, -10.0f, "L/R OFFSET 3.0dB", 1 },
        { 0.4f, -10.0f, -13.5f, "L/R IMBALANCE 3.5dB", 2 },
        { 0.2f, -10.0f, -12.5f, "L/R OFFSET 2.5dB", 2 },
        { 0.9f, -10.0f, -12.5f, "L/R OFFSET 2.5dB", 1 },
    };

    for (const auto& c : cases)
    {
        const auto status = computePhaseStatus (c.correlation, c.left, c.right);
        EXPECT_EQ (status.text, c.text) << c.correlation << " " << c.left << " " << c.right;
        EXPECT_EQ (status.severity, c.severity) << c.text;
    }
}
