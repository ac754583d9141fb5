// A change of a band's shape or slope, made while pink noise plays, is heard as a smooth
// change: no window after it peaks more than 1 dB above the louder of the two steady
// states, the band held at its old settings and the band held at its new ones over
// the same noise. Every pair of Low Cut slopes, of High Cut slopes and of shapes, on
// every instruction-set path.

#include <gtest/gtest.h>

#include "CpuPathTestSupport.h"
#include "PinkNoise.h"
#include "eq/EQEngine.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int changeBlock = 48;                   // about half a second of settling first
    constexpr int windowLength = 2400;                // 50 ms
    constexpr int windowsAfterChange = 6;             // 300 ms looked at after the change
    constexpr int changeAt = changeBlock * blockSize;
    constexpr int totalSamples = changeAt + windowLength * windowsAfterChange;

    enum { bell, lowShelf, highShelf, lowCut, highCut, notch, bandPass, tilt };
    const int slopes[] = { 6, 12, 18, 24, 48, 96, 120 };

    struct Setting
    {
        int type = bell;
        int slope = 12;
        float frequency = 90.0f;

        auto key() const { return std::make_tuple (type, slope, frequency); }
    };

    void apply (BandState& band, const Setting& s)
    {
        band.type = s.type;
        band.slopeDbPerOct = s.slope;
        band.frequency = s.frequency;
        band.needsRedesign = true;   // as the processor's parameter copy marks a change
    }

    // One band (at +6 dB, Q 1 where the shape has them) over stereo pink noise, the setting
    // switched from `before` to `after` at the start of block changeBlock. The two channels
    // one after the other.
    std::vector<float> render (const Setting& before, const Setting& after, juce::int64 seed)
    {
        auto engine = std::make_unique<EQEngine>();

        for (auto& band : engine->bands)
            band.enabled = false;

        auto& band = engine->bands[0];
        band.enabled = true;
        band.gainDb = 6.0f;
        band.q = 1.0f;
        apply (band, before);
        engine->prepare (sampleRate, blockSize, 2);

        PinkNoise left (seed), right (seed + 1000);
        std::vector<float> out ((size_t) (2 * totalSamples));
        juce::AudioBuffer<float> block (2, blockSize);

        for (int start = 0, index = 0; start < totalSamples; start += blockSize, ++index)
        {
            if (index == changeBlock)
                apply (band, after);

            const int n = std::min (blockSize, totalSamples - start);
            block.setSize (2, n, false, false, true);

            for (int i = 0; i < n; ++i)
            {
                block.setSample (0, i, left.next());
                block.setSample (1, i, right.next());
            }

            engine->process (block);

            for (int ch = 0; ch < 2; ++ch)
                std::copy (block.getReadPointer (ch), block.getReadPointer (ch) + n,
                           out.begin() + ch * totalSamples + start);
        }

        return out;
    }

    float peakIn (const std::vector<float>& signal, int from, int length)
    {
        float peak = 0.0f;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = from; i < from + length; ++i)
                peak = std::max (peak, std::abs (signal[(size_t) (ch * totalSamples + i)]));

        return peak;
    }

    struct Sweep
    {
        juce::int64 seed;
        std::map<std::tuple<int, int, float>, std::vector<float>> steady;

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
            const auto& held = steadyAt (before);
            const auto& reached = steadyAt (after);
            double worst = -1000.0;

            for (int w = 0; w < windowsAfterChange; ++w)
            {
                const int from = changeAt + w * windowLength;
                const float louder = std::max (peakIn (held, from, windowLength), peakIn (reached, from, windowLength));
                const float peak = peakIn (changed, from, windowLength);
                worst = std::max (worst, 20.0 * std::log10 (std::max (peak, 1.0e-9f) / std::max (louder, 1.0e-9f)));
            }

            return worst;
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
        const int from = totalSamples - windowLength;
        double difference = 0.0;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = from; i < totalSamples; ++i)
                difference = std::max (difference, (double) std::abs (changed[(size_t) (ch * totalSamples + i)]
                                                                       - reached[(size_t) (ch * totalSamples + i)]));

        EXPECT_LT (difference, 1.0e-3 * peakIn (reached, from, windowLength))
            << pair.before.type << "/" << pair.before.slope << " -> " << pair.after.type << "/" << pair.after.slope;
    }
}
