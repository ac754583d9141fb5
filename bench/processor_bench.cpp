// Real-time factor of the whole processor (stereo, 48 kHz, 512-sample blocks, 24 bands)
// in each processing mode, reported as the "xRealTime" counter.

#include <benchmark/benchmark.h>

#include "processor/BrelkEQAudioProcessor.h"

#include <cmath>

namespace
{
    void setPlain (BrelkEQAudioProcessor& p, const juce::String& id, float value)
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void runProcessor (benchmark::State& state)
    {
        const int mode = (int) state.range (0);
        const int osMode = (int) state.range (1);
        const bool phaseFix = state.range (2) != 0;
        const double sampleRate = 48000.0;
        const int blockSize = 512;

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

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::Random random (1);
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < blockSize; ++s)
                buffer.setSample (ch, s, random.nextFloat() - 0.5f);
        juce::MidiBuffer midi;
        for (int i = 0; i < 100; ++i)
            processor.processBlock (buffer, midi);
        juce::Thread::sleep (300); // the first kernels arrive

        for (auto _ : state)
        {
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        state.counters["xRealTime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                          benchmark::Counter::kIsRate);
        processor.releaseResources();
    }
}

BENCHMARK (runProcessor)->ArgNames ({ "mode", "os", "phaseFix" })
    ->Args ({ 0, 0, 0 })->Args ({ 0, 0, 1 })->Args ({ 0, 2, 0 })
    ->Args ({ 1, 0, 0 })->Args ({ 2, 0, 0 })->Args ({ 2, 2, 0 })
    ->UseRealTime();

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
