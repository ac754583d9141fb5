#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// Stereo correlation, width and left/right levels with 100 ms exponential averaging.
// prepare(), process() and reset() all belong to the audio side (prepareToPlay or
// the audio thread); the outputs are atomics for the editor.
class CorrelationMeter
{
public:
    CorrelationMeter() = default;

    // Coefficients for the rate; restarts the correlation averages (the level powers carry over).
    void prepare (double sampleRate) noexcept;

    // Measures channels 0 and 1; a buffer with fewer than two channels reads as mono.
    void process (const juce::AudioBuffer<float>& buffer) noexcept;

    // Like prepare() without changing the coefficients.
    void reset() noexcept;

    std::atomic<float> correlation { 1.0f };      // -1..1
    std::atomic<float> widthPercent { 0.0f };     // 0 mono, 100 equal mid and side, 200 side only
    std::atomic<float> absCorrelation { 1.0f };   // 0..1
    std::atomic<float> leftLevelDb { -120.0f };
    std::atomic<float> rightLevelDb { -120.0f };

private:
    void publishMono() noexcept;

    double avgLR = 0.0;
    double avgLL = 0.0;
    double avgRR = 0.0;
    float coeff = 0.999f;
    double midPower = 0.0;
    double sidePower = 0.0;
    double levelCoeff = 0.999;
    double leftPower = 0.0;
    double rightPower = 0.0;

    JUCE_DECLARE_NON_COPYABLE (CorrelationMeter)
};
