// The lives of processors in a host that creates and destroys them all the time: each one
// is prepared, runs blocks while another thread changes the mode, oversampling and phase
// fix, is prepared again while its worker builds, and is destroyed at once after another
// change. None may stall or crash, and (under the sanitisers, which run this too) none
// may race, leak or touch freed memory. BRELK_CHURN_LIVES sets how many (1000).

#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace
{
    void setModes (BrelkEQAudioProcessor& p, std::mt19937& rng)
    {
        const auto set = [&p] (const char* id, float plain)
        {
            auto* parameter = p.apvts.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        };

        set ("procMode", (float) (rng() % 3));
        set ("osMode", (float) (rng() % 4));
        set ("phaseFix", (float) (rng() % 2));
    }
}

TEST (ProcessorChurn, ProcessorsComeAndGoWhileTheirWorkersBuild)
{
    const int lives = juce::SystemStats::getEnvironmentVariable ("BRELK_CHURN_LIVES", "1000").getIntValue();
    std::mt19937 rng (2026);

    for (int life = 0; life < lives; ++life)
    {
        const int blockSize = rng() % 2 == 0 ? 64 : 512;
        auto p = std::make_unique<BrelkEQAudioProcessor>();
        p->setRateAndBufferSizeDetails (48000.0, blockSize);
        p->prepareToPlay (48000.0, blockSize);

        std::atomic<bool> stop { false };
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (life);
            while (! stop)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int s = 0; s < blockSize; ++s)
                        buffer.setSample (ch, s, 0.25f * (random.nextFloat() - 0.5f));
                p->processBlock (buffer, midi);
                ASSERT_TRUE (std::isfinite (buffer.getSample (0, blockSize - 1)));
            }
        });

        std::thread control ([&, seed = (unsigned) rng()]
        {
            std::mt19937 controlRng (seed);
            const int changes = 1 + (int) (controlRng() % 3);
            for (int c = 0; c < changes; ++c)
            {
                setModes (*p, controlRng);
                std::this_thread::sleep_for (std::chrono::milliseconds (controlRng() % 8));
            }
        });
        control.join();
        stop = true;
        audio.join();

        // Prepared again while the worker builds what the latest change asked for, then
        // destroyed at once after another change.
        setModes (*p, rng);
        p->prepareToPlay (48000.0, blockSize);
        setModes (*p, rng);
        p.reset();
    }
}
