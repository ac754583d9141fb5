/*
 * Tests EQEngine::readDesign, which copies band settings, solo flags, bypass and sample rate into
 * an EQEngineDesign. applyPattern sets every field from one number k. patternMismatch reads k back
 * from band 0's frequency and checks every other field against it. A reader thread checks each
 * copy this way while the main thread writes 3000 blocks.
 */
#include <gtest/gtest.h>

#include "eq/EQEngine.h"

#include <atomic>
#include <memory>
#include <thread>

namespace
{
    // Every setting of every band and the switches derived from one number, so a
    // copy mixing two blocks shows up as bands or fields disagreeing on it.
    void applyPattern (EQEngine& e, int k)
    {
        for (int b = 0; b < EQEngine::numBands; ++b)
        {
            auto& band = e.bands[b];
            // Fields mix k with the band index, so a copy holding fields from two blocks disagrees
            // with the k read from band 0. For example, k = 37 gives frequency 137, gain 1 dB, Q
            // 1.2 and slope 36.
            band.enabled = (k + b) % 3 != 0;
            band.type = (k + b) % 8;
            band.frequency = 100.0f + (float) k;
            band.gainDb = (float) (k % 24) - 12.0f;
            band.q = 0.5f + 0.1f * (float) (k % 10);
            band.slopeDbPerOct = 6 * (1 + k % 8);
            band.channelRouting = (k + b) % 5;
            band.dynamicEnabled = false;
            band.dynThresholdDb = -(float) (k % 60);
            band.dynRatio = 1.0f + (float) (k % 10);
            band.needsRedesign = true;
            e.soloFlags[b] = (k + b) % 7 == 0;
        }

        e.bypassed = k % 2 == 1;
    }

    // Empty when the copy is one block's pattern, else what disagreed.
    std::string patternMismatch (const EQEngineDesign& d)
    {
        // Band 0's frequency is 100 + k, and for k up to 3000 it is an exact float, so k comes
        // back unchanged.
        const int k = (int) d.bands[0].frequency - 100;

        for (int b = 0; b < EQEngineDesign::numBands; ++b)
        {
            const auto& band = d.bands[b];

            if (band.enabled != ((k + b) % 3 != 0) || band.type != (k + b) % 8
                || band.frequency != 100.0f + (float) k || band.gainDb != (float) (k % 24) - 12.0f
                || band.q != 0.5f + 0.1f * (float) (k % 10) || band.slopeDbPerOct != 6 * (1 + k % 8)
                || band.channelRouting != (k + b) % 5 || band.dynThresholdDb != -(float) (k % 60)
                || band.dynRatio != 1.0f + (float) (k % 10))
                return "band " + std::to_string (b) + " differs from block " + std::to_string (k);

            // Solo flags are checked per band too, because they live in the engine, not in the
            // band.
            if (d.soloFlags[b] != ((k + b) % 7 == 0))
                return "solo of band " + std::to_string (b) + " differs from block " + std::to_string (k);
        }

        if (d.bypassed != (k % 2 == 1))
            return "bypass differs from block " + std::to_string (k);

        // An empty string means every field matched one k.
        return {};
    }

    void processSilence (EQEngine& e, int samples)
    {
        juce::AudioBuffer<float> buffer (2, samples);
        buffer.clear();
        e.process (buffer);
    }
}

TEST (EQEngineDesignCopy, CarriesTheSettingsAndSwitchesOfTheLastBlock)
{
    auto e = std::make_unique<EQEngine>();
    e->prepare (96000.0, 64, 2);

    for (int k : { 1, 2, 37 })
    {
        applyPattern (*e, k);
        processSilence (*e, 64);

        EQEngineDesign d;
        e->readDesign (d);
        EXPECT_EQ (patternMismatch (d), "") << "block " << k;
        EXPECT_EQ (d.sampleRate, 96000.0);
        EXPECT_EQ (d.bands[5].sampleRate, 96000.0);
        // For band 5 the pattern's routing (k + 5) % 5 is k % 5. It is read here through the
        // band's own readDesign.
        EXPECT_EQ (e->bands[5].readDesign().channelRouting, (k + 5) % 5);
    }
}

TEST (EQEngineDesignCopy, CarriesTheCurrentDynamicGain)
{
    auto e = std::make_unique<EQEngine>();
    e->prepare (48000.0, 512, 2);
    auto& band = e->bands[0];
    band.type = 0;
    band.frequency = 1000.0f;
    band.dynamicEnabled = true;
    band.dynThresholdDb = -40.0f;
    // A 0.5 sine at the band's 1 kHz sits far above the -40 dB threshold. After 20 blocks of 512
    // samples, about 0.21 s, the copy must show the gain pulled below -1 dB.
    band.dynRatio = 4.0f;

    juce::AudioBuffer<float> loud (2, 512);

    for (int block = 0; block < 20; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                loud.setSample (ch, i, 0.5f * (float) std::sin (2.0 * 3.141592653589793 * 1000.0 * (block * 512 + i) / 48000.0));

        e->process (loud);
    }

    const auto d = band.readDesign();
    EXPECT_TRUE (d.dynamicEnabled);
    EXPECT_LT (d.dynamicGainDb, -1.0f);
    // The copy holds a float, so the band's value is cast before the exact comparison.
    EXPECT_EQ (d.dynamicGainDb, (float) band.dynamicGainDb);
}

// The reader sees whole blocks only, however the two threads interleave.
TEST (EQEngineDesignCopy, ReaderOnAnotherThreadNeverMixesBlocks)
{
    auto e = std::make_unique<EQEngine>();
    e->prepare (48000.0, 16, 2);
    applyPattern (*e, 0);
    processSilence (*e, 16);

    std::atomic<bool> writerDone { false };
    std::atomic<int> reads { 0 };
    std::string firstMismatch;

    std::thread reader ([&]
    {
        auto d = std::make_unique<EQEngineDesign>();

        // At least one read after the writer has finished, however the threads are scheduled.
        for (bool last = false; ! last;)
        {
            // writerDone is loaded before the copy, so the pass that sees it true starts after the
            // writer's last block.
            last = writerDone.load();
            e->readDesign (*d);
            ++reads;

            // Only the first mismatch is kept. The main thread reads firstMismatch only after
            // join, so the string is never touched by both threads at once.
            if (firstMismatch.empty())
                firstMismatch = patternMismatch (*d);
        }
    });

    for (int k = 1; k <= 3000; ++k)
    {
        applyPattern (*e, k);
        processSilence (*e, 16);
    }

    writerDone = true;
    reader.join();

    EXPECT_EQ (firstMismatch, "");
    EXPECT_GT (reads.load(), 0);
}
