// Cost of the analysis feeding per second of stereo 48 kHz audio in 512-sample blocks,
// and the loudness meter against libebur128 doing the same work on the same signal.
// The "audio_s_per_s" counter is the real-time factor: seconds of audio per second of CPU.

#include <benchmark/benchmark.h>

#include "BenchPath.h"

#include "analysis/CorrelationMeter.h"
#include "analysis/LoudnessMeter.h"
#include "analysis/SpectrumAnalyser.h"
#include "analysis/TruePeakMeter.h"

#include <ebur128.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numChannels = 2;
    constexpr int secondSamples = 48000;

    // One second of a stereo programme-like signal: partly correlated noise plus tones.
    const juce::AudioBuffer<float>& testSecond()
    {
        static const auto buffer = []
        {
            juce::AudioBuffer<float> b (numChannels, secondSamples);
            std::mt19937 rng (1);
            std::normal_distribution<float> noise (0.0f, 0.05f);

            for (int i = 0; i < secondSamples; ++i)
            {
                const auto common = noise (rng);
                const auto tone = 0.2f * (float) std::sin (6.283185307179586 * 440.0 * i / sampleRate);
                b.setSample (0, i, common + noise (rng) + tone);
                b.setSample (1, i, common - noise (rng) + 0.5f * tone);
            }

            return b;
        }();
        return buffer;
    }

    // The second cut into host-sized blocks that refer to it without copying.
    struct Blocks
    {
        Blocks()
        {
            const auto& source = testSecond();

            for (int start = 0; start < secondSamples; start += blockSize)
            {
                const auto n = std::min (blockSize, secondSamples - start);
                float* channels[numChannels];

                // The second splits into 93 blocks of 512 and a final block of 384 samples, since
                // 48000 − 93 × 512 = 384, so every block is at most blockSize.
                for (int c = 0; c < numChannels; ++c)
                    channels[c] = const_cast<float*> (source.getReadPointer (c, start));

                views.emplace_back (channels, numChannels, n);
            }
        }

        std::vector<juce::AudioBuffer<float>> views;
    };

    void setRate (benchmark::State& state)
    {
        // An iteration-invariant rate multiplies 1.0 by the iteration count and divides by the
        // measured time, so each iteration counts as one second of audio: 2000 iterations in 0.5 s
        // give 4000 audio_s_per_s.
        state.counters["audio_s_per_s"] = benchmark::Counter (1.0, benchmark::Counter::kIsIterationInvariantRate);
    }
}

// Every block goes through both spectrum analysers, both correlation meters, the loudness meter
// and the true-peak meter in turn, so the time is the sum of all six on the same audio.
static void WholeAnalysis (benchmark::State& state)
{
    Blocks blocks;
    SpectrumAnalyser preAnalyser, postAnalyser;
    LoudnessMeter loudness;
    TruePeakMeter truePeak;
    CorrelationMeter preCorrelation, postCorrelation;

    preAnalyser.prepare (sampleRate);
    postAnalyser.prepare (sampleRate);
    loudness.prepare (sampleRate, numChannels);
    // The last argument is the largest block the meter will be given; the final 384-sample block
    // fits within it.
    truePeak.prepare (sampleRate, numChannels, blockSize);
    postCorrelation.prepare (sampleRate);
    preCorrelation.prepare (sampleRate);

    for (auto _ : state)
    {
        for (const auto& block : blocks.views)
        {
            preAnalyser.pushSamples (block);
            preCorrelation.process (block);
            postAnalyser.pushSamples (block);
            loudness.process (block);
            truePeak.process (block);
            postCorrelation.process (block);
        }

        // Reading a published value each iteration keeps the compiler from dropping the meter's
        // work as unused.
        benchmark::DoNotOptimize (loudness.integratedLufs.load());
    }

    // The analysers read their input and never write it, so the same second serves
    // every iteration; their readings must come out finite.
    float smoothed[SpectrumAnalyser::numBins], peak[SpectrumAnalyser::numBins];
    postAnalyser.readFrame (smoothed, peak);
    auto finite = std::isfinite (loudness.momentaryLufs.load()) && std::isfinite (truePeak.heldPeakDb.load())
               && std::isfinite (postCorrelation.correlation.load());

    for (int k = 0; k < SpectrumAnalyser::numBins; ++k)
        finite = finite && std::isfinite (smoothed[k]) && std::isfinite (peak[k]);

    if (! finite)
        state.SkipWithError ("non-finite reading");

    // Counters are set after the loop so they are computed over all iterations.
    setRate (state);
}
BENCHMARK (WholeAnalysis)->Unit (benchmark::kMicrosecond);

