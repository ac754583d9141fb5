/*
 * Specifies MeterDisplay::tick, which moves each displayed value toward the latest MeterReadings.
 * Levels rise by a fixed fraction of the gap, fall at most 2/3 dB per tick, and rest at a -60
 * floor. Holds follow rises and sag 0.3 dB per tick. A sudden fall in output correlation lights a
 * drop indicator for 12 ticks. Non-finite readings count as the floor for levels and are skipped
 * for correlation, and restartLoudness resets levels and holds but leaves correlation alone.
 */
#include <gtest/gtest.h>

#include "editor/panels/MeterSmoothing.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // Default readings, which these tests treat as silence: every level falls toward the floor.
    MeterReadings silent()
    {
        return {};
    }

    // Readings that set only the two correlations; the levels stay at their defaults.
    MeterReadings steadyCorrelation (float output, float input)
    {
        MeterReadings r;
        r.outputCorrelation = output;
        r.inputCorrelation = input;
        return r;
    }
}

TEST (MeterSmoothing, SilentMetersFallTwoThirdsPerTickAndRestAtTheFloor)
{
    MeterDisplay d;
    d.integratedLufs = -50.0f;
    d.shortTermLufs = -40.0f;
    d.truePeakDb = -59.5f;

    std::vector<float> integrated;
    for (int tick = 0; tick < 40; ++tick)
    {
        const auto before = d;
        d.tick (silent());
        // Each fall is limited to 2/3 dB per tick and clamped at -60, so -59.5 reaches the floor
        // in a single tick.
        EXPECT_FLOAT_EQ (d.integratedLufs, std::max (before.integratedLufs - 2.0f / 3.0f, -60.0f));
        EXPECT_FLOAT_EQ (d.shortTermLufs, std::max (before.shortTermLufs - 2.0f / 3.0f, -60.0f));
        EXPECT_FLOAT_EQ (d.truePeakDb, std::max (before.truePeakDb - 2.0f / 3.0f, -60.0f));
        integrated.push_back (d.integratedLufs);
    }

    EXPECT_GT (integrated[13], -60.0f);   // 10 dB at 2/3 dB a tick: 15 ticks
    // Index 14 is the 15th tick: -50 − 15 × 2/3 = -60.
    EXPECT_FLOAT_EQ (integrated[14], -60.0f);
    EXPECT_FLOAT_EQ (d.shortTermLufs, -60.0f);
    EXPECT_FLOAT_EQ (d.truePeakDb, -60.0f);
}

TEST (MeterSmoothing, LevelsApproachTheirReadingsAtTheirOwnRates)
{
    MeterDisplay d;
    MeterReadings r;
    r.integratedLufs = 0.0f;
    r.shortTermLufs = 0.0f;
    r.truePeakDb = 0.0f;

    // From the -60 defaults toward readings of 0, true peak covers half the gap each tick: -60 to
    // -30, then to -15.
    d.tick (r);
    EXPECT_FLOAT_EQ (d.truePeakDb, -30.0f);
    EXPECT_FLOAT_EQ (d.integratedLufs, -42.0f);   // k = 0.3
    EXPECT_FLOAT_EQ (d.shortTermLufs, -36.0f);    // k = 0.4

    d.tick (r);
    EXPECT_FLOAT_EQ (d.truePeakDb, -15.0f);
}

TEST (MeterSmoothing, HoldsFollowRisesAndFallPointThreePerTick)
{
    MeterDisplay d;
    MeterReadings loud;
    loud.integratedLufs = -10.0f;
    loud.truePeakDb = -10.0f;
    // Sixty ticks at -10 dB settle the levels and holds near -10.
    for (int i = 0; i < 60; ++i)
        d.tick (loud);

    // Once the display stops rising the hold sags 0.3 and is lifted again next tick.
    EXPECT_NEAR (d.truePeakHold, -10.15f, 0.151f);
    EXPECT_NEAR (d.integratedHold, -10.15f, 0.151f);

    float expectedHold = d.truePeakHold;
    for (int i = 0; i < 200; ++i)
    {
        d.tick (silent());
        // In silence the hold falls 0.3 per tick, slower than the level's 2/3, so it stays at or
        // above the level all the way down to -60.
        expectedHold = std::max (expectedHold - 0.3f, -60.0f);
        EXPECT_NEAR (d.truePeakHold, expectedHold, 1.0e-3f) << "tick " << i;
        EXPECT_GE (d.truePeakHold, d.truePeakDb);
    }
    EXPECT_FLOAT_EQ (d.truePeakHold, -60.0f);
    EXPECT_FLOAT_EQ (d.integratedHold, -60.0f);
}

