#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include "phase/RealFft.h"

#include <atomic>

// Smoothed magnitude spectrum of the channel mean: a 4096-point Hann-windowed FFT
// every 1024 samples, 2048 bins in dB with separate rise and fall smoothing and a
// slowly falling peak hold. The audio thread publishes every frame as a whole copy;
// the editor takes it with readFrame() and the audio thread never waits for it.
class SpectrumAnalyser
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2;
    static constexpr float floorDb = -120.0f;

    SpectrumAnalyser();

    // Stores the rate, builds the window and clears the state (before processing starts).
    void prepare (double sampleRate);

    // Audio thread: appends the block's channel mean, computing a frame every hopSize samples.
    void pushSamples (const juce::AudioBuffer<float>& buffer) noexcept;

    // Audio thread (or before processing starts): like prepare() without changing the rate.
    void reset() noexcept;

    // Any thread: copies the latest published frame into smoothed and peak (numBins
    // values each, dB) and returns its frameCounter. Gives up after a few attempts
    // when frames keep arriving during the copy (the copy may then mix two frames).
    int readFrame (float* smoothed, float* peak) const noexcept;

    // Bin k lies at k * getSampleRate() / fftSize Hz.
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

    std::atomic<bool> frozen { false };   // written by the editor: input ignored, spectra stand still
    std::atomic<int> frameCounter { 0 };  // sequence number of the published copy: +1 per frame and per reset

private:
    void processFrame() noexcept;
    void publishFrame() noexcept;

    std::atomic<double> sampleRate { 44100.0 };
    RealFft fft { fftOrder };
    float window[fftSize] {};
    float fifo[fftSize] {};
    int fifoIndex = 0;
    int hopCounter = 0;
    int hopSize = 1024;
    FftFloats frame;       // windowed samples, oldest first
    FftBins spectrum;      // fftSize / 2 + 1 bins
    float levelDb[numBins] {};
    float smoothedDb[numBins] {};
    float peakDb[numBins] {};
    float speed = 0.5f;

    // Two published copies: frame f is written to slot f % 2 before frameCounter becomes f.
    std::atomic<float> publishedSmoothed[2][numBins];
    std::atomic<float> publishedPeak[2][numBins];

    JUCE_DECLARE_NON_COPYABLE (SpectrumAnalyser)
};
