#pragma once

#include "TestHelpers.h"
#include "eq/EQEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <initializer_list>
#include <memory>

// Helpers for the tests of the kernel workers.
namespace kernel_test
{
    struct BandSetting
    {
        int type;
        float frequency, gainDb, q;
        int slopeDbPerOct = 12;
    };

    // All bands off except the given ones, designed at their targets.
    inline std::unique_ptr<EQEngine> makeEngine (double sampleRate, std::initializer_list<BandSetting> settings)
    {
        auto engine = std::make_unique<EQEngine>();

        for (auto& band : engine->bands)
            band.enabled = false;

        int index = 0;
        for (const auto& s : settings)
        {
            auto& band = engine->bands[index++];
            band.enabled = true;
            band.type = s.type;
            band.frequency = s.frequency;
            band.gainDb = s.gainDb;
            band.q = s.q;
            band.slopeDbPerOct = s.slopeDbPerOct;
        }

        engine->prepare (sampleRate, 512, 2);
        return engine;
    }

    // The worker builds the first kernel after prepare(); make it active at once.
    template <typename Worker>
    bool waitForKernel (Worker& worker)
    {
        return waitUntil ([&] { return worker.applyPendingKernelNow(); });
    }

    // Response of the worker to a unit impulse at sample 0, over `length` samples, in
    // blocks of `blockSize`.
    template <typename Worker>
    juce::AudioBuffer<float> impulseResponse (Worker& worker, int numChannels, int length, int blockSize)
    {
        juce::AudioBuffer<float> result (numChannels, length);
        result.clear();

        for (int c = 0; c < numChannels; ++c)
            result.setSample (c, 0, 1.0f);

        for (int start = 0; start < length; start += blockSize)
        {
            juce::AudioBuffer<float> block (result.getArrayOfWritePointers(), numChannels, start,
                                            juce::jmin (blockSize, length - start));
            worker.process (block);
        }
        return result;
    }
}