TEST (MeterSmoothing, NonFiniteLevelsCountAsTheFloor)
{
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity() })
    {
        MeterDisplay d;
        d.integratedLufs = d.integratedHold = -30.0f;
        MeterReadings r;
        // NaN, +infinity and -infinity are each treated as the floor.
        r.integratedLufs = r.shortTermLufs = r.truePeakDb = bad;
        d.tick (r);

        // The integrated level falls its usual 2/3 dB toward the floor instead of jumping there.
        // True peak starts at the default -60 and stays there.
        EXPECT_FLOAT_EQ (d.integratedLufs, -30.0f - 2.0f / 3.0f) << bad;
        EXPECT_FLOAT_EQ (d.truePeakDb, -60.0f) << bad;
        EXPECT_TRUE (std::isfinite (d.integratedHold));
    }
}

TEST (MeterSmoothing, CorrelationDropLightsTheIndicatorForTwelveTicks)
{
    MeterDisplay d;
    for (int i = 0; i < 50; ++i)
        d.tick (steadyCorrelation (0.9f, 0.9f));
    ASSERT_EQ (d.phaseDropHold, 0);

    std::vector<bool> lit;
    for (int i = 0; i < 20; ++i)
    {
        // Output correlation falls 0.2 in one step while input stays at 0.9. phaseDropHold must be
        // positive for exactly the first 12 ticks after the fall.
        d.tick (steadyCorrelation (0.7f, 0.9f));
        lit.push_back (d.phaseDropHold > 0);
    }

    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (lit[(size_t) i], i < 12) << "tick " << i;

    // The smoothed values move only part of the way at each tick.
    EXPECT_NEAR (d.correlation, 0.7f, 1.0e-3f);
    EXPECT_NEAR (d.eqPhaseDelta, -0.2f, 1.0e-3f);
}

TEST (MeterSmoothing, SmallStepsAreNoDrop)
{
    MeterDisplay d;
    float reading = 0.9f;
    d.tick (steadyCorrelation (reading, 0.0f));
    for (int i = 0; i < 30; ++i)
    {
        reading -= 0.1f;   // steadily down, never more than 0.15 at once
        d.tick (steadyCorrelation (reading, 0.0f));
        // Repeated falls of 0.1 must never set the drop countdown.
        EXPECT_EQ (d.phaseDropHold, 0) << "tick " << i;
    }
}

TEST (MeterSmoothing, NonFiniteCorrelationLeavesCorrelationAndDropDetectionAlone)
{
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        MeterDisplay d;
        d.tick (steadyCorrelation (0.9f, 0.5f));
        // 0.9 to 0.6 is a drop and sets phaseDropHold to 12.
        d.tick (steadyCorrelation (0.6f, 0.5f));   // a drop
        ASSERT_EQ (d.phaseDropHold, 12);
        const auto before = d;

        // A non-finite output correlation freezes the smoothed correlation, the delta, the last
        // value and the drop countdown for that tick.
        d.tick (steadyCorrelation (bad, 0.5f));
        EXPECT_EQ (d.correlation, before.correlation);
        EXPECT_EQ (d.eqPhaseDelta, before.eqPhaseDelta);
        EXPECT_EQ (d.lastCorrelation, before.lastCorrelation);
        EXPECT_EQ (d.phaseDropHold, before.phaseDropHold);

        // A non-finite input correlation keeps the input and the delta finite, while the countdown
        // still steps from 12 to 11.
        d.tick (steadyCorrelation (0.6f, bad));
        EXPECT_TRUE (std::isfinite (d.inputCorrelation));
        EXPECT_TRUE (std::isfinite (d.eqPhaseDelta));
        EXPECT_EQ (d.phaseDropHold, 11);
    }
}

TEST (MeterSmoothing, RestartDropsLoudnessPeakAndHoldsToTheFloor)
{
    MeterDisplay d;
    MeterReadings r;
    r.integratedLufs = r.shortTermLufs = r.truePeakDb = -6.0f;
    r.outputCorrelation = 0.3f;
    for (int i = 0; i < 20; ++i)
        d.tick (r);

    // restartLoudness sets levels and holds straight to -60 rather than letting them fall.
    d.restartLoudness();
    EXPECT_EQ (d.integratedLufs, -60.0f);
    EXPECT_EQ (d.shortTermLufs, -60.0f);
    EXPECT_EQ (d.truePeakDb, -60.0f);
    EXPECT_EQ (d.integratedHold, -60.0f);
    EXPECT_EQ (d.truePeakHold, -60.0f);
    EXPECT_NEAR (d.correlation, 0.3f, 1.0e-3f);   // correlation is not part of the measurement
}
