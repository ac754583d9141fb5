/*
 * Checks the cache that samples every enabled band's magnitude at one frequency per plot column
 * and keeps their sum. The summed curve must match the design's own magnitude exactly, with bypass
 * and solo honoured. update must evaluate again only the bands whose response changed, or every
 * band after a geometry change. Repeated updates must not allocate, and a plot without width must
 * give empty paths.
 */
#include <gtest/gtest.h>

#include "editor/graph/ResponseCurveCache.h"
#include "AllocationCounter.h"

namespace
{
    // Three simple bands: +6 dB flat, -6 dB flat and a two-tap comb with a shape.
    EQEngineDesign makeDesign()
    {
        // Every band is disabled first, so only the three set below contribute.
        EQEngineDesign d;
        for (auto& band : d.bands)
            band.enabled = false;

        d.bands[0].enabled = true;
        d.bands[0].sections[0].b0 = 2.0;
        d.bands[4].enabled = true;
        d.bands[4].sections[0].b0 = 0.5;
        d.bands[9].enabled = true;
        d.bands[9].sections[0].b1 = 0.5;
        // The sample rate is set on band 9 alone, as it is the only band whose response varies
        // with frequency.
        d.bands[9].sampleRate = 48000.0;
        return d;
    }

    // An 800 by 400 graph is shared by the tests that do not change its size.
    const GraphGeometry geometry { 800.0f, 400.0f };
}

TEST (ResponseCurveCache, SummedCurveIsTheDesignsOwnResponseWithBypassAndSolo)
{
    struct Case { bool bypassed; int soloed; };
    const Case cases[] = { { false, -1 }, { true, -1 }, { false, 9 }, { true, 9 } };

    for (const auto& c : cases)
    {
        auto design = makeDesign();
        design.bypassed = c.bypassed;
        if (c.soloed >= 0)
            design.soloFlags[c.soloed] = true;

        ResponseCurveCache cache;
        cache.update (design, geometry);
        // One column per pixel of plot width plus one, so both plot edges are sampled.
        ASSERT_EQ (cache.getNumColumns(), (int) geometry.getPlotArea().getWidth() + 1);

        // Every seventh column is compared with exact equality, so the cache must compute the very
        // value the design does.
        for (int j = 0; j < cache.getNumColumns(); j += 7)
            EXPECT_EQ (cache.getSummedMagnitude (j), design.getMagnitudeAt (cache.getColumnFrequency (j))) << j;
    }
}

TEST (ResponseCurveCache, OnlyChangedBandsAreEvaluatedAgain)
{
    auto design = makeDesign();
    ResponseCurveCache cache;

    cache.update (design, geometry);
    // The first update evaluates all three enabled bands.
    EXPECT_EQ (cache.getBandsEvaluatedLastUpdate(), 3);

    design.bands[4].dynamicGainDb = -3.0f;   // a setting that leaves the response alone
    cache.update (design, geometry);
    EXPECT_EQ (cache.getBandsEvaluatedLastUpdate(), 0);

    // Only band 9's coefficients change, so only band 9 is evaluated again.
    design.bands[9].sections[0].b1 = 0.25;
    cache.update (design, geometry);
    EXPECT_EQ (cache.getBandsEvaluatedLastUpdate(), 1);

    cache.update (design, GraphGeometry (800.0f, 300.0f));   // new plot height moves every y
    EXPECT_EQ (cache.getBandsEvaluatedLastUpdate(), 3);

    // A band that becomes disabled has its line path emptied, while the bands still enabled keep
    // theirs.
    design.bands[4].enabled = false;
    cache.update (design, GraphGeometry (800.0f, 300.0f));
    EXPECT_TRUE (cache.getLinePath (4).isEmpty());
    EXPECT_FALSE (cache.getLinePath (9).isEmpty());
}

TEST (ResponseCurveCache, UpdatesAllocateNothingOnceThePlotWasSeen)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "allocations are not counted in this build";

    auto design = makeDesign();
    ResponseCurveCache cache;
    cache.update (design, geometry);

    for (int frame = 0; frame < 4; ++frame)
    {
        // Both coefficients change every frame, so each update really evaluates two bands inside
        // the counted scope.
        design.bands[9].sections[0].b1 = 0.1 * frame;
        design.bands[0].sections[0].b0 = 1.0 + 0.1 * frame;
        ScopedAllocationCount count;
        cache.update (design, geometry);
        EXPECT_EQ (count.count(), 0) << frame;
    }
}

TEST (ResponseCurveCache, NoCurveOnAPlotWithoutWidth)
{
    ResponseCurveCache cache;
    // A graph 40.5 wide leaves the plot area no width, so the summed path and band area paths stay
    // empty.
    cache.update (makeDesign(), GraphGeometry (40.5f, 300.0f));
    EXPECT_TRUE (cache.getSummedPath().isEmpty());
    EXPECT_TRUE (cache.getAreaPath (0).isEmpty());
}
