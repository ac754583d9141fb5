#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    void setChoice (juce::AudioPluginInstance& plugin, const char* name, int index, int numChoices)
    {
        HostedPlugin::findByName (plugin, name)->setValueNotifyingHost ((float) index / (float) (numChoices - 1));
    }

    void setSwitch (juce::AudioPluginInstance& plugin, const juce::String& name, bool on)
    {
        HostedPlugin::findByName (plugin, name)->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    void processSilence (juce::AudioPluginInstance& plugin, int blocks, int blockSize, bool pause)
    {
        juce::AudioBuffer<float> buffer (plugin.getTotalNumInputChannels(), blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            plugin.processBlock (buffer, midi);
            if (pause)
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    struct ImpulseResponse
    {
        int peakIndex = -1;
        float peak = 0.0f;
        float energy = 0.0f;
    };

    ImpulseResponse sendImpulse (juce::AudioPluginInstance& plugin, int blockSize, int length)
    {
        ImpulseResponse result;
        juce::AudioBuffer<float> buffer (plugin.getTotalNumInputChannels(), blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += blockSize)
        {
            buffer.clear();
            if (start == 0)
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    buffer.setSample (ch, 0, 1.0f);
            plugin.processBlock (buffer, midi);
            for (int s = 0; s < blockSize; ++s)
            {
                const float v = buffer.getSample (0, s);
                result.energy += v * v;
                if (std::abs (v) > result.peak)
                {
                    result.peak = std::abs (v);
                    result.peakIndex = start + s;
                }
            }
        }
        return result;
    }

    class HostLatency : public ::testing::TestWithParam<double> {};
}

// For every mode, oversampling factor and phase-fix setting, an impulse through a flat curve
// comes out whole at exactly the latency the plug-in reports.
TEST_P (HostLatency, ImpulseArrivesAtTheReportedLatency)
{
    const double sampleRate = GetParam();
    const int blockSize = 512;

    for (int mode = 0; mode < 3; ++mode)
        for (int osMode = 0; osMode < 4; ++osMode)
            for (bool phaseFix : { false, true })
            {
                SCOPED_TRACE (juce::String ("mode ") + juce::String (mode) + " os " + juce::String (osMode) + " phase fix " + juce::String ((int) phaseFix));
                auto plugin = HostedPlugin::create (sampleRate, blockSize);
                ASSERT_NE (plugin, nullptr);
                plugin->prepareToPlay (sampleRate, blockSize);

                for (int band = 1; band <= 3; ++band)
                    setSwitch (*plugin, "Band " + juce::String (band) + " On", false);
                setChoice (*plugin, "Processing Mode", mode, 3);
                setChoice (*plugin, "Oversampling", osMode, 4);
                setSwitch (*plugin, "Phase Fix", phaseFix);

                // Parameter changes reach the plug-in with the next block; the
                // reconfiguration and the latency report follow on the message thread.
                processSilence (*plugin, 1, blockSize, false);
                HostedPlugin::pumpMessages (50);
                // Let the worker threads build and hand over the first kernels.
                for (int i = 0; i < 10; ++i)
                {
                    processSilence (*plugin, 10, blockSize, true);
                    HostedPlugin::pumpMessages (5);
                }

                const int latency = plugin->getLatencySamples();
                const auto response = sendImpulse (*plugin, blockSize, latency + 4 * blockSize);
                EXPECT_EQ (response.peakIndex, latency);
                EXPECT_NEAR (response.energy, 1.0f, 0.05f);
                if (mode == 0 && osMode == 0)
                    EXPECT_NEAR (response.peak, 1.0f, 0.02f);
                plugin->releaseResources();
            }
}

INSTANTIATE_TEST_SUITE_P (Rates, HostLatency, ::testing::Values (44100.0, 48000.0));
