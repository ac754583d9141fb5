#pragma once

#include "BandState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <complex>
#include <vector>

// A consistent copy of every band's design plus the solo and bypass switches,
// for threads that evaluate the whole response at many frequencies.
struct EQEngineDesign
{
    static constexpr int numBands = 24;

    BandDesign bands[numBands];
    bool soloFlags[numBands] {};
    bool bypassed = false;

    std::complex<double> getComplexResponseAt (double frequencyHz) const noexcept;
    double getMagnitudeAt (double frequencyHz) const noexcept;
    bool hasSoloedBands() const noexcept;
};

// The zero-latency equaliser: 24 bands processed in place, with input gain,
// per-band dynamics, channel routing, solo, automatic gain, output gain and a
// 10 ms bypass crossfade.
class EQEngine
{
public:
    static constexpr int numBands = EQEngineDesign::numBands;

    EQEngine() = default;

    double sampleRate = 44100.0;
    int numChannels = 2;
    BandState bands[numBands];
    bool soloFlags[numBands] {};
    bool externalSidechainFlags[numBands] {};
    const juce::AudioBuffer<float>* sidechainBuffer = nullptr;
    float inputGainDb = 0.0f;
    float outputGainDb = 0.0f;
    bool autoGainEnabled = false;
    bool bypassed = false;
    bool midSide = false;
    double inputMeanSquare = 0.0;
    double outputMeanSquare = 0.0;
    double autoGainValue = 1.0;
    double autoGainCoeff = 0.999;
    std::vector<float> scratchBuffers[4];
    juce::AudioBuffer<float> soloBuffer;
    float bypassMix = 0.0f;
    juce::AudioBuffer<float> dryBuffer;

    //==============================================================================
    // Message thread, while the audio thread is kept out.
    void prepare (double newSampleRate, int maxBlockSize, int newNumChannels);

    // Audio thread.
    void process (juce::AudioBuffer<float>& buffer) noexcept;
    void updateCoefficients (int numSamples) noexcept;
    void setBandSolo (int band, bool soloed) noexcept;
    void setBandUsesExternalSidechain (int band, bool on) noexcept;

    // Any thread. Responses are of the bands' current designs.
    std::complex<double> getComplexResponseAt (double frequencyHz) const noexcept;
    double getMagnitudeAt (double frequencyHz) const noexcept;
    bool hasSoloedBands() const noexcept;
    bool hasDynamicBands() const noexcept;

    // Copies all band designs at once, for evaluating many frequencies.
    void readDesign (EQEngineDesign& out) const noexcept;

private:
    void processDynamics (juce::AudioBuffer<float>& buffer, int nc, int n) noexcept;
    void processBands (juce::AudioBuffer<float>& buffer, int nc, int n, bool soloing) noexcept;
    void filterChannel (BandState& band, float* samples, int n, int slot) noexcept;
    void processMidSideBand (BandState& band, float* left, float* right, int n, bool side) noexcept;
    void applyCrossfade (juce::AudioBuffer<float>& buffer, int nc, int n, float target) noexcept;
    bool isBandActive (int band, bool soloing) const noexcept;

    std::vector<float> interleaved;
    BiquadSection* runSections[numBands * BandState::maxSections] {};
};
