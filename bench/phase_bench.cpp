// Convolution paths of "Natural Phase" / "Linear Phase" and of the phase fix:
// real-time factor (seconds of host audio per second of CPU, counter "xRealTime",
// stereo, 48 kHz host rate, 512-sample host blocks) and the kernel rebuild time of
// the two worker threads.

#include <benchmark/benchmark.h>

#include "BenchPath.h"

#include "eq/EQEngine.h"
#include "phase/PhaseFix.h"
#include "phase/PhaseProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <memory>

namespace
{
    constexpr double hostRate = 48000.0;
    constexpr int hostBlock = 512;

    // All 24 bands in use: shelves at the ends, a steep low cut, bells between.
    std::unique_ptr<EQEngine> makeEngine (double fs)
    {
        auto e = std::make_unique<EQEngine>();

        for (int b = 0; b < EQEngine::numBands; ++b)
        {
            auto& band = e->bands[b];
            band.type = 0;
            band.frequency = 40.0f * std::pow (400.0f, (float) b / 23.0f);
            band.gainDb = (b % 2 == 0) ? 3.0f : -4.0f;
            band.q = 1.2f;
        }

        e->bands[0].type = 3;
        e->bands[0].frequency = 30.0f;
        e->bands[0].slopeDbPerOct = 48;
        e->bands[1].type = 1;
        e->bands[23].type = 2;
        e->bands[23].frequency = 12000.0f;

        e->prepare (fs, hostBlock, 2);
        return e;
    }

    template <typename Worker>
    void waitForKernel (Worker& worker)
    {
        for (int i = 0; i < 5000 && ! worker.applyPendingKernelNow(); ++i)
            juce::Thread::sleep (2);
    }

    void setRealTimeCounter (benchmark::State& state, int hostSamplesPerIteration = hostBlock)
    {
        state.counters["xRealTime"] = benchmark::Counter ((double) state.iterations() * hostSamplesPerIteration / hostRate,
                                                          benchmark::Counter::kIsRate);
    }

    void checkFinite (benchmark::State& state, const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                {
                    state.SkipWithError ("non-finite output");
                    return;
                }
    }

    juce::AudioBuffer<float> makeNoise (int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::Random random (7);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, 0.25f * (random.nextFloat() - 0.5f));

        return buffer;
    }

    // Kernel path; arguments: FFT order, oversampling factor, host block (the kernel
    // runs at factor x 48 kHz on factor x host block samples per call).
    void kernelConvolution (benchmark::State& state)
    {
        const int order = (int) state.range (0);
        const int factor = (int) state.range (1);
        const int hostSamples = (int) state.range (2);
        const double fs = hostRate * factor;
        const int block = hostSamples * factor;

        auto engine = makeEngine (fs);
        PhaseProcessor processor;
        processor.engine = engine.get();
        processor.prepare (fs, block, 2, 2, order);
        waitForKernel (processor);

        const auto noise = makeNoise (block);
        auto buffer = noise;
        juce::ScopedNoDenormals noDenormals;

        for (auto _ : state)
        {
            buffer.makeCopyOf (noise, true);
            processor.process (buffer);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        checkFinite (state, buffer);
        setRealTimeCounter (state, hostSamples);
    }

    void phaseFixConvolution (benchmark::State& state)
    {
        const int order = (int) state.range (0);
        auto engine = makeEngine (hostRate);
        PhaseFix fix;
        fix.engine = engine.get();
        fix.amount = 1.0f;
        fix.prepare (hostRate, hostBlock, 2, order);
        waitForKernel (fix);

        const auto noise = makeNoise (hostBlock);
        auto buffer = noise;
        juce::ScopedNoDenormals noDenormals;

        for (auto _ : state)
        {
            buffer.makeCopyOf (noise, true);
            fix.process (buffer);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        checkFinite (state, buffer);

        setRealTimeCounter (state);
    }

    // What the worker does per request, and so what the first kernel after a
    // reconfiguration costs: design the kernel and transform it into partition spectra
    // for the audio thread. Arguments: FFT order, oversampling factor (the kernel is
    // designed at factor x 48 kHz, as reconfiguration prepares it).
    void kernelRebuild (benchmark::State& state)
    {
        const int order = (int) state.range (0);
        const double fs = hostRate * (double) state.range (1);
        auto engine = makeEngine (fs);
        PhaseProcessor processor;
        processor.engine = engine.get();
        processor.prepare (fs, hostBlock * (int) state.range (1), 2, 2, order);
        waitForKernel (processor);

        for (auto _ : state)
            processor.buildKernel();

        if (! processor.applyPendingKernelNow())
            state.SkipWithError ("no kernel was built");
    }

    void phaseFixRebuild (benchmark::State& state)
    {
        const int order = (int) state.range (0);
        const double fs = hostRate * (double) state.range (1);
        auto engine = makeEngine (fs);
        PhaseFix fix;
        fix.engine = engine.get();
        fix.prepare (fs, hostBlock * (int) state.range (1), 2, order);
        waitForKernel (fix);

        for (auto _ : state)
            fix.buildKernel();

        if (! fix.applyPendingKernelNow())
            state.SkipWithError ("no kernel was built");
    }
}

BENCHMARK (kernelConvolution)->ArgNames ({ "order", "os", "block" })
    ->Args ({ 12, 1, 512 })->Args ({ 12, 1, 64 })->Args ({ 15, 1, 512 })->Args ({ 14, 4, 512 })
    ->Args ({ 9, 1, 512 })->Args ({ 9, 1, 64 })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (phaseFixConvolution)->ArgName ("order")->Arg (10)->Arg (12)->Unit (benchmark::kMicrosecond);
// Every kernel size in use: Natural Phase 2^(9 + k), Linear Phase 2^(12 + k) and the phase
// fix 2^(10 + k) taps at 2^k x 48 kHz.
BENCHMARK (kernelRebuild)->ArgNames ({ "order", "os" })
    ->Args ({ 9, 1 })->Args ({ 10, 2 })->Args ({ 11, 4 })->Args ({ 12, 8 })
    ->Args ({ 12, 1 })->Args ({ 13, 2 })->Args ({ 14, 4 })->Args ({ 15, 8 })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (phaseFixRebuild)->ArgNames ({ "order", "os" })
    ->Args ({ 10, 1 })->Args ({ 11, 2 })->Args ({ 12, 4 })->Args ({ 13, 8 })
    ->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    return runBenchmarks (argc, argv);
}
