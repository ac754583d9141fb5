// How long a change of processing mode, oversampling or phase fix takes to be heard: while
// blocks of fresh noise run at real-time pace on an audio thread (their output checked to be
// finite), a control call switches from Zero Latency at 1x to each configuration and back.
// For each it reports the wall time of the call (making the slow parts while the old
// configuration plays, the blocks' fade to the delayed input, the build with the first
// kernels, the run over the latest input), the CPU time the call's thread spent on it, and
// how long the output was the delayed input alone, unequalised: the first build in the
// process (the FFT planner measures each size once) and the median of the following ones.

#include "processor/BrelkEQAudioProcessor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    double threadCpuMs()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
    }

    void setPlain (BrelkEQAudioProcessor& p, const juce::String& id, float value)
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    struct Plan
    {
        const char* name;
        int mode, osMode;
        bool phaseFix;
    };

    struct Timing
    {
        double wallMs = 0.0, cpuMs = 0.0, unequalisedMs = 0.0;
    };

    // Samples of output that were exactly the input delayed by the latency in force.
    std::atomic<int64_t> unequalisedSamples { 0 };

    // One control call that moves the processor to the plan, timed on the calling thread.
    Timing switchTo (BrelkEQAudioProcessor& p, const Plan& plan)
    {
        const auto unequalisedBefore = unequalisedSamples.load();
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        {
            const ReconfigurationBatch batch (p);
            setPlain (p, "procMode", (float) plan.mode);
            setPlain (p, "osMode", (float) plan.osMode);
            setPlain (p, "phaseFix", plan.phaseFix ? 1.0f : 0.0f);
        }
        Timing t { std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - wallStart).count(),
                   threadCpuMs() - cpuStart };
        // The blocks fade the new configuration in after the call: wait for a few of them.
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        t.unequalisedMs = 1000.0 * (double) (unequalisedSamples.load() - unequalisedBefore) / sampleRate;
        return t;
    }
}

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    BrelkEQAudioProcessor p;
    p.prepareToPlay (sampleRate, blockSize);

    // A curve with something in every region.
    const float frequencies[] = { 40.0f, 120.0f, 400.0f, 1500.0f, 5000.0f, 12000.0f };
    for (int b = 0; b < 6; ++b)
    {
        setPlain (p, bandParamID (b, "on"), 1.0f);
        setPlain (p, bandParamID (b, "type"), b == 0 ? 3.0f : 0.0f);
        setPlain (p, bandParamID (b, "freq"), frequencies[b]);
        setPlain (p, bandParamID (b, "gain"), b % 2 == 0 ? 4.0f : -3.0f);
    }

    std::atomic<bool> stop { false }, finite { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (1);
        std::vector<float> input;   // the left channel so far
        const auto blockTime = std::chrono::microseconds ((int64_t) (1.0e6 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();

        while (! stop)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < blockSize; ++s)
                    buffer.setSample (ch, s, 0.2f * (random.nextFloat() - 0.5f));
            const auto start = (int64_t) input.size();
            input.insert (input.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            p.processBlock (buffer, midi);
            const int latency = p.readPlan().latencySamples();
            for (int s = 0; s < blockSize; ++s)
                if (start + s >= latency && buffer.getSample (0, s) == input[(size_t) (start + s - latency)])
                    unequalisedSamples.fetch_add (1);
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < blockSize; ++s)
                    if (! std::isfinite (buffer.getSample (ch, s)))
                        finite = false;
            next += blockTime;
            std::this_thread::sleep_until (next);
        }
    });

    const Plan start { "Zero Latency 1x", 0, 0, false };
    const Plan plans[] = { { "Zero Latency 8x", 0, 3, false },   { "Zero Latency + Phase Fix 1x", 0, 0, true },
                           { "Zero Latency + Phase Fix 8x", 0, 3, true }, { "Natural Phase 1x", 1, 0, false },
                           { "Natural Phase 8x", 1, 3, false },  { "Linear Phase 1x", 2, 0, false },
                           { "Linear Phase 2x", 2, 1, false },   { "Linear Phase 4x", 2, 2, false },
                           { "Linear Phase 8x", 2, 3, false } };
    constexpr int repeats = 6;

    std::printf ("%-30s %34s %34s\n", "switch from Zero Latency 1x to", "first: wall / CPU / unequalised (ms)",
                 "median after: wall / CPU / unequal.");
    for (const auto& plan : plans)
    {
        std::vector<Timing> timings;
        for (int r = 0; r < repeats; ++r)
        {
            timings.push_back (switchTo (p, plan));
            switchTo (p, start);
        }

        std::vector<Timing> later (timings.begin() + 1, timings.end());
        std::sort (later.begin(), later.end(), [] (const Timing& a, const Timing& b) { return a.wallMs < b.wallMs; });
        const auto& median = later[later.size() / 2];
        std::printf ("%-30s %14.1f / %7.1f / %7.1f %14.1f / %7.1f / %7.1f\n", plan.name, timings[0].wallMs, timings[0].cpuMs,
                     timings[0].unequalisedMs, median.wallMs, median.cpuMs, median.unequalisedMs);
    }

    stop = true;
    audio.join();
    std::printf ("output finite: %s\n", finite ? "yes" : "NO");
    return finite ? 0 : 1;
}
