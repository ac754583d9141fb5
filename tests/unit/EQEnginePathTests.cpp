// Every instruction-set path of the engine gives the portable path's output: the same
// settings and input through an engine prepared under each ceiling, within 1e-6.

#include <gtest/gtest.h>

#include "eq/EQEngine.h"
#include "platform/CpuPath.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace
{
    // These values are written as plain ints into band.type and band.channelRouting.
    enum { bell, lowShelf, highShelf, lowCut, highCut, notch, bandPass, tilt };
    enum { stereo, leftOnly, rightOnly, mid, side };

    // One band's settings. Dynamic bands all get the -30 dB threshold and ratio 3 that render
    // sets.
    struct Band
    {
        int type;
        float frequency, gainDb, q;
        int slope, routing;
        bool dynamic;
    };

    // soloSecond solos band 1. With sidechain set, each listed band is switched to the external
    // sidechain and the engine is handed a two-channel sidechain buffer.
    struct Case
    {
        const char* name;
        int channels;
        std::vector<Band> bands;
        bool soloSecond = false;
        bool sidechain = false;
        // Called before each block with its index: settings that change mid-stream.
        std::function<void (EQEngine&, int)> beforeBlock = {};
    };

    float spread (int b, int count)
    {
        // Spaces frequencies evenly on a log scale from 50 Hz at b = 0 to 15 kHz (50 × 300) at b =
        // count - 1. The max keeps a single band from dividing by zero; that band lands on 50 Hz.
        return 50.0f * std::pow (300.0f, (float) b / (float) std::max (count - 1, 1));
    }

    std::vector<Band> curve (int count, const std::function<Band (int)>& make)
    {
        std::vector<Band> bands;
        for (int b = 0; b < count; ++b)
            bands.push_back (make (b));
        return bands;
    }

    std::vector<Case> cases()
    {
        std::vector<Case> c;

        c.push_back ({ "shelves and bells", 2, curve (24, [] (int b) {
            // The first band is a low shelf and the last a high shelf. The bells between them
            // alternate +3 and -4 dB.
            const int type = b == 0 ? lowShelf : (b == 23 ? highShelf : bell);
            return Band { type, spread (b, 24), b % 2 == 0 ? 3.0f : -4.0f, 1.0f, 12, stereo, false }; }) });

        c.push_back ({ "cuts at 120 dB/oct and bells", 2, curve (24, [] (int b) {
            const float f = spread (b, 24);
            // Even bands are cuts. Below 1 kHz a band becomes a low cut at a quarter of its
            // frequency; otherwise it becomes a high cut at four times its frequency, capped at 20
            // kHz. For example, b = 0 at 50 Hz becomes a low cut at 12.5 Hz.
            if (b % 2 == 0)
                return Band { f < 1000.0f ? lowCut : highCut, f < 1000.0f ? f * 0.25f : std::min (f * 4.0f, 20000.0f),
                              0.0f, 1.0f, 120, stereo, false };
            return Band { bell, f, -4.0f, 1.0f, 12, stereo, false }; }) });

        c.push_back ({ "every slope", 2, curve (14, [] (int b) {
            const int slopes[] = { 6, 12, 18, 24, 48, 96, 120 };
            // Bands 0–6 are low cuts from 20 to 50 Hz and bands 7–13 are high cuts from 15 to 21
            // kHz. Each group goes through all seven slopes once.
            return Band { b < 7 ? lowCut : highCut, b < 7 ? 20.0f + 5.0f * (float) b : 8000.0f + 1000.0f * (float) b,
                          0.0f, 1.0f, slopes[b % 7], stereo, false }; }) });

        c.push_back ({ "every shape, odd count", 2, curve (9, [] (int b) {
            // Band b gets type b, so the nine bands use types 0 to 8. Q rises from 0.3 by 0.4 per
            // band and gain falls from 5 dB by 1 dB.
            return Band { b, 100.0f * (float) (b + 1), 5.0f - (float) b, 0.3f + 0.4f * (float) b, 18, stereo, false }; }) });

        c.push_back ({ "one bell", 2, { { bell, 1000.0f, 6.0f, 2.0f, 12, stereo, false } } });

        c.push_back ({ "routings mixed", 2, curve (20, [] (int b) {
            // Routing is b % 5 as well, so the 60 Hz low cuts (b % 5 == 3) always sit on mid and
            // the 12 kHz high cuts (b % 5 == 4) always sit on side.
            const int type = b % 5 == 3 ? lowCut : (b % 5 == 4 ? highCut : bell);
            const float f = type == lowCut ? 60.0f : (type == highCut ? 12000.0f : spread (b, 20));
            return Band { type, f, b % 2 == 0 ? 4.0f : -5.0f, 1.5f, b % 3 == 0 ? 48 : 18, b % 5, false }; }) });

        c.push_back ({ "mid and side cascades", 2, {
            { lowCut, 40.0f, 0.0f, 1.0f, 120, mid, false },
            { bell, 300.0f, 6.0f, 1.0f, 12, side, false },
            { highCut, 9000.0f, 0.0f, 1.0f, 18, side, false },
            { bell, 3000.0f, -6.0f, 2.0f, 12, leftOnly, false },
            { tilt, 1000.0f, 4.0f, 1.0f, 12, mid, false },
            { highShelf, 8000.0f, 3.0f, 0.7f, 12, rightOnly, false } } });

        c.push_back ({ "mono, routings ignored", 1, curve (24, [] (int b) {
            const int type = b % 6 == 5 ? lowCut : bell;
            // Every sixth band is a 30 Hz low cut at 96 dB/oct, while routings 0–4 are still set
            // on the single channel.
            return Band { type, type == lowCut ? 30.0f : spread (b, 24), -3.0f, 1.0f, 96, b % 5, false }; }) });

        c.push_back ({ "dynamic bells", 2, curve (24, [] (int b) {
            return Band { bell, spread (b, 24), b % 2 == 0 ? 3.0f : -4.0f, 1.0f, 12, stereo, true }; }) });

        c.push_back ({ "dynamics mixed with routings and cuts", 2, curve (11, [] (int b) {
            // Every fourth band, starting at b = 3, is a 35 Hz low cut; the even bands are
            // dynamic.
            return Band { b % 4 == 3 ? lowCut : bell, b % 4 == 3 ? 35.0f : spread (b, 11), 6.0f, 0.8f, 48, b % 5, b % 2 == 0 }; }) });

        c.push_back ({ "dynamics from the sidechain", 2, curve (6, [] (int b) {
            return Band { bell, spread (b, 6), -2.0f, 1.0f, 12, stereo, true }; }), false, true });

        c.push_back ({ "solo", 2, curve (8, [] (int b) {
            return Band { b == 1 ? lowCut : bell, spread (b, 8), 5.0f, 1.0f, 24, b % 3, false }; }), true });

        // Every change must reach the wide path's stage list and its layout on the registers.
        c.push_back ({ "settings change between blocks", 2, curve (12, [] (int b) {
            // Band 4 is a 45 Hz low cut and band 7 the only dynamic band, and the blocks below
            // change them and their neighbours.
            return Band { b == 4 ? lowCut : bell, b == 4 ? 45.0f : spread (b, 12), 3.0f, 1.0f, 24, stereo, b == 7 }; }),
            false, false, [] (EQEngine& e, int block) {
                // The index counts blocks already processed, so case 1 applies before the second
                // block, the 64-sample one.
                switch (block)
                {
                    case 1: e.bands[2].gainDb = -9.0f; e.bands[6].frequency *= 1.1f; break;   // glides: redesigns
                    case 2: e.bands[5].channelRouting = side; e.bands[9].frequency *= 8.0f; break;   // a jump: handed over
                    case 3: e.bands[4].slopeDbPerOct = 96; break;                   // more sections
                    // Band 13 lies past the 12 listed bands, so render has disabled it. Here it is
                    // switched on with whatever settings it holds, apart from the 5 dB gain.
                    case 4: e.bands[1].enabled = false; e.bands[13].enabled = true; e.bands[13].gainDb = 5.0f; break;
                    case 5: e.setBandSolo (3, true); break;
                    case 6: e.setBandSolo (3, false); e.bands[8].channelRouting = leftOnly; break;
                    default: break;
                }
            } });

        return c;
    }

    // Blocks of several lengths, including ones shorter than a pipeline group.
    constexpr int blockLengths[] = { 512, 64, 1, 7, 130, 3, 512, 17 };

    std::vector<float> render (const Case& c, CpuPath::Path path)
    {
        // The ceiling is process-wide, so it is set before the engine is made and prepared.
        // CeilingRestorer puts it back after the test.
        CpuPath::setCeiling (path);

        auto engine = std::make_unique<EQEngine>();

        for (size_t b = 0; b < c.bands.size(); ++b)
        {
            const Band& s = c.bands[b];
            auto& band = engine->bands[b];
            band.type = s.type;
            band.frequency = s.frequency;
            band.gainDb = s.gainDb;
            band.q = s.q;
            band.slopeDbPerOct = s.slope;
            band.channelRouting = s.routing;
            band.dynamicEnabled = s.dynamic;
            band.dynThresholdDb = -30.0f;
            band.dynRatio = 3.0f;
            engine->setBandUsesExternalSidechain ((int) b, c.sidechain);
        }

        // Bands past the case's list are switched off, so leftover defaults cannot add to the
        // output.
        for (size_t b = c.bands.size(); b < (size_t) EQEngine::numBands; ++b)
            engine->bands[b].enabled = false;

        engine->setBandSolo (1, c.soloSecond);
        engine->prepare (48000.0, 512, c.channels);

        juce::Random random (7);
        juce::AudioBuffer<float> sidechain (2, 512);
        // The sidechain is filled every sample either way, but the engine only gets it when the
        // case asks for it.
        engine->sidechainBuffer = c.sidechain ? &sidechain : nullptr;

        std::vector<float> out;
        int sample = 0;

        int blockIndex = 0;

        for (int n : blockLengths)
        {
            if (c.beforeBlock)
                c.beforeBlock (*engine, blockIndex);

            ++blockIndex;
            juce::AudioBuffer<float> block (c.channels, n);

            for (int i = 0; i < n; ++i, ++sample)
            {
                // Noise over a slow swell, so the dynamics move.
                const float swell = 0.5f + 0.45f * (float) std::sin (sample * 0.003);

                for (int ch = 0; ch < c.channels; ++ch)
                    block.setSample (ch, i, swell * (random.nextFloat() - 0.5f) + (ch == 0 ? 0.1f : -0.05f));

                // The sidechain gets the opposite swell, so it is loud while the main input is
                // quiet.
                for (int ch = 0; ch < 2; ++ch)
                    sidechain.setSample (ch, i, (1.0f - swell) * (random.nextFloat() - 0.5f));
            }

            engine->process (block);

            for (int ch = 0; ch < c.channels; ++ch)
                out.insert (out.end(), block.getReadPointer (ch), block.getReadPointer (ch) + n);
        }

        return out;
    }

    // Puts the process-wide ceiling back to what the environment asked for.
    struct CeilingRestorer
    {
        ~CeilingRestorer()
        {
            // Starts from avx512 and lets BRELK_CPU_PATH change it through parse before the
            // ceiling is set again.
            CpuPath::Path path = CpuPath::Path::avx512;
            if (const char* text = std::getenv ("BRELK_CPU_PATH"))
                CpuPath::parse (text, path);
            CpuPath::setCeiling (path);
        }
    };
}

