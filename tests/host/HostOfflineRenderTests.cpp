#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <vector>

// A host rendering offline calls setNonRealtime (true) before prepareToPlay and then
// processes blocks as fast as it can, never pumping the plug-in's messages: every block
// must still be processed with the kernels of the settings in force for it.
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int renderLength = 144000;       // 3 s
    constexpr int firstImpulse = 960;          // 0.02 s
    constexpr int impulseSpacing = 24 * blockSize;   // 0.256 s, each response read alone; from the second on, at a block's start
    constexpr int changeBlock = 6 * 24;        // the gain change arrives with the block at 1.536 s, and an impulse with it
    constexpr int changeSample = changeBlock * blockSize;
    constexpr int window = 8192;               // read around the reported latency
    constexpr double phaseTolerance = 3.0;     // degrees; the oversamplers' rounded latency shifts 5 kHz by up to 2.3
    constexpr double sameTolerance = 0.001;    // dB, degrees: readings of one setting agree among themselves
    const double readFrequencies[] = { 100.0, 500.0, 1000.0, 2000.0, 5000.0 };

    // Normalised values: "Gain" is linear over -30..30 dB, "Freq" and "Q" logarithmic.
    constexpr float gainBefore = 36.0f / 60.0f;   // +6 dB
    constexpr float gainAfter = 42.0f / 60.0f;    // +12 dB

    struct Configuration
    {
        const char* name;
        int mode, osMode;
        bool phaseFix;
        // From the minimum-phase curve, in dB. Natural Phase's kernel of 10.7 ms smooths
        // the peak of a Q 1 bell by about 0.3 dB at +12 dB.
        double levelTolerance = 0.1;
    };

    struct Render
    {
        std::vector<float> left, right;
        int latency = 0;
    };

    void set (juce::AudioPluginInstance& plugin, const juce::String& name, float normalised)
    {
        auto* parameter = HostedPlugin::findByName (plugin, name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (normalised);
    }

    bool isImpulseTime (int sample)
    {
        return sample == firstImpulse || (sample > 0 && sample % impulseSpacing == 0);
    }

    // One +6 dB bell at 1 kHz, Q 1; bands 2 and 3 off. With changeGain, band 1 moves to
    // +12 dB with the block changeBlock.
    Render render (const Configuration& c, bool changeGain)
    {
        Render result;
        auto plugin = HostedPlugin::create (sampleRate, blockSize);
        EXPECT_NE (plugin, nullptr);
        if (plugin == nullptr)
            return result;

        plugin->setNonRealtime (true);
        plugin->prepareToPlay (sampleRate, blockSize);

        set (*plugin, "Band 1 Type", 0.0f);
        set (*plugin, "Band 1 Freq", (float) (std::log (1000.0 / 20.0) / std::log (1000.0)));
        set (*plugin, "Band 1 Q", (float) (std::log (10.0) / std::log (300.0)));
        set (*plugin, "Band 1 Gain", gainBefore);
        set (*plugin, "Band 2 On", 0.0f);
        set (*plugin, "Band 3 On", 0.0f);
        set (*plugin, "Processing Mode", (float) c.mode / 2.0f);
        set (*plugin, "Oversampling", (float) c.osMode / 3.0f);
        set (*plugin, "Phase Fix", c.phaseFix ? 1.0f : 0.0f);
        set (*plugin, "Phase Fix Amount", 1.0f);   // the full correction: zero phase at the latency

        juce::AudioBuffer<float> buffer (plugin->getTotalNumInputChannels(), blockSize);
        juce::MidiBuffer midi;
        result.left.reserve ((size_t) renderLength);
        result.right.reserve ((size_t) renderLength);

        for (int block = 0; block * blockSize < renderLength; ++block)
        {
            if (changeGain && block == changeBlock)
                set (*plugin, "Band 1 Gain", gainAfter);

            buffer.clear();
            for (int s = 0; s < blockSize; ++s)
                if (isImpulseTime (block * blockSize + s))
                    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                        buffer.setSample (ch, s, 1.0f);

            plugin->processBlock (buffer, midi);
            result.left.insert (result.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            result.right.insert (result.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + blockSize);
        }

        // The latency reaches the host through its message thread.
        const bool expectLatency = c.mode != 0 || c.osMode != 0 || c.phaseFix;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (1);
        while (expectLatency && plugin->getLatencySamples() == 0 && std::chrono::steady_clock::now() < deadline)
            HostedPlugin::pumpMessages (5);

        result.latency = plugin->getLatencySamples();
        plugin->releaseResources();
        return result;
    }

    // The response at f of the impulse sent at t, read from `window` samples around its
    // arrival at the reported latency, with the phase taken relative to that arrival:
    // zero for a linear-phase kernel and for a full phase correction.
    std::complex<double> responseAt (const Render& r, int t, int start, double f)
    {
        std::complex<double> sum;
        const auto w = -juce::MathConstants<double>::twoPi * f / sampleRate;

        for (int n = start; n < start + window; ++n)
            sum += (double) r.left[(size_t) n] * std::polar (1.0, w * (n - t - r.latency));

        return sum;
    }

    struct Reading
    {
        int impulse = 0;
        bool afterChange = false;
        std::vector<double> levels, phases;   // dB, degrees
    };

    // The responses that end before the change, and those of impulses sent with the
    // block that carries it or later: all of such an impulse's response comes from
    // the kernel of the new setting. The minimum-phase engine glides to new settings
    // (to those the first block brings, too), so in the zero-latency configurations the
    // first impulse after each setting is left out.
    std::vector<Reading> readImpulses (const Render& r, bool zeroLatency)
    {
        std::vector<Reading> readings;

        for (int t = firstImpulse; t < renderLength; t = (t / impulseSpacing + 1) * impulseSpacing)
        {
            // The first response starts before half a window: its window starts at 0.
            const int start = juce::jmax (0, t + r.latency - window / 2);
            const int end = start + window;
            const bool afterChange = t >= changeSample;

            if (end > renderLength || (! afterChange && end > changeSample))
                continue;

            if (zeroLatency && (t == firstImpulse || t == changeSample))
                continue;

            Reading reading { t, afterChange, {}, {} };
            for (auto f : readFrequencies)
            {
                const auto h = responseAt (r, t, start, f);
                reading.levels.push_back (20.0 * std::log10 (std::abs (h)));
                reading.phases.push_back (juce::radiansToDegrees (std::arg (h)));
            }
            readings.push_back (reading);
        }

        return readings;
    }

    // The curve as the minimum-phase engine applies it at the same oversampling factor:
    // the first settled response (+6 dB) and the last (+12 dB).
    struct Curves
    {
        std::vector<double> before, after;
    };

    Curves referenceCurves (int osMode)
    {
        const auto readings = readImpulses (render ({ "Zero Latency", 0, osMode, false }, true), true);
        Curves curves;
        if (readings.size() >= 2)
            curves = { readings.front().levels, readings.back().levels };
        return curves;
    }
}

TEST (HostOfflineRender, EveryImpulseReadsTheCurveAndRendersRepeatExactly)
{
    const Configuration configurations[] = {
        { "Natural Phase 1x", 1, 0, false, 0.35 }, { "Natural Phase 2x", 1, 1, false, 0.35 },
        { "Natural Phase 4x", 1, 2, false, 0.35 }, { "Natural Phase 8x", 1, 3, false, 0.35 },
        { "Linear Phase 1x", 2, 0, false },  { "Linear Phase 2x", 2, 1, false },
        { "Linear Phase 4x", 2, 2, false },  { "Linear Phase 8x", 2, 3, false },
        { "Zero Latency + Phase Fix 1x", 0, 0, true }, { "Zero Latency + Phase Fix 8x", 0, 3, true },
    };

    Curves references[4];
    for (int osMode = 0; osMode < 4; ++osMode)
    {
        references[osMode] = referenceCurves (osMode);
        ASSERT_EQ (references[osMode].before.size(), std::size (readFrequencies));
        // The reference itself shows the change: +6 dB, then +12 dB at 1 kHz.
        EXPECT_NEAR (references[osMode].before[2], 6.0, 0.1);
        EXPECT_NEAR (references[osMode].after[2], 12.0, 0.1);
    }

    for (const auto& c : configurations)
    {
        SCOPED_TRACE (c.name);
        const auto first = render (c, true);
        ASSERT_GT (first.latency, 0);

        const auto readings = readImpulses (first, c.mode == 0);
        ASSERT_FALSE (readings.empty());
        int before = 0, after = 0;

        for (const auto& reading : readings)
        {
            const auto& expected = reading.afterChange ? references[c.osMode].after : references[c.osMode].before;
            const auto& sameSetting = reading.afterChange ? readings.back() : readings.front();
            (reading.afterChange ? after : before)++;

            for (size_t k = 0; k < reading.levels.size(); ++k)
            {
                const auto where = testing::Message() << "impulse at " << reading.impulse << " ("
                                                      << (reading.afterChange ? "after" : "before") << " the change), "
                                                      << readFrequencies[k] << " Hz";
                EXPECT_NEAR (reading.levels[k], expected[k], c.levelTolerance) << where;
                EXPECT_NEAR (reading.phases[k], 0.0, phaseTolerance) << where;
                EXPECT_NEAR (reading.levels[k], sameSetting.levels[k], sameTolerance) << where;
                EXPECT_NEAR (reading.phases[k], sameSetting.phases[k], sameTolerance) << where;
            }
        }

        EXPECT_GE (before, 4);
        EXPECT_GE (after, 4);

        // The same input and changes give the same file, however the worker threads ran.
        const auto second = render (c, true);
        EXPECT_EQ (second.latency, first.latency);
        EXPECT_TRUE (second.left == first.left && second.right == first.right) << "the two renders differ";
    }
}
