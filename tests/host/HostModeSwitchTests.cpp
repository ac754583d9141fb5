// A change of processing mode, oversampling or phase fix while audio plays in real time is
// heard as two short crossfades and nothing else: from the equalised signal to the input
// delayed by the new latency, and from it to the new configuration, which starts with the
// recent input in its history. Judged window by window against renders that held the old
// and the new settings throughout, and against the delayed input itself: on noise no
// window falls far below all of them (no gap), and on a low tone over quiet noise no
// window's top octaves rise above them (no click).

#include "ChangeWindows.h"
#include "HostedPlugin.h"
#include "PinkNoise.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int changeBlock = 60;                     // 0.64 s of playing first
    constexpr int numBlocks = changeBlock + 180;         // then almost two seconds
    constexpr size_t windowLength = 240;                 // 5 ms

    struct Settings
    {
        int mode = 0, osMode = 0;
        bool phaseFix = false;
    };

    void set (juce::AudioPluginInstance& plugin, const char* name, float normalised)
    {
        HostedPlugin::findByName (plugin, name)->setValueNotifyingHost (normalised);
    }

    void apply (juce::AudioPluginInstance& plugin, const Settings& s)
    {
        set (plugin, "Processing Mode", (float) s.mode / 2.0f);
        set (plugin, "Oversampling", (float) s.osMode / 3.0f);
        set (plugin, "Phase Fix", s.phaseFix ? 1.0f : 0.0f);
    }

    // A 48 dB/oct Low Cut at 100 Hz and a +12 dB Bell at 1 kHz.
    std::unique_ptr<juce::AudioPluginInstance> makePlugin (const Settings& s, bool offline)
    {
        auto plugin = HostedPlugin::create (sampleRate, blockSize);
        if (plugin == nullptr)
            return plugin;

        plugin->setNonRealtime (offline);
        plugin->prepareToPlay (sampleRate, blockSize);
        const auto frequency = [] (double hz) { return (float) (std::log (hz / 20.0) / std::log (1000.0)); };
        set (*plugin, "Band 1 Type", 3.0f / 7.0f);
        set (*plugin, "Band 1 Freq", frequency (100.0));
        set (*plugin, "Band 1 Slope", 4.0f / 6.0f);
        set (*plugin, "Band 2 Type", 0.0f);
        set (*plugin, "Band 2 Freq", frequency (1000.0));
        set (*plugin, "Band 2 Gain", (12.0f + 30.0f) / 60.0f);
        set (*plugin, "Band 3 On", 0.0f);
        apply (*plugin, s);
        return plugin;
    }

    struct Input
    {
        changeWindows::Signal left, right;
    };

    Input pinkNoise()
    {
        Input in;
        PinkNoise l (11, 0.2f), r (12, 0.2f);
        for (int i = 0; i < numBlocks * blockSize; ++i)
        {
            in.left.push_back (l.next());
            in.right.push_back (r.next());
        }
        return in;
    }

    Input toneOverNoise()
    {
        Input in;
        PinkNoise l (21, 0.005f), r (22, 0.005f);
        for (int i = 0; i < numBlocks * blockSize; ++i)
        {
            const auto tone = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 200.0 * i / sampleRate);
            in.left.push_back (tone + l.next());
            in.right.push_back (tone + r.next());
        }
        return in;
    }

    // The plug-in's latency once it has settled (its own answer, as a host asks it).
    int settledLatency (juce::AudioPluginInstance& plugin)
    {
        int latency = HostedPlugin::latencyAskedOfPlugin (plugin);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (1);
        for (int same = 0; same < 20 && std::chrono::steady_clock::now() < deadline;)
        {
            HostedPlugin::pumpMessages (5);
            const int now = HostedPlugin::latencyAskedOfPlugin (plugin);
            same = now == latency ? same + 1 : 0;
            latency = now;
        }
        return latency;
    }

    // The left channel of the input through the plug-in, block by block. In real time the
    // blocks are paced as a device would call them, and the change arrives with block
    // changeBlock as automation does, on the thread that runs the blocks.
    changeWindows::Signal render (juce::AudioPluginInstance& plugin, const Input& in, const Settings* change, bool paced)
    {
        changeWindows::Signal out;
        out.reserve ((size_t) (numBlocks * blockSize));
        std::atomic<int> blocksDone { 0 };
        juce::AudioBuffer<float> buffer (plugin.getTotalNumInputChannels(), blockSize);
        juce::MidiBuffer midi;
        const auto blockTime = std::chrono::microseconds ((int64_t) (1.0e6 * blockSize / sampleRate));
        const auto start = std::chrono::steady_clock::now();

        std::thread audio ([&]
        {
            for (int b = 0; b < numBlocks; ++b)
            {
                if (paced)
                    std::this_thread::sleep_until (start + b * blockTime);

                if (change != nullptr && b == changeBlock)
                    apply (plugin, *change);

                for (int s = 0; s < blockSize; ++s)
                {
                    buffer.setSample (0, s, in.left[(size_t) (b * blockSize + s)]);
                    buffer.setSample (1, s, in.right[(size_t) (b * blockSize + s)]);
                }

                plugin.processBlock (buffer, midi);
                out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
                ++blocksDone;
            }
        });

        // The message thread keeps running meanwhile, as in a host.
        while (blocksDone.load() < numBlocks)
            HostedPlugin::pumpMessages (2);
        audio.join();
        return out;
    }

    changeWindows::Signal steadyRender (const Settings& s, const Input& in, int& latency)
    {
        auto plugin = makePlugin (s, true);
        latency = settledLatency (*plugin);
        return render (*plugin, in, nullptr, false);
    }

    // How long the output was the delayed input alone, in ms: the samples after the change
    // where it equals that input exactly.
    double delayedStretchMs (const changeWindows::Signal& changed, const changeWindows::Signal& delayedInput)
    {
        int alone = 0;
        for (size_t i = (size_t) (changeBlock * blockSize); i < changed.size(); ++i)
            if (changed[i] == delayedInput[i] && delayedInput[i] != 0.0f)
                ++alone;
        return 1000.0 * alone / sampleRate;
    }

    struct Case
    {
        const char* name;
        Settings from, to;
    };
}

