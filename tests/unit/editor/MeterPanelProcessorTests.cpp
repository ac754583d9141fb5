/*
 * Runs the real processor with the meter panel and the master-check panel attached. A steady -23
 * dBFS 1 kHz sine must read -23 LUFS on both, and a click on the readouts must start the
 * measurement afresh. MeteredRig plays audio block by block and calls each panel's timer by hand.
 * The two counters carry over between play calls, so tick spacing stays even.
 */
#include <gtest/gtest.h>

#include "editor/panels/MasterCheckPanel.h"
#include "editor/panels/MeterPanel.h"
#include "editor/panels/MeterText.h"
#include "PanelTestHelpers.h"
#include "ProcessorRig.h"

#include <cmath>

namespace
{
    // The real processor and meters with both panels, their timers driven by the
    // amount of audio processed (33 ms and 100 ms of it) rather than by the clock.
    struct MeteredRig
    {
        MeteredRig()
        {
            rig.set ("b0_on", 0.0f);   // the default low cut: keep the signal untouched
            rig.processor->analysisEnabled.store (true);
            meters.setSize (176, 454);
            check.setSize (460, 340);
        }

        // The loop runs in whole blocks, so the time played is rounded up to the next block.
        void play (double seconds, float dbfs)
        {
            const auto amplitude = juce::Decibels::decibelsToGain (dbfs);
            const auto total = (int64_t) std::llround (seconds * rig.sampleRate);
            const auto meterTick = (int64_t) std::llround (0.033 * rig.sampleRate);
            const auto checkTick = (int64_t) std::llround (0.1 * rig.sampleRate);

            for (int64_t done = 0; done < total; done += rig.blockSize)
            {
                rig.run (ProcessorRig::sine (1000.0, rig.sampleRate, amplitude));
                sinceMeterTick += rig.blockSize;
                sinceCheckTick += rig.blockSize;

                // Subtracting the tick length rather than zeroing keeps the remainder. At 48 kHz
                // and 512-sample blocks, the 1584-sample meter tick then fires on average every
                // 3.1 blocks.
                if (sinceMeterTick >= meterTick)
                {
                    sinceMeterTick -= meterTick;
                    meters.timerCallback();
                }
                if (sinceCheckTick >= checkTick)
                {
                    sinceCheckTick -= checkTick;
                    check.timerCallback();
                }
            }
        }

        // Declared before the panels because members are built in order and the panels are built
        // from the processor the rig owns.
        ProcessorRig rig { 48000.0, 512 };
        MeterPanel meters { *rig.processor };
        MasterCheckPanel check { *rig.processor };
        int64_t sinceMeterTick = 0, sinceCheckTick = 0;
    };
}

TEST (MeterPanelWithProcessor, SineAtMinus23ReadsMinus23LufsAndAClickStartsAfresh)
{
    MeteredRig m;
    m.play (20.0, -23.0f);

    EXPECT_NEAR (m.meters.getDisplay().integratedLufs, -23.0f, 0.1f);
    EXPECT_NEAR (m.meters.getDisplay().shortTermLufs, -23.0f, 0.1f);
    EXPECT_NEAR (m.check.getIntegratedLufs(), -23.0f, 0.1f);
    EXPECT_EQ (MeterText::oneDecimal (m.meters.getDisplay().integratedLufs), "-23.0");
    EXPECT_LT (m.meters.getDisplay().truePeakDb, -22.0f);

    // (88, 60) lies in the LUFS readout. The click restarts the measurement, and the display drops
    // at once to its -60 floor.
    pressMouseAt (m.meters, { 88, 60 });
    EXPECT_EQ (MeterText::oneDecimal (m.meters.getDisplay().integratedLufs), "-60.0");
    EXPECT_EQ (m.meters.getDisplay().truePeakDb, -60.0f);
    // The master-check panel picks up the restart at its own next tick.
    m.check.timerCallback();
    EXPECT_EQ (m.check.getIntegratedLufs(), -60.0f);

    // Ten dB quieter: a measurement still holding the first 20 s would gate these
    // blocks out and stay near -23.
    m.play (3.0, -33.0f);
    // After the restart, 3 s of the quieter tone must read -33 on the loudness meter, the held
    // true peak and the check panel.
    EXPECT_NEAR (m.rig.processor->loudnessMeter.integratedLufs.load(), -33.0f, 0.15f);
    EXPECT_NEAR (m.rig.processor->truePeakMeter.heldPeakDb.load(), -33.0f, 0.2f);
    EXPECT_NEAR (m.check.getIntegratedLufs(), -33.0f, 0.15f);
}
