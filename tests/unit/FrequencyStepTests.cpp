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

// The glide moves in steps of a fixed time: a step it follows sounds the same at every
// block size.
TEST (FrequencyStep, AGlideSoundsTheSameAtEveryBlockSize)
{
    const BandSetting from { highCut, 120, 1000.0f, 0.0f, 1.0f }, to { highCut, 120, 1080.0f, 0.0f, 1.0f };
    const BandSetting bellFrom { bell, 12, 200.0f, 12.0f, 3.0f }, bellTo { bell, 12, 230.0f, -6.0f, 5.0f };
    const int totalSamples = changeAt + 4 * windowLength;

    for (const auto& [a, b] : { std::make_pair (from, to), std::make_pair (bellFrom, bellTo) })
    {
        const auto reference = BandChangeRender { 48000.0, 2048, totalSamples, 1 }.run (a, { { changeAt, b } });

        for (int block : { 64, 512 })
        {
            const BandChangeRender render { 48000.0, block, totalSamples, 1 };
            EXPECT_EQ (CpuPathTestSupport::relativeDifference (render.run (a, { { changeAt, b } }), reference), 0.0f)
                << "blocks of " << block;
        }
    }
}

// A drag moves the frequency a little at every block: the band glides after it, with no
// handover, even at long blocks.
TEST (FrequencyStep, ADragGlidesAfterThePointer)
{
    auto engine = std::make_unique<EQEngine>();
    auto& band = engine->bands[0];
    BandSetting { bell, 12, 100.0f, 9.0f, 2.0f }.applyTo (band);
    engine->prepare (48000.0, 2048, 2);

    PinkNoise noise (3);
    juce::AudioBuffer<float> block (2, 2048);

    for (int b = 0; b < 60; ++b)
    {
        band.frequency *= std::pow (2.0f, 1.0f / 12.0f);   // five octaves in 2.6 s

        for (int i = 0; i < 2048; ++i)
        {
            const float x = noise.next();
            block.setSample (0, i, x);
            block.setSample (1, i, x);
        }

        engine->process (block);
        ASSERT_FALSE (band.handover.active) << "block " << b;
        EXPECT_LT (std::abs (std::log2 (band.smoothedFrequency / band.frequency)), 0.01) << "block " << b;
    }
}