TEST (HostModeSwitch, AChangeIsHeardAsTwoShortCrossfades)
{
    const Case cases[] = {
        { "Zero Latency -> Linear Phase", { 0, 0, false }, { 2, 0, false } },
        { "Natural Phase -> Linear Phase", { 1, 0, false }, { 2, 0, false } },
        { "Linear Phase -> Zero Latency", { 2, 0, false }, { 0, 0, false } },
        { "Zero Latency, 1x -> 8x", { 0, 0, false }, { 0, 3, false } },
        { "Linear Phase, 1x -> 8x", { 2, 0, false }, { 2, 3, false } },
        { "Zero Latency, Phase Fix on", { 0, 0, false }, { 0, 0, true } },
    };

    const Input noise = pinkNoise(), tone = toneOverNoise();
    const size_t from = (size_t) (changeBlock * blockSize) - windowLength;
    const size_t to = (size_t) (numBlocks * blockSize);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        for (const auto* input : { &noise, &tone })
        {
            const bool onNoise = input == &noise;
            int oldLatency = 0, newLatency = 0;
            const auto before = steadyRender (c.from, *input, oldLatency);
            const auto after = steadyRender (c.to, *input, newLatency);
            const auto delayedInput = changeWindows::delayed (input->left, newLatency);

            auto plugin = makePlugin (c.from, false);
            ASSERT_NE (plugin, nullptr);
            ASSERT_EQ (settledLatency (*plugin), oldLatency);
            const auto changed = render (*plugin, *input, &c.to, true);
            EXPECT_EQ (settledLatency (*plugin), newLatency);

            if (onNoise)
            {
                const auto j = changeWindows::judge (changed, { &before, &after, &delayedInput }, from, to, windowLength);
                EXPECT_LE (j.worstDropDb, 6.0) << "a gap " << (double) j.dropWindow * 5.0 - 5.0 << " ms after the change";
                std::printf ("[ %s ] noise: the deepest window %.1f dB below the quietest steady state; "
                             "the delayed input alone for %.0f ms\n",
                             c.name, j.worstDropDb, delayedStretchMs (changed, delayedInput));
            }
            else
            {
                const auto high = [] (const changeWindows::Signal& s) { return changeWindows::highBand (s, sampleRate, 8000.0); };
                const auto changedHigh = high (changed), beforeHigh = high (before), afterHigh = high (after),
                           delayedHigh = high (delayedInput);
                const auto j = changeWindows::judge (changedHigh, { &beforeHigh, &afterHigh, &delayedHigh }, from, to, windowLength);
                EXPECT_LE (j.worstRiseDb, 1.0) << "a click " << (double) j.riseWindow * 5.0 - 5.0 << " ms after the change";
                std::printf ("[ %s ] tone: above 8 kHz at most %+.1f dB over the loudest steady state\n", c.name, j.worstRiseDb);
            }

            plugin->releaseResources();
        }
    }
}
