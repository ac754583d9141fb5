/*
 * Wraps one BrelkEQAudioProcessor, prepared at a fixed rate and block size, for tests that drive
 * it like a host. Parameters are set by plain value through the processor's apvts. Blocks are
 * filled from a generator that gets the absolute sample index, so consecutive run calls continue
 * one signal.
 */
#pragma once

#include "processor/BrelkEQAudioProcessor.h"
#include "TestHelpers.h"

#include <cmath>
#include <functional>
#include <memory>

// A prepared processor with helpers to set parameters and run blocks through it.
struct ProcessorRig
{
    // Any channel count other than 1 keeps the processor's default bus layout.
    explicit ProcessorRig (double rate = 48000.0, int samplesPerBlock = 512, int channels = 2)
        : sampleRate (rate), blockSize (samplesPerBlock)
    {
        if (channels == 1)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::mono());
            // The second input bus is turned off so that the layout has only the mono main path.
            layout.inputBuses.add (juce::AudioChannelSet::disabled());
            layout.outputBuses.add (juce::AudioChannelSet::mono());
            processor->setBusesLayout (layout);
        }
        prepare();
    }

    void prepare()
    {
        // The rate and size are stored on the processor before prepareToPlay.
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    void set (const juce::String& id, float plainValue)
    {
        auto* parameter = processor->apvts.getParameter (id);
        jassert (parameter != nullptr);
        // The parameter takes a 0..1 value, so the plain value is mapped through its own range
        // first. The assert catches an unknown id only in debug builds.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // Sets a parameter and waits for the reconfiguration it may ask for.
    void setAndSettle (const juce::String& id, float plainValue)
    {
        set (id, plainValue);
        waitUntil ([this] { return processor->isConfigurationCurrent(); });
    }

    // Switches the default low cut off and makes `band` the only bell in use.
    void useSingleBell (int band, float frequency, float gainDb)
    {
        set ("b0_on", 0.0f);
        set (bandParamID (band, "on"), 1.0f);
        // Plain type value 0 is the bell.
        set (bandParamID (band, "type"), 0.0f);
        set (bandParamID (band, "freq"), frequency);
        set (bandParamID (band, "gain"), gainDb);
    }

    int numChannels() const { return processor->getTotalNumInputChannels(); }

    // Processes one block whose samples come from generate(channel, sampleIndex).
    juce::AudioBuffer<float> run (const std::function<float (int, int64_t)>& generate, int numSamples = -1)
    {
        const int n = numSamples < 0 ? blockSize : numSamples;
        juce::AudioBuffer<float> buffer (numChannels(), n);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int s = 0; s < n; ++s)
                buffer.setSample (ch, s, generate (ch, position + s));
        position += n;
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        return buffer;
    }

    static std::function<float (int, int64_t)> sine (double frequency, double rate, float amplitude = 0.5f)
    {
        // Phase comes from the absolute index alone. At 1000 Hz and 48000 Hz the period is 48
        // samples.
        return [=] (int, int64_t i) { return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) i / rate); };
    }

    std::unique_ptr<BrelkEQAudioProcessor> processor = std::make_unique<BrelkEQAudioProcessor>();
    double sampleRate;
    int blockSize;
    // Samples fed so far across all run calls.
    int64_t position = 0;
};