TEST (EQEnginePaths, EveryPathMatchesThePortableOne)
{
    CeilingRestorer restore;
    int pathsCompared = 0;

    for (auto path : { CpuPath::Path::avx2, CpuPath::Path::avx512 })
    {
        // Paths are ranked by their enum values. Any path above what the processor detected is
        // left out.
        if (static_cast<int> (CpuPath::detected()) < static_cast<int> (path))
            continue;

        ++pathsCompared;

        for (const auto& c : cases())
        {
            // The portable reference is rendered again for each path, since every render sets the
            // ceiling itself.
            const auto reference = render (c, CpuPath::Path::portable);
            const auto wide = render (c, path);
            ASSERT_EQ (reference.size(), wide.size());

            double worst = 0.0, loudest = 0.0;
            size_t worstAt = 0;

            for (size_t i = 0; i < reference.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (wide[i])) << c.name << " at " << i;
                // The difference is absolute and taken in double, and it is compared against a
                // fixed 1e-6 whatever the signal's level.
                const double d = std::abs ((double) wide[i] - (double) reference[i]);
                loudest = std::max (loudest, (double) std::abs (reference[i]));
                if (d > worst)
                {
                    worst = d;
                    worstAt = i;
                }
            }

            EXPECT_LE (worst, 1.0e-6) << CpuPath::name (path) << ", " << c.name << ": sample " << worstAt;
            // A case whose output stays near silence could match trivially, so each reference must
            // reach above 0.01.
            EXPECT_GT (loudest, 0.01) << c.name << ": the case should pass signal";
        }
    }

    // Skipped only when neither wide path ran, which means no case was compared at all.
    if (pathsCompared == 0)
        GTEST_SKIP() << "this processor has only the portable path";
}
