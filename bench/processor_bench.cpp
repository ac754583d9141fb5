// Real-time factor of the whole processor (stereo, 48 kHz, 24 bands) in each processing
// mode at host blocks of 64, 128 and 512 samples, reported as the "xRealTime" counter
// (seconds of audio per second of CPU time of the calling thread).
//
// Every iteration processes a fresh block copied from ten seconds of pink noise, so the
// signal never grows through the +3 dB bells, and the output is checked to be finite.

#include <benchmark/benchmark.h>

#include "BenchPath.h"

#include "processor/BrelkEQAudioProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <cstdio>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int sourceLength = 10 * 48000;

    void setPlain (BrelkEQAudioProcessor& p, const juce::String& id, float value)
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Pink noise (Paul Kellet's filter) at about -18 dBFS RMS, independent per channel.
    const juce::AudioBuffer<float>& pinkNoise()
    {
        static const auto buffer = []
        {
            juce::AudioBuffer<float> b (2, sourceLength);
            juce::Random random (1);

            for (int c = 0; c < 2; ++c)
            {
                float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;

                for (int i = 0; i < sourceLength; ++i)
                {
                    const auto white = random.nextFloat() * 2.0f - 1.0f;
                    b0 = 0.99886f * b0 + white * 0.0555179f;
                    b1 = 0.99332f * b1 + white * 0.0750759f;
                    b2 = 0.96900f * b2 + white * 0.1538520f;
                    b3 = 0.86650f * b3 + white * 0.3104856f;
                    b4 = 0.55000f * b4 - white * 0.5329522f;
                    b5 = -0.7616f * b5 - white * 0.0168980f;
                    b.setSample (c, i, 0.05f * (b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362f));
                    b6 = white * 0.115926f;
                }
            }

            return b;
        }();
        return buffer;
    }

    // On the bits, without a branch per sample (the check runs inside the timed loop):
    // a float is finite unless its exponent is all ones.
    bool isFinite (const juce::AudioBuffer<float>& b)
    {
        constexpr uint32_t exponent = 0x7f800000u;
        uint32_t nonFinite = 0;

        for (int c = 0; c < b.getNumChannels(); ++c)
        {
            const auto* samples = b.getReadPointer (c);

            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                uint32_t bits;
                std::memcpy (&bits, samples + i, sizeof (bits));
                nonFinite |= (bits & exponent) == exponent ? 1u : 0u;
            }
        }

        return nonFinite == 0;
    }

    void runProcessor (benchmark::State& state)
    {
        const int mode = (int) state.range (0);
        const int osMode = (int) state.range (1);
        const bool phaseFix = state.range (2) != 0;
        const int blockSize = (int) state.range (3);

        BrelkEQAudioProcessor processor;
        for (int band = 0; band < 24; ++band)
        {
            setPlain (processor, bandParamID (band, "on"), 1.0f);
            setPlain (processor, bandParamID (band, "type"), band == 0 ? 1.0f : (band == 23 ? 2.0f : 0.0f));
            setPlain (processor, bandParamID (band, "freq"), 50.0f * std::pow (300.0f, band / 23.0f));
            setPlain (processor, bandParamID (band, "gain"), band % 2 == 0 ? 3.0f : -4.0f);
            setPlain (processor, bandParamID (band, "q"), 1.0f);
        }
        setPlain (processor, "procMode", (float) mode);
        setPlain (processor, "osMode", (float) osMode);
        setPlain (processor, "phaseFix", phaseFix ? 1.0f : 0.0f);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        const auto& source = pinkNoise();
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int readPosition = 0;

        const auto nextBlock = [&]
        {
            if (readPosition + blockSize > sourceLength)
                readPosition = 0;

            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, source, c, readPosition, blockSize);

            readPosition += blockSize;
        };

        // Warm-up until the kernel workers have built their first kernels and the audio
        // side has taken them up (ten seconds at most; the workers share the core), then
        // long enough for the fade to the new kernels to end.
        const auto settled = [&processor]
        {
            const auto& phase = processor.phaseProcessor;
            const auto& fix = processor.phaseFix;
            return (phase.getMode() == 0 || (phase.isWorkerIdle() && ! phase.isKernelWaiting()))
                && (! fix.isReady() || (fix.isWorkerIdle() && ! fix.isKernelWaiting()));
        };

        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        int blocksAfterSettling = 2 * 65536 / blockSize;

        for (int i = 0; blocksAfterSettling > 0; ++i)
        {
            nextBlock();
            processor.processBlock (buffer, midi);

            if (i >= 200 && (settled() || juce::Time::getMillisecondCounter() > deadline))
                --blocksAfterSettling;
            else if (i >= 200)
                juce::Thread::sleep (1);
        }

        bool finite = true;
        for (auto _ : state)
        {
            nextBlock();
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            finite = finite && isFinite (buffer);
        }

        if (! finite)
        {
            state.SkipWithError ("non-finite output");
            std::fprintf (stderr, "non-finite output in mode %d os %d phaseFix %d block %d\n",
                          mode, osMode, (int) phaseFix, blockSize);
        }

        state.counters["xRealTime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                          benchmark::Counter::kIsRate);
        processor.releaseResources();
    }

    void modesAndBlocks (benchmark::internal::Benchmark* b)
    {
        // mode, osMode, phaseFix
        const int configs[][3] = { { 0, 0, 0 }, { 0, 0, 1 }, { 0, 2, 0 },
                                   { 1, 0, 0 }, { 2, 0, 0 }, { 2, 2, 0 }, { 2, 3, 0 } };

        for (const auto& c : configs)
            for (const int block : { 512, 128, 64 })
                b->Args ({ c[0], c[1], c[2], block });
    }
}

// CPU time of this thread (the default): the kernel workers are idle once the first
// kernels are in.
BENCHMARK (runProcessor)->ArgNames ({ "mode", "os", "phaseFix", "block" })->Apply (modesAndBlocks);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    return runBenchmarks (argc, argv);
}
