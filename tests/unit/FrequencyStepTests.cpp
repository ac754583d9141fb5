// A band's frequency stepped by one to three decades while pink noise plays (automation,
// a preset or an A/B change) is heard as a smooth change: no window after the step peaks
// more than 1 dB above the louder of the band held at its old setting and the band that
// had its new setting throughout. Every shape, on every instruction-set path, at blocks
// of 64, 512 and 2048 samples.
//
// Not named after the engine: it runs every path in one process, so the per-path runs of
// the engine's tests would only repeat it.

#include <gtest/gtest.h>

#include "BandChangeRender.h"
#include "CpuPathTestSupport.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace
{
    constexpr int changeAt = 12 * 2048;           // about half a second of the old setting first
    constexpr int windowLength = 2400;            // 50 ms
    constexpr int windowsAfterChange = 7;            // a handover's settle and fade, and a block

    // The shapes at their extremes of gain and Q (the frequency is set per step).
    std::vector<BandSetting> shapes()
    {
        std::vector<BandSetting> s;

        for (float gain : { -24.0f, -12.0f, 12.0f, 24.0f })
        {
            for (float q : { 0.7f, 10.0f })
            {
                s.push_back ({ bell, 12, 0.0f, gain, q });
                s.push_back ({ lowShelf, 12, 0.0f, gain, q });
                s.push_back ({ highShelf, 12, 0.0f, gain, q });
            }

            s.push_back ({ tilt, 12, 0.0f, gain, 1.0f });
        }

        for (float q : { 0.7f, 10.0f })
        {
            s.push_back ({ notch, 12, 0.0f, 0.0f, q });
            s.push_back ({ bandPass, 12, 0.0f, 0.0f, q });
        }

        for (int slope : { 48, 120 })
        {
            s.push_back ({ lowCut, slope, 0.0f, 0.0f, 1.0f });
            s.push_back ({ highCut, slope, 0.0f, 0.0f, 1.0f });
        }

        return s;
    }

    // One, two and three decades, each way.
    const std::pair<float, float> frequencyPairs[] = { { 20.0f, 200.0f }, { 20.0f, 2000.0f },
                                                       { 200.0f, 20000.0f }, { 20.0f, 20000.0f } };

    BandSetting at (BandSetting s, float frequency)
    {
        s.frequency = frequency;
        return s;
    }

    std::string describe (const BandSetting& s, float to)
    {
        const char* const names[] = { "Bell", "Low Shelf", "High Shelf", "Low Cut", "High Cut", "Notch", "Band Pass", "Tilt" };
        std::ostringstream text;
        text << names[s.type] << " " << s.gainDb << " dB Q " << s.q << " " << s.slope << " dB/oct, "
             << s.frequency << " -> " << to << " Hz";
        return text.str();
    }
}

TEST (FrequencyStep, NoStepRisesAboveTheLouderSteadyState)
{
    const auto settings = shapes();
    const int blocks[] = { 64, 512, 2048 };
    const int totalSamples = changeAt + windowLength * windowsAfterChange;
    int failures = 0;

    for (auto path : CpuPathTestSupport::availablePaths())
    {
        CpuPathTestSupport::ScopedCeiling ceiling (path);
        double worst[3] = { -1000.0, -1000.0, -1000.0 };
        std::string worstName[3];

        for (const auto& shape : settings)
        {
            // A held setting sounds the same at any block size.
            std::map<float, std::vector<float>> held;
            const auto heldAt = [&] (float f) -> const std::vector<float>&
            {
                auto& signal = held[f];
                if (signal.empty())
                    signal = BandChangeRender { 48000.0, 512, totalSamples, 1 }.run (at (shape, f));
                return signal;
            };

            for (int b = 0; b < 3; ++b)
            {
                const BandChangeRender render { 48000.0, blocks[b], totalSamples, 1 };

                for (const auto& [low, high] : frequencyPairs)
                {
                    for (const auto& [from, to] : { std::make_pair (low, high), std::make_pair (high, low) })
                    {
                        const auto changed = render.run (at (shape, from), { { changeAt, at (shape, to) } });
                        const double excess = render.worstExcessDb (changed, { &heldAt (from), &heldAt (to) },
                                                                    changeAt, windowLength, windowsAfterChange);

                        if (excess > 1.0 && ++failures <= 20)
                            ADD_FAILURE() << CpuPath::name (path) << ", blocks of " << blocks[b] << ": "
                                          << describe (at (shape, from), to) << ": " << excess << " dB";

                        if (excess > worst[b])
                        {
                            worst[b] = excess;
                            worstName[b] = describe (at (shape, from), to);
                        }
                    }
                }
            }
        }

        for (int b = 0; b < 3; ++b)
            std::printf ("[ %s, blocks of %d ] worst: %+.2f dB (%s)\n", CpuPath::name (path), blocks[b], worst[b], worstName[b].c_str());
    }

    EXPECT_EQ (failures, 0) << "steps more than 1 dB above the louder steady state";
}
