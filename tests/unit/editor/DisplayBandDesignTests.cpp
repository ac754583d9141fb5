#include "editor/graph/DisplayBandDesign.h"

#include <gtest/gtest.h>

#include <complex>

// The curve shown while no audio runs must be the one the engine will run: the
// display design of a band's settings matches the engine's design of the same
// settings once its glide has arrived.
TEST (DisplayBandDesign, MatchesTheEnginesDesignForEveryShape)
{
    struct Case { int type; float hz, gainDb, q; int slope; double rate; };
    const Case cases[] {
        { 0, 1000.0f, 6.0f, 0.707f, 12, 48000.0 },
        { 1, 120.0f, -4.5f, 1.2f, 12, 44100.0 },
        { 2, 8000.0f, 3.0f, 0.5f, 12, 96000.0 },
        { 3, 80.0f, 0.0f, 0.707f, 18, 48000.0 },
        { 3, 30.0f, 0.0f, 0.707f, 120, 48000.0 },
        { 4, 12000.0f, 0.0f, 0.707f, 48, 44100.0 },
        { 4, 5000.0f, 0.0f, 0.707f, 6, 48000.0 },
        { 5, 3000.0f, 0.0f, 8.0f, 12, 48000.0 },
        { 6, 500.0f, 0.0f, 2.0f, 12, 48000.0 },
        { 7, 1000.0f, -6.0f, 0.707f, 12, 48000.0 },
        { 0, 30000.0f, 6.0f, 1.0f, 12, 44100.0 },   // above the engine's corner limit
        { 0, 5.0f, 6.0f, 0.001f, 12, 44100.0 },     // below its lowest corner, tiny Q
    };

    for (const auto& c : cases)
    {
        BandState engineBand;
        engineBand.type = c.type;
        engineBand.frequency = c.hz;
        engineBand.gainDb = c.gainDb;
        engineBand.q = c.q;
        engineBand.slopeDbPerOct = c.slope;
        engineBand.prepare (c.rate, 2);
        const auto expected = engineBand.readDesign();

        BandDesign shown;
        shown.sampleRate = c.rate;
        shown.type = c.type;
        shown.frequency = c.hz;
        shown.gainDb = c.gainDb;
        shown.q = c.q;
        shown.slopeDbPerOct = c.slope;
        designDisplayBand (shown);

        ASSERT_EQ (shown.numSections, expected.numSections) << c.type << " " << c.slope;
        for (double f : { 20.0, 100.0, 1000.0, 5000.0, 19000.0 })
        {
            const auto a = shown.getComplexResponseAt (f);
            const auto b = expected.getComplexResponseAt (f);
            EXPECT_NEAR (std::abs (a - b), 0.0, 1e-9 * (1.0 + std::abs (b))) << c.type << " at " << f;
        }
    }
}

TEST (DisplayBandDesign, DynamicGainOnlyWhileDynamicIsOn)
{
    BandDesign band;
    band.sampleRate = 48000.0;
    band.frequency = 1000.0f;
    band.gainDb = 0.0f;
    band.dynamicGainDb = -6.0f;

    designDisplayBand (band);
    EXPECT_NEAR (band.getMagnitudeAt (1000.0), 1.0, 1e-9);

    band.dynamicEnabled = true;
    designDisplayBand (band);
    EXPECT_NEAR (band.getMagnitudeAt (1000.0), std::pow (10.0, -6.0 / 20.0), 1e-6);
}
