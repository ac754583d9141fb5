#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <vector>

// Inter-sample peak of a signal by 4x up-sampling, held until the next reset.
//
// The up-sampler is the polyphase interpolator of ITU-R BS.1770-4 Annex 2's kind:
// 48 taps in 4 phases of 12. Phase 0 falls on the input samples themselves (the
// filter is a Nyquist filter, so that phase is the sample); phases 1 to 3 are
// Kaiser-windowed sinc interpolators at a quarter, a half and three quarters of a
// sample. The peaks are those of the up-sampled signal, delayed by 6 samples.
class TruePeakMeter
{
public:
    static constexpr int maxChannels = 8;
    static constexpr int numPhases = 4;
    static constexpr int tapsPerPhase = 12;

    TruePeakMeter();

    // Before processing starts: sizes the history and resets the meter. The rate is
    // not needed: the interpolator is relative to it.
    void prepare (double sampleRate, int numChannels, int maxBlockSize);

    // Audio thread: measures the first min(numChannels, buffer channels) channels.
    void process (const juce::AudioBuffer<float>& buffer) noexcept;

    // Any thread: the published values drop to -120 dBTP at once; the interpolator's
    // memory is cleared at the start of the next process().
    void reset() noexcept;

    bool isPrepared() const noexcept { return prepared; }
    int getNumChannels() const noexcept { return numChannels; }
    int getMaxBlockSize() const noexcept { return maxBlockSize; }

    // Tap k of phase p: weight of the input k samples back.
    float getTap (int phase, int k) const noexcept { return taps[(size_t) phase][(size_t) k]; }

    std::atomic<float> heldPeakDb { -120.0f };
    std::atomic<float> blockPeakDb { -120.0f };
    std::atomic<float> heldPeakLinear { 0.0f };

private:
    void publishSilence() noexcept;
    void clearHistory() noexcept;
    float measurePiece (int channel, const float* input, int count) noexcept;
    float interpolatedPeak (const float* x, int count) const noexcept;

    static constexpr int historyLength = tapsPerPhase - 1;

    std::array<std::array<float, tapsPerPhase>, numPhases> taps {};
    std::vector<float> scratch[maxChannels];   // history followed by the current piece
    int numChannels = 2;
    int maxBlockSize = 0;
    bool prepared = false;
    std::atomic<bool> resetRequested { false };

    JUCE_DECLARE_NON_COPYABLE (TruePeakMeter)
};