static void SpectrumAnalyserOnly (benchmark::State& state)
{
    Blocks blocks;
    SpectrumAnalyser analyser;
    analyser.prepare (sampleRate);

    for (auto _ : state)
        for (const auto& block : blocks.views)
            analyser.pushSamples (block);

    setRate (state);
}
BENCHMARK (SpectrumAnalyserOnly)->Unit (benchmark::kMicrosecond);

static void TruePeakMeterOnly (benchmark::State& state)
{
    Blocks blocks;
    TruePeakMeter meter;
    meter.prepare (sampleRate, numChannels, blockSize);

    for (auto _ : state)
        for (const auto& block : blocks.views)
            meter.process (block);

    setRate (state);
}
BENCHMARK (TruePeakMeterOnly)->Unit (benchmark::kMicrosecond);

static void CorrelationMeterOnly (benchmark::State& state)
{
    Blocks blocks;
    CorrelationMeter meter;
    meter.prepare (sampleRate);

    for (auto _ : state)
        for (const auto& block : blocks.views)
            meter.process (block);

    setRate (state);
}
BENCHMARK (CorrelationMeterOnly)->Unit (benchmark::kMicrosecond);

// Momentary, short-term, integrated and range published every 100 ms.
static void LoudnessMeterOnly (benchmark::State& state)
{
    Blocks blocks;
    LoudnessMeter meter;
    meter.prepare (sampleRate, numChannels);

    for (auto _ : state)
        for (const auto& block : blocks.views)
            meter.process (block);

    // One read after the loop is enough to keep the meter's results in use.
    benchmark::DoNotOptimize (meter.loudnessRange.load());
    setRate (state);
}
BENCHMARK (LoudnessMeterOnly)->Unit (benchmark::kMicrosecond);

// The same work in libebur128: the same blocks (interleaved, its input format, ahead
// of time), all four values read every 100 ms. Histogram mode keeps its gating
// constant-time like the meter's; the plain mode rescans its whole history.
static void Libebur128 (benchmark::State& state)
{
    // The argument comes from the two registrations below: 1 selects histogram mode, 0 the plain
    // mode.
    const auto useHistogram = state.range (0) != 0;
    const auto& source = testSecond();
    // Interleaving happens once, before the timed loop, so the copy is not part of the
    // measurement.
    std::vector<float> interleaved ((size_t) (secondSamples * numChannels));

    for (int i = 0; i < secondSamples; ++i)
        for (int c = 0; c < numChannels; ++c)
            interleaved[(size_t) (i * numChannels + c)] = source.getSample (c, i);

    auto* st = ebur128_init (numChannels, (unsigned long) sampleRate,
                             EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA
                                 | (useHistogram ? EBUR128_MODE_HISTOGRAM : 0));
    // 4800 samples make 100 ms at 48 kHz.
    const auto samplesPer100ms = (int) (sampleRate / 10.0);
    // The count carries over between iterations; since 48000 is exactly ten times 4800 and a
    // 512-sample block can cross at most one boundary, each iteration makes exactly ten queries.
    int sinceQuery = 0;
    double m = 0, s = 0, i = 0, lra = 0;

    for (auto _ : state)
    {
        for (int start = 0; start < secondSamples; start += blockSize)
        {
            const auto n = std::min (blockSize, secondSamples - start);
            ebur128_add_frames_float (st, interleaved.data() + (size_t) (start * numChannels), (size_t) n);
            sinceQuery += n;

            if (sinceQuery >= samplesPer100ms)
            {
                // Subtracting rather than zeroing keeps the remainder, so after ten blocks (5120
                // samples) the next query comes 320 samples earlier.
                sinceQuery -= samplesPer100ms;
                ebur128_loudness_momentary (st, &m);
                ebur128_loudness_shortterm (st, &s);
                // The library's state keeps every second added so far, so the integrated and range
                // queries run over a history that grows with each iteration.
                ebur128_loudness_global (st, &i);
                ebur128_loudness_range (st, &lra);
            }
        }

        benchmark::DoNotOptimize (m + s + i + lra);
    }

    ebur128_destroy (&st);
    setRate (state);
}
BENCHMARK (Libebur128)->Arg (1)->ArgName ("histogram")->Unit (benchmark::kMicrosecond);
// Each iteration adds one second of audio, so 300 iterations stop the plain mode at five minutes
// of history.
BENCHMARK (Libebur128)->Arg (0)->ArgName ("histogram")->Unit (benchmark::kMicrosecond)->Iterations (300);

int main (int argc, char** argv)
{
    // runBenchmarks takes out any --path argument before the benchmark library sees the rest.
    return runBenchmarks (argc, argv);
}
