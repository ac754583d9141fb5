#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <chrono>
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

    // Parameter changes reach the plug-in at once, but it reconfigures on a message
    // thread of its own and reports the new latency from there; under load that can
    // take a long time. Waits, for a minute at most, until the reported latency is what
    // the configuration needs (anything but zero, or zero) and has held for a while.
    int waitForSettledLatency (juce::AudioPluginInstance& plugin, int blockSize, bool expectLatency)
    {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::minutes (1);
        int latency = plugin.getLatencySamples();
        auto heldSince = Clock::now();
        int roundsHeld = 0;

        while (Clock::now() < deadline)
        {
            processSilence (plugin, 10, blockSize, true);
            HostedPlugin::pumpMessages (5);

            const int reported = plugin.getLatencySamples();
            if (reported != latency)
            {
                latency = reported;
                heldSince = Clock::now();
                roundsHeld = 0;
                continue;
            }
            if (expectLatency == (latency == 0))
                continue;
            if (++roundsHeld >= 10 && Clock::now() - heldSince >= std::chrono::milliseconds (400))
                break;
        }
        return latency;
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

                // The kernel workers build and hand over the first kernels meanwhile.
                const bool expectLatency = mode != 0 || osMode != 0 || phaseFix;
                int latency = waitForSettledLatency (*plugin, blockSize, expectLatency);
                auto response = sendImpulse (*plugin, blockSize, latency + 4 * blockSize);

                // A reconfiguration that was still on its way shows as a new latency
                // afterwards: the impulse then went through it, so settle and send again.
                HostedPlugin::pumpMessages (5);
                for (int retry = 0; retry < 3 && plugin->getLatencySamples() != latency; ++retry)
                {
                    latency = waitForSettledLatency (*plugin, blockSize, expectLatency);
                    response = sendImpulse (*plugin, blockSize, latency + 4 * blockSize);
                    HostedPlugin::pumpMessages (5);
                }

                EXPECT_EQ (plugin->getLatencySamples(), latency) << "the latency kept changing";
                EXPECT_EQ (response.peakIndex, latency);
                EXPECT_NEAR (response.energy, 1.0f, 0.05f);
                if (mode == 0 && osMode == 0)
                    EXPECT_NEAR (response.peak, 1.0f, 0.02f);
                plugin->releaseResources();
            }
}

INSTANTIATE_TEST_SUITE_P (Rates, HostLatency, ::testing::Values (44100.0, 48000.0));

// A host that asks the plug-in for its latency right after restoring a state gets the new
// figure at once: no message loop runs in between. A mode set through its parameter is told
// by the plug-in's announcer thread as soon as it wakes, never from inside the parameter
// callback (which may run on an audio thread, and holds the parameter's locks). JUCE's
// hosting, which keeps its own copy of the figure, hears of the change soon after (from
// the plug-in's message thread, as no editor is open).
TEST (HostLatencyReport, IsRightAsSoonAsAStateLoadReturnsAndSoonAfterAModeChange)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    juce::MemoryBlock linearPhase8x;
    int expected = 0;
    {
        auto source = HostedPlugin::create (sampleRate, blockSize);
        ASSERT_NE (source, nullptr);
        source->prepareToPlay (sampleRate, blockSize);
        setChoice (*source, "Processing Mode", 2, 3);
        setChoice (*source, "Oversampling", 3, 4);
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 60000.0;
        while ((expected = HostedPlugin::latencyAskedOfPlugin (*source)) <= 2048 && juce::Time::getMillisecondCounterHiRes() < deadline)
            juce::Thread::sleep (1);
        source->getStateInformation (linearPhase8x);
        source->releaseResources();
    }
    EXPECT_GT (expected, 2048) << "Linear Phase at 8x: the kernel's 2048 samples and the oversampler's";

    auto plugin = HostedPlugin::create (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    ASSERT_EQ (HostedPlugin::latencyAskedOfPlugin (*plugin), 0);

    plugin->setStateInformation (linearPhase8x.getData(), (int) linearPhase8x.getSize());
    EXPECT_EQ (HostedPlugin::latencyAskedOfPlugin (*plugin), expected) << "after the state load";

    // The announcer's figure, within a minute (microseconds, unless the machine is loaded).
    const auto toldSoon = [&] (int latency)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 60000.0;
        while (HostedPlugin::latencyAskedOfPlugin (*plugin) != latency && juce::Time::getMillisecondCounterHiRes() < deadline)
            juce::Thread::sleep (1);
        return HostedPlugin::latencyAskedOfPlugin (*plugin);
    };

    setChoice (*plugin, "Oversampling", 0, 4);
    EXPECT_EQ (toldSoon (2048), 2048) << "Linear Phase at 1x";

    const struct { int mode; bool phaseFix; int latency; } changes[] = {
        { 1, false, 256 }, { 0, false, 0 }, { 0, true, 512 }, { 2, true, 2048 }
    };

    for (const auto& change : changes)
    {
        setSwitch (*plugin, "Phase Fix", change.phaseFix);
        setChoice (*plugin, "Processing Mode", change.mode, 3);
        EXPECT_EQ (toldSoon (change.latency), change.latency) << "mode " << change.mode << ", phase fix " << change.phaseFix;
    }

    // The host is told.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    while (plugin->getLatencySamples() != 2048 && juce::Time::getMillisecondCounterHiRes() < deadline)
        HostedPlugin::pumpMessages (5);
    EXPECT_EQ (plugin->getLatencySamples(), 2048);

    // And the audio that follows is aligned with it.
    const auto response = sendImpulse (*plugin, blockSize, 2048 + 4 * blockSize);
    EXPECT_EQ (response.peakIndex, 2048);
    plugin->releaseResources();
}

// A host that queues a change for its next block (a script's, say) and exports straight
// after: the change reaches the plug-in on the audio thread, the plug-in tells the new
// latency before it builds anything, and the offline blocks of the export wait for the
// configuration, so the file starts exactly at the latency the host compensates.
TEST (HostLatencyReport, AChangeQueuedForTheNextBlockIsReportedAndAnExportRightAfterIsWhole)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    auto plugin = HostedPlugin::create (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    for (int band = 1; band <= 3; ++band)
        setSwitch (*plugin, "Band " + juce::String (band) + " On", false);
    processSilence (*plugin, 4, blockSize, false);

    // Off the message thread the hosting only queues the value for the next block.
    std::thread audio ([&]
    {
        setChoice (*plugin, "Processing Mode", 2, 3);
        setChoice (*plugin, "Oversampling", 3, 4);
        processSilence (*plugin, 1, blockSize, false);
    });
    audio.join();

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    while (HostedPlugin::latencyAskedOfPlugin (*plugin) <= 2048 && juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::Thread::sleep (1);
    const int latency = HostedPlugin::latencyAskedOfPlugin (*plugin);
    EXPECT_GT (latency, 2048) << "Linear Phase at 8x: the kernel's 2048 samples and the oversampler's";

    plugin->setNonRealtime (true);
    const auto response = sendImpulse (*plugin, blockSize, latency + 4 * blockSize);
    EXPECT_EQ (response.peakIndex, latency);
    EXPECT_NEAR (response.energy, 1.0f, 0.05f);
    plugin->releaseResources();
}
