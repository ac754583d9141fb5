#include "AllocationCounter.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <thread>

// The plug-in, loaded from its bundle, processes steady audio without a single heap
// allocation on the audio thread in any mode.
TEST (HostAllocation, SteadyProcessingAllocatesNothing)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "the sanitiser owns malloc in this build";

    for (int mode = 0; mode < 3; ++mode)
        for (int osMode = 0; osMode < 4; ++osMode)
            for (bool phaseFix : { false, true })
            {
                SCOPED_TRACE (testing::Message() << "mode " << mode << " os " << osMode << " phase fix " << phaseFix);
                auto plugin = HostedPlugin::create (48000.0, 512);
                ASSERT_NE (plugin, nullptr);
                plugin->prepareToPlay (48000.0, 512);
                HostedPlugin::findByName (*plugin, "Processing Mode")->setValueNotifyingHost (mode / 2.0f);
                HostedPlugin::findByName (*plugin, "Oversampling")->setValueNotifyingHost (osMode / 3.0f);
                HostedPlugin::findByName (*plugin, "Phase Fix")->setValueNotifyingHost (phaseFix ? 1.0f : 0.0f);
                HostedPlugin::findByName (*plugin, "Band 5 On")->setValueNotifyingHost (1.0f);
                HostedPlugin::findByName (*plugin, "Band 5 Gain")->setValueNotifyingHost (0.7f);

                // JUCE's hosting side allocates a little per block itself: count only what
                // happens while the plug-in's own code runs. JUCE 7.0.5's VST3 wrapper inside
                // the plug-in copies each bus's channel map per block (one small vector per
                // bus); that is counted apart and reported.
                const auto pluginCode = ScopedAllocationCount::findLoadedLibrary ("Brelk EQ.so");
                const auto wrapperBufferMapping = ScopedAllocationCount::findFunction ("Brelk EQ.so", "JuceVST3Component12processAudioIf");
                ASSERT_FALSE (pluginCode.isEmpty());
                ASSERT_FALSE (wrapperBufferMapping.isEmpty());
                int64_t wrapperAllocations = 0;

                juce::AudioBuffer<float> buffer (plugin->getTotalNumInputChannels(), 512);
                juce::MidiBuffer midi;
                juce::Random random (3);
                const auto processOne = [&]
                {
                    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                        for (int s = 0; s < 512; ++s)
                            buffer.setSample (ch, s, 0.5f * (random.nextFloat() - 0.5f));
                    ScopedAllocationCount counter (pluginCode, wrapperBufferMapping);
                    plugin->processBlock (buffer, midi);
                    wrapperAllocations += counter.setAsideCount();
                    return counter.count();
                };

                processOne();
                HostedPlugin::pumpMessages (50);
                for (int i = 0; i < 5; ++i)
                {
                    processOne();
                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
                    HostedPlugin::pumpMessages (5);
                }

                int64_t allocations = 0;
                wrapperAllocations = 0;
                for (int b = 0; b < 50; ++b)
                    allocations += processOne();
                EXPECT_EQ (allocations, 0) << "the latest from:\n" << ScopedAllocationCount::lastCountedStack();
                EXPECT_LE (wrapperAllocations, 50 * plugin->getBusCount (true));
                RecordProperty ("vst3WrapperAllocationsPerBlock", (int) (wrapperAllocations / 50));
                plugin->releaseResources();
            }
}

TEST (HostAllocation, CountingOnlyThePluginsCodeStillCatchesItsAllocations)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "the sanitiser owns malloc in this build";

    // The plug-in allocates when it creates its editor's parameter objects; with the
    // counter limited to the plug-in's code, those are still seen, and the host's own are not.
    auto plugin = HostedPlugin::create (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    const auto pluginCode = ScopedAllocationCount::findLoadedLibrary ("Brelk EQ.so");
    ASSERT_FALSE (pluginCode.isEmpty());

    juce::MemoryBlock state;
    {
        ScopedAllocationCount counter (pluginCode);
        plugin->getStateInformation (state);
        EXPECT_GT (counter.count(), 0);
    }
    {
        ScopedAllocationCount counter (pluginCode);
        std::vector<int> hostSide (1000);
        static void* volatile sink;
        sink = hostSide.data();
        EXPECT_EQ (counter.count(), 0);
    }
}
