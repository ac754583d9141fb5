#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "KWeightingFilter.h"
#include "LoudnessHistogram.h"

#include <atomic>
#include <cstdint>

// Loudness after ITU-R BS.1770-4 / EBU R 128: K-weighting per channel, 100 ms blocks,
// momentary (400 ms) and short-term (3 s) loudness sliding by 100 ms, gated
// integrated loudness and loudness range (EBU Tech 3342) since the last reset.
// The outputs are atomics for the editor; process() runs on the audio thread and
// never allocates.
class LoudnessMeter
{
public:
    static constexpr int maxChannels = 8;
    static constexpr int momentaryBlocks = 4;
    static constexpr int shortTermBlocks = 30;
    static constexpr float silenceLufs = -120.0f;

    LoudnessMeter() = default;

    // Set-up for a new rate, before processing starts. Restarts the measurement but
    // leaves the published values as they are until the next completed block.
    void prepare (double sampleRate, int numChannels);

    // Audio thread: K-weights and accumulates the first min(numChannels, buffer
    // channels) channels, completing 100 ms blocks across buffer boundaries.
    void process (const juce::AudioBuffer<float>& buffer) noexcept;

    // Any thread: starts a new measurement. The published values read -120 (range 0)
    // at once; the histories are cleared at the start of the next process().
    void reset() noexcept;

    // Sets every entry of the short-term ring to -120.
    void clearShortTermRing() noexcept;

    int getNumChannels() const noexcept { return numChannels; }
    int getBlockSize() const noexcept { return blockSize; }

    std::atomic<float> momentaryLufs { silenceLufs };
    std::atomic<float> shortTermLufs { silenceLufs };
    std::atomic<float> integratedLufs { silenceLufs };
    std::atomic<float> loudnessRange { 0.0f };

private:
    void addBlock (float meanSquare) noexcept;
    void updateIntegratedAndRange() noexcept;
    void restartMeasurement() noexcept;
    void publishSilence() noexcept;

    static double ringMean (const float* ring, int count, bool& allFinite) noexcept;

    double sampleRate = 44100.0;
    int numChannels = 2;
    int blockSize = 0;
    int samplesInBlock = 0;
    double blockSum = 0.0;
    float momentaryRing[momentaryBlocks] {};
    float shortTermRing[shortTermBlocks] {};
    LoudnessHistogram integratedHistogram;  // 400 ms gating blocks above -70 LUFS
    LoudnessHistogram shortTermHistogram;   // short-term values above -70 LUFS
    int64_t shortTermValueCount = 0;        // short-term values of full 3 s windows, gated or not
    int momentaryIndex = 0;
    int shortTermIndex = 0;
    int momentaryCount = 0;
    int shortTermCount = 0;
    KWeightingFilter filters[maxChannels];
    std::atomic<bool> resetRequested { false };

    JUCE_DECLARE_NON_COPYABLE (LoudnessMeter)
};
