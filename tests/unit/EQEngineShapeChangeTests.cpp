// A change of a band's shape or slope, made while pink noise plays, is heard as a smooth
// change: no window after it peaks more than 1 dB above the louder of the two steady
// states, the band held at its old settings and the band held at its new ones over
// the same noise. Every pair of Low Cut slopes, of High Cut slopes and of shapes, on
// every instruction-set path.

#include <gtest/gtest.h>

#include "BandChangeRender.h"
#include "CpuPathTestSupport.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <vector>

namespace
{
    constexpr int blockSize = 512;
    constexpr int changeBlock = 48;                   // about half a second of settling first
    constexpr int windowLength = 2400;                // 50 ms
    constexpr int windowsAfterChange = 6;             // 300 ms looked at after the change
    constexpr int changeAt = changeBlock * blockSize;
    constexpr int totalSamples = changeAt + windowLength * windowsAfterChange;

    const int slopes[] = { 6, 12, 18, 24, 48, 96, 120 };

    using Setting = BandSetting;

    // One band (at +6 dB, Q 1 where the shape has them) over stereo pink noise, the setting
    // switched from `before` to `after` at the start of block changeBlock.
    std::vector<float> render (const Setting& before, const Setting& after, juce::int64 seed)
    {
        return BandChangeRender { 48000.0, blockSize, totalSamples, seed }.run (before, { { changeAt, after } });
    }

    struct Sweep
    {
        juce::int64 seed;
        std::map<decltype (Setting().key()), std::vector<float>> steady;

        const std::vector<float>& steadyAt (const Setting& s)
        {
            auto& signal = steady[s.key()];
            if (signal.empty())
                signal = render (s, s, seed);
            return signal;
        }

        // The worst window after the change: how far (dB) its peak lies above the louder
        // of the steady states' peaks in the same window.
        double worstExcessDb (const Setting& before, const Setting& after)
        {
            const auto changed = render (before, after, seed);
            return BandChangeRender { 48000.0, blockSize, totalSamples, seed }
                .worstExcessDb (changed, { &steadyAt (before), &steadyAt (after) }, changeAt, windowLength, windowsAfterChange);
        }
    };

    struct Pair
    {
        Setting before, after;
        std::string name;
    };

    std::string slopeName (const char* shape, int from, int to, float frequency)
    {
        std::ostringstream s;
        s << shape << " at " << frequency << " Hz, " << from << " -> " << to << " dB/oct";
        return s.str();
    }

    std::vector<Pair> everyPair()
    {
        std::vector<Pair> pairs;

        for (auto [type, shape, frequency] : { std::make_tuple (lowCut, "Low Cut", 90.0f),
                                               std::make_tuple (lowCut, "Low Cut", 30.0f),
                                               std::make_tuple (highCut, "High Cut", 5000.0f) })
            for (int from : slopes)
                for (int to : slopes)
                    if (from != to)
                        pairs.push_back ({ { type, from, frequency }, { type, to, frequency },
                                           slopeName (shape, from, to, frequency) });

        for (int slope : { 18, 6 })
            for (int from = 0; from < 8; ++from)
                for (int to = 0; to < 8; ++to)
                    if (from != to)
                        pairs.push_back ({ { from, slope, 90.0f }, { to, slope, 90.0f },
                                           "shape " + std::to_string (from) + " -> " + std::to_string (to)
                                               + " at 90 Hz, " + std::to_string (slope) + " dB/oct" });

        return pairs;
    }
}

TEST (EQEngineShapeChange, NoChangeOfShapeOrSlopeRisesAboveTheLouderSteadyState)
{
    const auto pairs = everyPair();

    for (auto path : CpuPathTestSupport::availablePaths())
    {
        CpuPathTestSupport::ScopedCeiling ceiling (path);
        double worst = -1000.0;
        std::string worstName;

        for (juce::int64 seed : { 1, 2 })
        {
            Sweep sweep { seed, {} };

            for (const auto& pair : pairs)
            {
                const double excess = sweep.worstExcessDb (pair.before, pair.after);
                EXPECT_LE (excess, 1.0) << CpuPath::name (path) << ", noise " << seed << ": " << pair.name;

                if (excess > worst)
                {
                    worst = excess;
                    worstName = pair.name;
                }
            }
        }

        std::printf ("[ %s ] worst: %+.2f dB (%s)\n", CpuPath::name (path), worst, worstName.c_str());
    }
}

