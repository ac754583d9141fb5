/*
 * Wraps each processBlock in a ScopedLockCount and expects zero lock calls. It runs across
 * processing modes, two oversampling modes and phaseFix on and off, with band, solo, phase-fix and
 * bypass parameters changed before every block. The test is skipped where the counter cannot
 * intercept lock calls.
 */
#include "LockCounter.h"
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <thread>

// The audio thread never blocks on a lock, also while every kind of parameter moves
// each block and the workers are rebuilding. The state lock's try-lock is allowed.
TEST (AudioThreadLocks, SteadyProcessingUnderAutomationTakesNoLockInAnyMode)
{
    if (! ScopedLockCount::isAvailable())
        GTEST_SKIP() << "the sanitiser intercepts the lock calls in this build";

    for (int procMode = 0; procMode < 3; ++procMode)
        for (int osMode : { 0, 2 })
            for (bool phaseFix : { false, true })
            {
                SCOPED_TRACE (testing::Message() << "mode " << procMode << " os " << osMode << " phase fix " << phaseFix);
                ProcessorRig rig;
                rig.processor->analysisEnabled = true;
                rig.set ("b5_on", 1.0f);
                rig.set ("b5_dyn", 1.0f);
                rig.set ("b9_on", 1.0f);
                rig.set ("autoGain", 1.0f);
                rig.setAndSettle ("procMode", (float) procMode);
                rig.setAndSettle ("osMode", (float) osMode);
                rig.setAndSettle ("phaseFix", phaseFix ? 1.0f : 0.0f);

                juce::Random random (11);
                juce::AudioBuffer<float> buffer (rig.numChannels(), rig.blockSize);
                juce::MidiBuffer midi;
                int64_t locks = 0;

                for (int b = 0; b < 80; ++b)
                {
                    rig.set ("b5_freq", 200.0f + 40.0f * (float) b);
                    // b9_gain steps from -6 to +6 dB on a 13-block cycle. b9_solo is off for the
                    // first 15 of every 30 blocks. phaseFixAmt cycles 0, 0.25, 0.5, 0.75, 1.
                    // pfMode is 0, 1, 2, 0 over blocks 0–19, 20–39, 40–59 and 60–79.
                    rig.set ("b9_gain", (float) (b % 13) - 6.0f);
                    rig.set ("b9_solo", b % 30 < 15 ? 0.0f : 1.0f);
                    rig.set ("phaseFixAmt", (float) (b % 5) * 0.25f);
                    rig.set ("pfMode", (float) (b / 20 % 3));
                    if (b % 20 == 10)
                        rig.set ("bypass", b % 40 == 10 ? 1.0f : 0.0f);
                    if (b % 10 == 0)   // lets the workers finish builds, so hand-overs are exercised too
                        std::this_thread::sleep_for (std::chrono::milliseconds (5));

                    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                        for (int s = 0; s < buffer.getNumSamples(); ++s)
                            buffer.setSample (ch, s, 0.5f * (random.nextFloat() - 0.5f));

                    // Only processBlock is counted; the set calls and sleeps above run outside the
                    // scope.
                    ScopedLockCount counter;
                    rig.processor->processBlock (buffer, midi);
                    locks += counter.count();
                }

                EXPECT_EQ (locks, 0);
            }
}
