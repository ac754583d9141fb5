// A band redesigned block after block (a dynamic gain, a glide) reuses what depends
// only on its frequency; every redesign must still equal a design made from scratch,
// bit for bit, whatever moved in between.

#include <gtest/gtest.h>

#include "eq/BandState.h"
#include "eq/FilterDesign.h"

#include <cstring>

namespace
{
    enum { bell, lowShelf, highShelf, lowCut, highCut, notch, bandPass, tilt };

    // The sections a band holds against those designed from nothing for its current values.
    void expectFreshDesign (const BandState& band, const char* what)
    {
        BiquadSection fresh[BandState::maxSections];
        const int used = designBandSections (fresh, BandState::maxSections, band.type,
                                             clampedCornerFrequency (band.smoothedFrequency, band.sampleRate),
                                             band.smoothedGainDb + (band.dynamicEnabled ? band.dynamicGainDb : 0.0),
                                             band.smoothedQ, band.slopeDbPerOct, band.sampleRate);
        ASSERT_EQ (band.numSections, used) << what;

        for (int k = 0; k < BandState::maxSections; ++k)
        {
            const double held[] = { band.sections[k].b0, band.sections[k].b1, band.sections[k].b2,
                                    band.sections[k].a1, band.sections[k].a2 };
            const double wanted[] = { fresh[k].b0, fresh[k].b1, fresh[k].b2, fresh[k].a1, fresh[k].a2 };
            EXPECT_EQ (std::memcmp (held, wanted, sizeof (held)), 0) << what << ", section " << k;
        }
    }
}

TEST (BandRedesign, EveryRedesignEqualsADesignFromScratch)
{
    const struct { int type, slope; } shapes[] = { { bell, 12 }, { lowShelf, 12 }, { highShelf, 12 }, { notch, 12 },
                                                   { bandPass, 12 }, { tilt, 12 }, { lowCut, 18 }, { highCut, 48 } };

    for (const auto& shape : shapes)
    {
        BandState band;
        band.type = shape.type;
        band.slopeDbPerOct = shape.slope;
        band.frequency = 700.0f;
        band.gainDb = 4.0f;
        band.q = 1.3f;
        band.dynamicEnabled = true;
        band.prepare (48000.0, 2);

        // Gain alone moving (the frequency terms are reused), then the frequency, the Q,
        // the rate and the shape's slope, each followed by gain moves again.
        const auto step = [&] (const char* what)
        {
            band.design();
            expectFreshDesign (band, what);

            for (double g : { -3.5, 0.25, 11.0 })
            {
                band.dynamicGainDb = g;
                band.design();
                expectFreshDesign (band, what);
            }
        };

        step ("gain");
        band.smoothedFrequency = 2300.0f;
        step ("frequency");
        band.smoothedQ = 0.4f;
        step ("q");
        band.prepare (96000.0, 2);
        band.smoothedFrequency = 2300.0f;
        step ("rate");
        band.slopeDbPerOct = 24;
        step ("slope");
    }
}

TEST (BandRedesign, DetectorFollowsANewFrequencyOrRate)
{
    BandState band;
    band.frequency = 500.0f;
    band.dynamicEnabled = true;
    band.prepare (48000.0, 1);

    const auto expectBandPassAt = [&band] (const char* what)
    {
        band.designDetector();
        BiquadSection fresh;
        const auto corner = CornerTerms::at (clampedCornerFrequency (band.frequency, band.sampleRate), band.sampleRate);
        makeBandPass (fresh, corner, corner.sinOmega * 0.5);
        EXPECT_EQ (band.detector.b0, fresh.b0) << what;
        EXPECT_EQ (band.detector.a1, fresh.a1) << what;
        EXPECT_EQ (band.detector.a2, fresh.a2) << what;
    };

    expectBandPassAt ("first");
    expectBandPassAt ("again, unchanged");
    band.frequency = 3000.0f;
    expectBandPassAt ("new frequency");
    band.prepare (96000.0, 1);
    expectBandPassAt ("new rate");
}
