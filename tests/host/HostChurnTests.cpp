// A host that creates and destroys instances all the time, as a session being edited does:
// each life creates an instance, prepares it, runs blocks while another thread changes the
// mode, oversampling and phase fix, prepares it again while its worker is building, and
// destroys it at once after yet another change. A thousand lives: none stalls (a call that
// has not returned after a minute fails the program and says which), none crashes, and the
// memory in use does not grow from life to life. BRELK_CHURN_LIVES sets another number.

#include "HostedPlugin.h"
#include "StressDriver.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace
{
    void setModes (juce::AudioPluginInstance& plugin, std::mt19937_64& rng)
    {
        HostedPlugin::findByName (plugin, "Processing Mode")->setValueNotifyingHost ((float) (rng() % 3) / 2.0f);
        HostedPlugin::findByName (plugin, "Oversampling")->setValueNotifyingHost ((float) (rng() % 4) / 3.0f);
        HostedPlugin::findByName (plugin, "Phase Fix")->setValueNotifyingHost ((float) (rng() % 2));
    }

    // The heap in use, mapped blocks included, over every arena.
    size_t bytesInUse()
    {
        const auto info = mallinfo2();
        return info.uordblks + info.hblkhd;
    }
}

TEST (HostChurn, AThousandLivesOfAnInstance)
{
    const auto seed = stress::announceSeed ("HostChurn");
    const int lives = juce::SystemStats::getEnvironmentVariable ("BRELK_CHURN_LIVES", "1000").getIntValue();
    std::mt19937_64 rng (seed);
    stress::WatchedThread message;

    // Another instance of the session stays loaded throughout, as in a host: the module is
    // not unloaded between lives.
    const auto neighbour = HostedPlugin::create (48000.0, 512);
    ASSERT_NE (neighbour, nullptr);
    size_t bytesAfterWarmUp = 0;
    double longestLifeMs = 0.0;

    for (int life = 0; life < lives; ++life)
    {
        const auto lifeStart = std::chrono::steady_clock::now();
        const int blockSize = (rng() % 2 == 0) ? 64 : 512;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        {
            const stress::TimedCall call (message.slot, "createPluginInstance");
            plugin = HostedPlugin::create (48000.0, blockSize);
        }
        ASSERT_NE (plugin, nullptr);
        {
            const stress::TimedCall call (message.slot, "prepareToPlay");
            plugin->prepareToPlay (48000.0, blockSize);
        }

        // Blocks on the audio thread while another thread changes the modes.
        std::atomic<bool> stop { false };
        std::thread audio ([&]
        {
            stress::WatchedThread watched;
            juce::AudioBuffer<float> buffer (plugin->getTotalNumInputChannels(), blockSize);
            juce::MidiBuffer midi;
            juce::Random random (life);
            while (! stop)
            {
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int s = 0; s < blockSize; ++s)
                        buffer.setSample (ch, s, 0.25f * (random.nextFloat() - 0.5f));
                const stress::TimedCall call (watched.slot, "processBlock");
                plugin->processBlock (buffer, midi);
            }
        });

        const auto changes = 1 + (int) (rng() % 3);
        const auto pauseMs = (int) (rng() % 20);
        std::thread control ([&]
        {
            stress::WatchedThread watched;
            std::mt19937_64 controlRng (rng());
            for (int c = 0; c < changes; ++c)
            {
                {
                    const stress::TimedCall call (watched.slot, "parameter changes from another thread");
                    setModes (*plugin, controlRng);
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (pauseMs));
            }
        });
        control.join();
        HostedPlugin::pumpMessages ((int) (rng() % 10));
        stop = true;
        audio.join();

        // Prepared again while the worker builds what the latest change asked for.
        {
            const stress::TimedCall call (message.slot, "parameter change, then prepareToPlay");
            setModes (*plugin, rng);
            plugin->releaseResources();
            plugin->prepareToPlay (48000.0, blockSize);
        }

        // And destroyed at once after another change.
        {
            const stress::TimedCall call (message.slot, "parameter change, then destruction");
            setModes (*plugin, rng);
            plugin.reset();
        }

        const double lifeMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - lifeStart).count();
        longestLifeMs = std::max (longestLifeMs, lifeMs);

        if (life == std::min (99, lives / 10))
            bytesAfterWarmUp = bytesInUse();
    }

    HostedPlugin::pumpMessages (50);
    const auto bytesAtEnd = bytesInUse();
    std::printf ("memory in use after %d lives %.1f MB, after %d %.1f MB; the longest life %.0f ms\n",
                 std::min (100, lives / 10 + 1), (double) bytesAfterWarmUp / 1.0e6, lives, (double) bytesAtEnd / 1.0e6, longestLifeMs);
    EXPECT_LT ((double) bytesAtEnd, (double) bytesAfterWarmUp + 8.0e6) << "memory grows from life to life";
}
