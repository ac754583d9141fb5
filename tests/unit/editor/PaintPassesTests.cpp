#include <gtest/gtest.h>

#include "editor/render/PaintPasses.h"

#include <cstdint>
#include <vector>

// A repaint's areas are rendered in passes that cover every one of them, joined only
// where what lies between them costs less than a pass: the passes never cost more
// than a pass per area, nor than one pass over all of them.
namespace
{
    using Areas = std::vector<juce::Rectangle<int>>;

    int64_t pixelsOf (const Areas& areas)
    {
        int64_t total = 0;
        for (const auto& a : areas)
            total += (int64_t) a.getWidth() * a.getHeight();
        return total;
    }

    int64_t costOf (const Areas& areas)
    {
        return pixelsOf (areas) + (int64_t) areas.size() * PaintPasses::passCostInPixels;
    }

    Areas boundsOf (const Areas& areas)
    {
        juce::Rectangle<int> all;
        for (const auto& a : areas)
            all = all.isEmpty() ? a : all.getUnion (a);
        return { all };
    }

    // Strips of 48 columns across, stepping down like a sloping trace's changed areas.
    Areas staircase (int strips, int step)
    {
        Areas areas;
        for (int i = 0; i < strips; ++i)
            areas.push_back ({ i * 48, i * step, 52, 40 });
        return areas;
    }
}

TEST (PaintPasses, CoverEveryAreaAtNoMoreThanAPassEachOrOneForAll)
{
    struct Case
    {
        const char* name;
        Areas areas;
        size_t expectedPasses;   // 0: as the costs decide
    };

    const Case cases[] = {
        { "nothing", {}, 0 },
        { "one area", { { 10, 10, 100, 50 } }, 1 },
        { "two large areas far apart", { { 0, 0, 300, 300 }, { 2000, 900, 300, 300 } }, 2 },
        { "two overlapping areas", { { 0, 0, 200, 100 }, { 150, 20, 200, 100 } }, 1 },
        { "small areas close together", { { 0, 0, 20, 20 }, { 30, 0, 20, 20 }, { 60, 5, 20, 20 } }, 1 },
        { "a trace's strips along a slope", staircase (25, 30), 0 },
        { "a trace's strips along a steep slope", staircase (25, 120), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto passes = PaintPasses::merge (c.areas);

        EXPECT_LE (passes.size(), (size_t) PaintPasses::maxPasses);

        if (c.expectedPasses > 0 || c.areas.empty())
        {
            EXPECT_EQ (passes.size(), c.expectedPasses);
        }

        for (const auto& area : c.areas)
        {
            auto covered = false;
            for (const auto& pass : passes)
                covered = covered || pass.contains (area);
            EXPECT_TRUE (covered) << area.toString();
        }

        if (! c.areas.empty())
        {
            EXPECT_LE (costOf (passes), costOf (c.areas));
            EXPECT_LE (costOf (passes), costOf (boundsOf (c.areas)));
        }
    }
}
