/*
 * Wraps each processBlock call in a ScopedAllocationCount and expects no allocation. It covers
 * every combination of procMode, osMode and phaseFix, and also an external sidechain layout. Each
 * rig first processes one block whose count is thrown away. Counting then runs over many blocks,
 * with parameters moved between them.
 */
#include "AllocationCounter.h"
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    struct Setting { int procMode; int osMode; bool phaseFix; bool analysis; };

    // Fills each block with noise in ±0.25, calling beforeBlock with the block index first. Only
    // processBlock sits inside the counter, so filling the buffer and the callback's work are
    // never counted.
    int64_t allocationsWhileProcessing (ProcessorRig& rig, int blocks, const std::function<void (int)>& beforeBlock)
    {
        // The fixed seed gives every run the same input.
        juce::Random random (7);
        juce::AudioBuffer<float> buffer (rig.numChannels(), rig.blockSize);
        juce::MidiBuffer midi;
        int64_t total = 0;
        for (int b = 0; b < blocks; ++b)
        {
            beforeBlock (b);
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int s = 0; s < buffer.getNumSamples(); ++s)
                    buffer.setSample (ch, s, 0.5f * (random.nextFloat() - 0.5f));

            ScopedAllocationCount counter;
            rig.processor->processBlock (buffer, midi);
            total += counter.count();
        }
        return total;
    }
}

TEST (AudioThreadAllocation, SteadyProcessingAllocatesNothingInAnyMode)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "the sanitiser owns malloc in this build";

    for (int procMode = 0; procMode < 3; ++procMode)
        for (int osMode = 0; osMode < 4; ++osMode)
            for (bool phaseFix : { false, true })
            {
                SCOPED_TRACE (testing::Message() << "mode " << procMode << " os " << osMode << " phase fix " << phaseFix);
                ProcessorRig rig;
                rig.processor->analysisEnabled = true;
                rig.set ("b5_dyn", 1.0f);
                rig.set ("b5_on", 1.0f);
                rig.set ("b9_on", 1.0f);
                rig.set ("b9_solo", 1.0f);
                rig.set ("autoGain", 1.0f);
                rig.set ("polFlip", 1.0f);
                rig.setAndSettle ("procMode", (float) procMode);
                rig.setAndSettle ("osMode", (float) osMode);
                rig.setAndSettle ("phaseFix", phaseFix ? 1.0f : 0.0f);
                // One uncounted block first, so anything the first processBlock sets up stays out
                // of the total.
                allocationsWhileProcessing (rig, 1, [] (int) {});

                // Steady blocks, band moves, bypass toggles and kernel hand-overs.
                const auto allocations = allocationsWhileProcessing (rig, 60, [&] (int b)
                {
                    rig.set ("b5_freq", 200.0f + 50.0f * (float) b);
                    // Bypass turns on before blocks 10 and 50 and off before 30. The sleeps every
                    // tenth block let the workers finish, so kernel hand-overs land inside counted
                    // blocks.
                    if (b % 20 == 10)
                        rig.set ("bypass", b % 40 == 10 ? 1.0f : 0.0f);
                    if (b % 10 == 0)
                        std::this_thread::sleep_for (std::chrono::milliseconds (10));
                });
                // On failure, this prints the stack ScopedAllocationCount kept for the latest
                // counted allocation.
                EXPECT_EQ (allocations, 0) << "the latest from:\n" << ScopedAllocationCount::lastCountedStack();
            }
}

TEST (AudioThreadAllocation, ExternalSidechainAllocatesNothing)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "the sanitiser owns malloc in this build";

    ProcessorRig rig;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (rig.processor->setBusesLayout (layout));
    rig.prepare();
    // Two stereo inputs make one four-channel buffer, so the second pair feeds b5_extsc.
    ASSERT_EQ (rig.numChannels(), 4);

    rig.set ("b5_on", 1.0f);
    rig.set ("b5_dyn", 1.0f);
    rig.set ("b5_extsc", 1.0f);
    allocationsWhileProcessing (rig, 1, [] (int) {});
    EXPECT_EQ (allocationsWhileProcessing (rig, 40, [] (int) {}), 0);
}
