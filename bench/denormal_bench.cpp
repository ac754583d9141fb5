// CPU cost of digital silence after a loud block against the cost of noise, through the
// whole processor in each processing mode. Silence must not cost more than twice as much
// (denormal numbers in decaying filter and convolution tails are the usual culprit).

#include "processor/BrelkEQAudioProcessor.h"

#include <chrono>
#include <cstdio>

namespace
{
    // Only the processBlock calls are timed; filling the buffer stays outside. The generator is
    // reseeded with 5 on each call, so every noise run repeats the same sequence.
    double secondsToProcess (BrelkEQAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blocks, bool noise)
    {
        juce::MidiBuffer midi;
        juce::Random random (5);
        double seconds = 0.0;
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int s = 0; s < buffer.getNumSamples(); ++s)
                    buffer.setSample (ch, s, noise ? random.nextFloat() * 2.0f - 1.0f : 0.0f);
            const auto start = std::chrono::steady_clock::now();
            processor.processBlock (buffer, midi);
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }
        return seconds;
    }

    void setPlain (BrelkEQAudioProcessor& p, const char* id, float value)
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    const double sampleRate = 48000.0;
    const int blockSize = 512;
    // 60 × 48000 / 512 = 5625 blocks, one minute of audio.
    const int blocksPerMinute = (int) (60.0 * sampleRate / blockSize);

    struct Setting { const char* name; int mode; int os; bool phaseFix; };
    const Setting settings[] = {
        { "Zero Latency", 0, 0, false }, { "Zero Latency, dynamics, 4x", 0, 2, false },
        { "Zero Latency + Phase Fix", 0, 0, true }, { "Natural Phase", 1, 0, false }, { "Linear Phase", 2, 0, false },
    };

    std::printf ("%-30s %12s %12s %8s\n", "setting", "noise s/min", "silence s/min", "ratio");
    for (const auto& setting : settings)
    {
        BrelkEQAudioProcessor processor;
        for (int band = 0; band < 24; ++band)
        {
            const auto id = [band] (const char* suffix) { return bandParamID (band, suffix); };
            setPlain (processor, id ("on").toRawUTF8(), 1.0f);
            // Bands are spaced geometrically from 30 Hz (band 0) to 30 × 533 = 15990 Hz (band 23).
            setPlain (processor, id ("freq").toRawUTF8(), 30.0f * std::pow (533.0f, band / 23.0f));
            setPlain (processor, id ("gain").toRawUTF8(), band % 2 == 0 ? 6.0f : -6.0f);
            setPlain (processor, id ("q").toRawUTF8(), 4.0f);
            // Only the setting at mode 0 with oversampling 2 switches on each band's dynamics.
            if (setting.mode == 0 && setting.os == 2)
                setPlain (processor, id ("dyn").toRawUTF8(), 1.0f);
        }
        setPlain (processor, "procMode", (float) setting.mode);
        setPlain (processor, "osMode", (float) setting.os);
        setPlain (processor, "phaseFix", setting.phaseFix ? 1.0f : 0.0f);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        // A first run of 200 blocks, whose time is discarded, starts the processor before
        // measuring.
        secondsToProcess (processor, buffer, 200, true);
        juce::Thread::sleep (200); // let the kernels arrive
        const double noise = secondsToProcess (processor, buffer, blocksPerMinute, true);
        // Twenty loud blocks right before the silence leave full-level tails in the filters, so
        // the silent minute measures their decay.
        secondsToProcess (processor, buffer, 20, true);
        const double silence = secondsToProcess (processor, buffer, blocksPerMinute, false);
        // The ratio is silence time over noise time: 0.8 s against 0.4 s prints 2.00.
        std::printf ("%-30s %12.3f %12.3f %8.2f\n", setting.name, noise, silence, silence / noise);
    }
    return 0;
}