// The change is made, not merely softened: some time after it the band sounds as if it
// had always had its new setting.
TEST (EQEngineShapeChange, TheNewShapeIsHeardOnceTheChangeHasPassed)
{
    for (const auto& pair : { Pair { { lowCut, 18, 90.0f }, { lowCut, 12, 90.0f }, "" },
                              Pair { { bell, 12, 90.0f }, { highCut, 24, 90.0f }, "" },
                              Pair { { highCut, 120, 5000.0f }, { highCut, 6, 5000.0f }, "" } })
    {
        const auto changed = render (pair.before, pair.after, 3);
        const auto reached = render (pair.after, pair.after, 3);
        const BandChangeRender measure { 48000.0, blockSize, totalSamples, 3 };

        EXPECT_LT (measure.relativeDifference (changed, reached, totalSamples - windowLength, windowLength), 1.0e-3)
            << pair.before.type << "/" << pair.before.slope << " -> " << pair.after.type << "/" << pair.after.slope;
    }
}

// Changes 50 ms apart (automation, or a drag over the slope or shape) are followed: the
// setting that is newest when the first change has settled and faded in is heard then,
// as a single change would be; the series never holds the band at its first setting, and
// no window rises more than 1 dB above the louder of the series' steady states.
TEST (EQEngineShapeChange, ASeriesOfChangesIsHeardWithinOneSettleAndFadeOfTheFirst)
{
    constexpr int spacing = 2400;                                            // 50 ms
    constexpr int settleAndFade = (int) ((0.25 + 0.02) * 48000) + blockSize; // and the block that takes a change

    struct Series
    {
        const char* name;
        std::vector<Setting> settings;   // the first held before changeAt
        bool insideFirstSettle;          // every later change comes before the first one's fade
    };

    const auto lowCutAt = [] (float frequency, std::vector<int> slopesInTurn)
    {
        std::vector<Setting> s;
        for (int slope : slopesInTurn)
            s.push_back ({ lowCut, slope, frequency });
        return s;
    };

    const Series series[] = {
        { "Low Cut at 20 Hz, 24 to 48 dB/oct", lowCutAt (20.0f, { 24, 30, 36, 42, 48 }), true },
        { "Low Cut at 20 Hz, 24 to 72 dB/oct", lowCutAt (20.0f, { 24, 30, 36, 42, 48, 54, 60, 66, 72 }), false },
        { "Low Cut at 30 Hz through the slope choices", lowCutAt (30.0f, { 6, 12, 18, 24, 48 }), false },
        { "shapes at 90 Hz", { { bell, 18, 90.0f }, { lowShelf, 18, 90.0f }, { lowCut, 18, 90.0f },
                               { highShelf, 18, 90.0f }, { notch, 18, 90.0f } }, false },
    };

    for (auto path : CpuPathTestSupport::availablePaths())
    {
        CpuPathTestSupport::ScopedCeiling ceiling (path);

        for (const auto& s : series)
        {
            const int changes = (int) s.settings.size() - 1;
            const int lastChange = changeAt + (changes - 1) * spacing;
            const BandChangeRender measure { 48000.0, blockSize, lastChange + settleAndFade + 2 * windowLength, 4 };

            std::vector<BandChange> timed;
            for (int k = 1; k <= changes; ++k)
                timed.push_back ({ changeAt + (k - 1) * spacing, s.settings[(size_t) k] });

            const auto changed = measure.run (s.settings.front(), timed);
            std::vector<std::vector<float>> steady;
            for (const auto& setting : s.settings)
                steady.push_back (measure.run (setting));

            std::vector<const std::vector<float>*> references;
            for (const auto& signal : steady)
                references.push_back (&signal);

            const int windows = (measure.totalSamples - changeAt) / windowLength;
            const double excess = measure.worstExcessDb (changed, references, changeAt, windowLength, windows);
            EXPECT_LE (excess, 1.0) << CpuPath::name (path) << ": " << s.name;

            // Compared over a window after one settle and fade of the first change, and at the end.
            const auto differenceFrom = [&] (const std::vector<float>& reference, int from)
            {
                return measure.relativeDifference (changed, reference, from, windowLength);
            };

            const int firstDeadline = changeAt + settleAndFade;
            const double fromFirst = differenceFrom (steady.front(), firstDeadline);
            const double fromLast = differenceFrom (steady.back(), measure.totalSamples - windowLength);
            EXPECT_GT (fromFirst, 0.1) << CpuPath::name (path) << ": " << s.name << ": still the first setting";
            EXPECT_LT (fromLast, 0.01) << CpuPath::name (path) << ": " << s.name << ": not the last setting";

            // A series that ends inside the first change's settle is heard complete by then.
            if (s.insideFirstSettle)
            {
                EXPECT_LT (differenceFrom (steady.back(), firstDeadline), 0.03)
                    << CpuPath::name (path) << ": " << s.name << ": the newest setting is late";
            }

            std::printf ("[ %s ] %s: worst %+.2f dB, after one settle and fade %.3f from the first setting, %.3f from the last; at the end %.4f\n",
                         CpuPath::name (path), s.name, excess, fromFirst, differenceFrom (steady.back(), firstDeadline), fromLast);
        }
    }
}
