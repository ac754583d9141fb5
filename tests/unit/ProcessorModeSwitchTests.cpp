// Offline, a change of processing mode, oversampling or phase fix in the middle of a render
// is heard as two short crossfades, as in real time: the output fades to the input delayed
// by the new latency, the new configuration is built on the rendering thread from the
// input so far, and it fades in, with no gap and no click, and the same on every run.

#include "ChangeWindows.h"
#include "PinkNoise.h"
#include "ProcessorRig.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int blockSize = 512;
    constexpr int changeBlock = 40;
    constexpr int numBlocks = changeBlock + 60;

    struct Settings
    {
        int mode = 0, osMode = 0;
        bool phaseFix = false;
    };

    void apply (ProcessorRig& rig, const Settings& s)
    {
        rig.set ("procMode", (float) s.mode);
        rig.set ("osMode", (float) s.osMode);
        rig.set ("phaseFix", s.phaseFix ? 1.0f : 0.0f);
    }

    // The left channel of pink noise (or a 200 Hz tone over quiet noise) through a 48 dB/oct
    // Low Cut at 100 Hz and a +12 dB Bell at 1 kHz, rendered offline; the settings change to
    // `after` with block changeBlock.
    changeWindows::Signal render (const Settings& before, const Settings& after, bool tone)
    {
        ProcessorRig rig;
        rig.processor->setNonRealtime (true);
        rig.set ("b0_type", 3.0f);
        rig.set ("b0_freq", 100.0f);
        rig.set ("b0_slope", 4.0f);
        rig.set ("b1_freq", 1000.0f);
        rig.set ("b1_gain", 12.0f);
        rig.set ("b2_on", 0.0f);
        apply (rig, before);

        PinkNoise left (3, tone ? 0.005f : 0.2f), right (4, tone ? 0.005f : 0.2f);
        changeWindows::Signal out;

        for (int b = 0; b < numBlocks; ++b)
        {
            if (b == changeBlock)
                apply (rig, after);

            const auto block = rig.run ([&] (int ch, int64_t i)
            {
                const float t = tone ? 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 200.0 * (double) i / 48000.0) : 0.0f;
                return t + (ch == 0 ? left.next() : right.next());
            });
            out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
        }

        return out;
    }

    changeWindows::Signal input (bool tone)
    {
        PinkNoise left (3, tone ? 0.005f : 0.2f), right (4, tone ? 0.005f : 0.2f);
        changeWindows::Signal in;
        for (int i = 0; i < numBlocks * blockSize; ++i)
        {
            const float t = tone ? 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 200.0 * (double) i / 48000.0) : 0.0f;
            in.push_back (t + left.next());
            right.next();
        }
        return in;
    }
}

TEST (ProcessorModeSwitch, OfflineAChangeIsHeardAsTwoShortCrossfades)
{
    const struct { const char* name; Settings from, to; int newLatency; } cases[] = {
        { "Zero Latency -> Linear Phase", { 0, 0, false }, { 2, 0, false }, 2048 },
        { "Linear Phase -> Zero Latency", { 2, 0, false }, { 0, 0, false }, 0 },
        { "Natural Phase -> Linear Phase, 8x", { 1, 0, false }, { 2, 3, false }, -1 },
        { "Zero Latency, Phase Fix on", { 0, 0, false }, { 0, 0, true }, 512 },
    };

    const size_t from = (size_t) (changeBlock * blockSize) - 240, to = (size_t) (numBlocks * blockSize);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int newLatency = c.newLatency;
        if (newLatency < 0)
        {
            ProcessorRig probe;
            apply (probe, c.to);
            newLatency = probe.processor->readPlan().latencySamples();
        }

        for (bool tone : { false, true })
        {
            const auto changed = render (c.from, c.to, tone);
            EXPECT_EQ (changed, render (c.from, c.to, tone)) << "the same on every run";

            const auto before = render (c.from, c.from, tone), after = render (c.to, c.to, tone);
            const auto delayedInput = changeWindows::delayed (input (tone), newLatency);

            if (! tone)
            {
                const auto j = changeWindows::judge (changed, { &before, &after, &delayedInput }, from, to, 240);
                EXPECT_LE (j.worstDropDb, 6.0) << "a gap in window " << j.dropWindow;
            }
            else
            {
                const auto high = [] (const changeWindows::Signal& s) { return changeWindows::highBand (s, 48000.0, 8000.0); };
                const auto h = high (changed), hb = high (before), ha = high (after), hd = high (delayedInput);
                const auto j = changeWindows::judge (h, { &hb, &ha, &hd }, from, to, 240);
                EXPECT_LE (j.worstRiseDb, 1.0) << "a click in window " << j.riseWindow;
            }
        }
    }
}
