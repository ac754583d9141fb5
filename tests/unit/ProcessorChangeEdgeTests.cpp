// A gain step or a change of the phase correction, made while two tones play over quiet
// pink noise, is heard as a smooth change in every processing mode: no window after it
// peaks more than 1 dB above the louder of the processor held at the old and at the new
// setting, neither over the whole band nor above 10 kHz, where a step in a gain or a
// restarted convolution shows as a click (pink noise alone would mask it there).

#include "PinkNoise.h"
#include "ProcessorRig.h"
#include "eq/BandState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
    constexpr int blockSize = 512;
    constexpr int changeBlock = 12;
    constexpr int numBlocks = changeBlock + 12;
    constexpr int windowLength = 2400;   // 50 ms
    constexpr int changeAt = changeBlock * blockSize;
    constexpr int numSamples = numBlocks * blockSize;

    using Settings = std::vector<std::pair<const char*, float>>;

    struct Mode
    {
        const char* name;
        float procMode;
        bool phaseFix;
        int latency;   // tells when the mode is in force
    };

    const Mode modes[] = { { "Zero Latency", 0.0f, false, 0 }, { "Zero Latency with Phase Fix", 0.0f, true, 512 },
                           { "Natural Phase", 1.0f, false, 256 }, { "Linear Phase", 2.0f, false, 2048 } };

    void apply (ProcessorRig& rig, const Settings& settings)
    {
        for (const auto& [id, value] : settings)
            rig.set (id, value);
    }

    // Every running worker has built what was asked of it: a new kernel is taken by the
    // next block.
    bool kernelsBuilt (BrelkEQAudioProcessor& p)
    {
        const auto idle = [] (KernelWorkerThread& w) { return ! w.isThreadRunning() || w.isWorkerIdle(); };
        return idle (p.phaseProcessor) && idle (p.phaseFix);
    }

    // 80 Hz and 1 kHz over pink noise 40 dB down, from sample `start` of the rig's stream.
    struct TonesOverNoise
    {
        int64_t start = 0;
        PinkNoise noise[2] { PinkNoise (5), PinkNoise (6) };

        float at (int channel, int64_t sample)
        {
            const double t = (double) (sample - start) / 48000.0;
            return 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 80.0 * t)
                   + 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t + channel)
                   + 0.01f * noise[channel].next();
        }
    };

    // The processor in `mode` with a curve whose phase differs between the Phase Fix modes
    // (a steep low cut and a bell below 350 Hz), run on silence until its kernels are in
    // force, then fed TonesOverNoise with `change` applied before block changeBlock. Between
    // blocks it waits for any kernel asked for, so that the next block takes it up. The
    // two channels one after the other.
    std::vector<float> render (const Mode& mode, const Settings& before, const Settings& change)
    {
        ProcessorRig rig (48000.0, blockSize);
        rig.set ("procMode", mode.procMode);
        rig.set ("phaseFix", mode.phaseFix ? 1.0f : 0.0f);
        rig.set ("b0_slope", 4.0f);
        rig.set ("b0_freq", 60.0f);
        rig.useSingleBell (1, 200.0f, 6.0f);
        rig.set ("b0_on", 1.0f);
        apply (rig, before);

        auto& p = *rig.processor;
        EXPECT_TRUE (waitUntil ([&] { runMessageLoop (1); return p.isConfigurationCurrent() && p.getLatencySamples() == mode.latency; }))
            << mode.name << " never came into force";

        const auto silence = [] (int, int64_t) { return 0.0f; };
        EXPECT_TRUE (waitUntil ([&]
        {
            const bool built = kernelsBuilt (p);
            rig.run (silence);
            return built && ! p.phaseFix.isKernelWaiting() && ! p.phaseProcessor.isKernelWaiting();
        })) << "no kernel arrived";

        for (int i = 0; i < 16; ++i)   // past the crossfade
            rig.run (silence);

        TonesOverNoise input { rig.position };
        std::vector<float> out ((size_t) (2 * numSamples));

        for (int b = 0; b < numBlocks; ++b)
        {
            if (b == changeBlock && ! change.empty())
            {
                apply (rig, change);
                runMessageLoop (30);   // as a host's control thread would, whatever the change asks for
            }

            const auto block = rig.run ([&] (int ch, int64_t i) { return input.at (ch, i); });
            EXPECT_TRUE (waitUntil ([&] { return kernelsBuilt (p); })) << "no kernel arrived";

            for (int ch = 0; ch < 2; ++ch)
                std::copy (block.getReadPointer (ch), block.getReadPointer (ch) + blockSize,
                           out.begin() + ch * numSamples + b * blockSize);
        }

        return out;
    }

    std::vector<float> above10kHz (std::vector<float> signal)
    {
        auto band = std::make_unique<BandState>();
        band->type = 3;
        band->slopeDbPerOct = 120;
        band->frequency = 10000.0f;
        band->prepare (48000.0, 2);

        for (int ch = 0; ch < 2; ++ch)
            band->processChannel (signal.data() + ch * numSamples, numSamples, ch);

        return signal;
    }

    float peakIn (const std::vector<float>& s, int from)
    {
        float peak = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = from; i < from + windowLength; ++i)
                peak = std::max (peak, std::abs (s[(size_t) (ch * numSamples + i)]));
        return peak;
    }

    // The worst window from the change on: dB of its peak over the louder held render's.
    double worstExcessDb (const std::vector<float>& changed, const std::vector<float>& held,
                          const std::vector<float>& reached)
    {
        double worst = -1000.0;

        for (int from = changeAt; from + windowLength <= numSamples; from += windowLength)
        {
            const float louder = std::max (peakIn (held, from), peakIn (reached, from));
            worst = std::max (worst, 20.0 * std::log10 (std::max (peakIn (changed, from), 1.0e-9f) / std::max (louder, 1.0e-9f)));
        }

        return worst;
    }

    struct Change
    {
        const char* name;
        Settings before, after;
    };

    void expectSmooth (const Mode& mode, const Change& c)
    {
        const auto changed = render (mode, c.before, c.after);
        auto reachedSettings = c.before;
        reachedSettings.insert (reachedSettings.end(), c.after.begin(), c.after.end());
        const auto held = render (mode, c.before, {});
        const auto reached = render (mode, reachedSettings, {});

        const double whole = worstExcessDb (changed, held, reached);
        const double high = worstExcessDb (above10kHz (changed), above10kHz (held), above10kHz (reached));
        EXPECT_LE (whole, 1.0) << mode.name << ": " << c.name;
        EXPECT_LE (high, 1.0) << mode.name << ": " << c.name << ", above 10 kHz";
        std::printf ("[ %s ] %s: %+.2f dB, above 10 kHz %+.2f dB\n", mode.name, c.name, whole, high);
    }
}

TEST (ProcessorChangeEdges, GainStepsAreRampedInEveryMode)
{
    const Change changes[] = {
        { "output gain 0 -> +12 dB", { { "outGain", 0.0f } }, { { "outGain", 12.0f } } },
        { "output gain -24 -> +24 dB", { { "outGain", -24.0f } }, { { "outGain", 24.0f } } },
        { "input gain 0 -> +12 dB", { { "inGain", 0.0f } }, { { "inGain", 12.0f } } },
    };

    for (const auto& mode : modes)
        for (const auto& c : changes)
            expectSmooth (mode, c);
}

TEST (ProcessorChangeEdges, PhaseFixModeAndAmountChangesCrossfadeTheCorrection)
{
    const Change changes[] = {
        { "Safe -> Strong", { { "pfMode", 0.0f } }, { { "pfMode", 2.0f } } },
        { "amount 0.5 -> 1", { { "phaseFixAmt", 0.5f } }, { { "phaseFixAmt", 1.0f } } },
    };

    for (const auto& c : changes)
        expectSmooth (modes[1], c);
}
