// Real-time factor of the zero-latency equaliser engine (seconds of audio per
// second of CPU on one core), reported as the "xRealTime" counter.
//
// A band's own cost: the time per block of a case less that of E (every band off, so
// only the per-block work outside the bands), over the 24 bands. A and C differ only in
// the dynamics, so their per-band costs compare a dynamic band with a static one. F is A
// with every band's frequency moved a little every block, as a drag moves it: the bands
// never stop gliding.

#include <benchmark/benchmark.h>

#include "BenchPath.h"

#include "eq/EQEngine.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
    enum class Case { shelvesAndBells, cutsAndBells, dynamicBells, noBands, glidingBells };

    std::unique_ptr<EQEngine> makeEngine (Case c, double fs, int block)
    {
        auto e = std::make_unique<EQEngine>();

        for (int b = 0; b < EQEngine::numBands; ++b)
        {
            auto& band = e->bands[b];
            const float f = 50.0f * std::pow (300.0f, (float) (b - 1) / 21.0f);
            band.type = 0;
            band.frequency = f;
            band.gainDb = (b % 2 == 0) ? 3.0f : -4.0f;
            band.q = 1.0f;

            if (c == Case::cutsAndBells && b % 2 == 0)
            {
                band.type = f < 1000.0f ? 3 : 4;
                band.frequency = f < 1000.0f ? f * 0.25f : std::min (f * 4.0f, 20000.0f);
                band.slopeDbPerOct = 120;
            }
            else if (b == 0)
            {
                band.type = 1;
                band.frequency = 80.0f;
            }
            else if (b == EQEngine::numBands - 1)
            {
                band.type = 2;
                band.frequency = 12000.0f;
            }

            band.enabled = c != Case::noBands;
            band.dynamicEnabled = c == Case::dynamicBells;
            band.dynThresholdDb = -30.0f;
        }

        e->prepare (fs, block, 2);
        return e;
    }

    void runEngine (benchmark::State& state, Case c, double fs, int block)
    {
        juce::ScopedNoDenormals noDenormals;
        auto engine = makeEngine (c, fs, block);

        // A second of noise, read a block further on each iteration, so every block is new.
        const int sourceLength = std::max (48000, 4 * block);
        juce::AudioBuffer<float> source (2, sourceLength), work (2, block);
        juce::Random random (42);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < sourceLength; ++i)
                source.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);

        int readPosition = 0;
        bool up = true;

        for (auto _ : state)
        {
            if (readPosition + block > sourceLength)
                readPosition = 0;

            if (c == Case::glidingBells)
            {
                for (auto& band : engine->bands)
                    band.frequency *= up ? 1.02f : 1.0f / 1.02f;

                up = ! up;
            }

            for (int ch = 0; ch < 2; ++ch)
                work.copyFrom (ch, 0, source, ch, readPosition, block);

            readPosition += block;
            engine->process (work);
            benchmark::DoNotOptimize (work.getReadPointer (0));
        }

        bool finite = true;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                finite = finite && std::isfinite (work.getSample (ch, i));

        if (! finite)
            state.SkipWithError ("non-finite output");

        state.counters["xRealTime"] = benchmark::Counter ((double) block / fs * (double) state.iterations(),
                                                          benchmark::Counter::kIsRate);
    }
}

BENCHMARK_CAPTURE (runEngine, A_shelvesAndBells_48k, Case::shelvesAndBells, 48000.0, 512);
BENCHMARK_CAPTURE (runEngine, B_cutsAndBells_48k, Case::cutsAndBells, 48000.0, 512);
BENCHMARK_CAPTURE (runEngine, C_dynamicBells_48k, Case::dynamicBells, 48000.0, 512);
BENCHMARK_CAPTURE (runEngine, D_shelvesAndBells_384k, Case::shelvesAndBells, 384000.0, 4096);
BENCHMARK_CAPTURE (runEngine, E_noBands_48k, Case::noBands, 48000.0, 512);
BENCHMARK_CAPTURE (runEngine, A_shelvesAndBells_48k_block64, Case::shelvesAndBells, 48000.0, 64);
BENCHMARK_CAPTURE (runEngine, C_dynamicBells_48k_block64, Case::dynamicBells, 48000.0, 64);
BENCHMARK_CAPTURE (runEngine, E_noBands_48k_block64, Case::noBands, 48000.0, 64);
BENCHMARK_CAPTURE (runEngine, F_glidingBells_48k, Case::glidingBells, 48000.0, 512);
BENCHMARK_CAPTURE (runEngine, F_glidingBells_48k_block64, Case::glidingBells, 48000.0, 64);
BENCHMARK_CAPTURE (runEngine, F_glidingBells_48k_block2048, Case::glidingBells, 48000.0, 2048);

int main (int argc, char** argv)
{
    return runBenchmarks (argc, argv);
}
