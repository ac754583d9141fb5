#pragma once

#include "BandState.h"
#include "GainRamp.h"
#include "SectionStage.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

class WideSectionPlan;

// The engine-wide switches as the audio thread last published them.
struct EQEngineSwitches
{
    static constexpr int numBands = 24;

    bool soloFlags[numBands] {};
    bool bypassed = false;
    double sampleRate = 44100.0;
};

// A consistent copy of every band's design plus the solo and bypass switches and
// the sample rate, all from the same block, for threads that evaluate the whole
// response at many frequencies.
struct EQEngineDesign
{
    static constexpr int numBands = EQEngineSwitches::numBands;

    BandDesign bands[numBands];
    bool soloFlags[numBands] {};
    bool bypassed = false;
    double sampleRate = 44100.0;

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

    EQEngine();
    ~EQEngine();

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
    // Every band one step of numSamples towards its targets (BandState::followTargets),
    // then redesigned where needed and published; 0 only carries out pending redesigns.
    void updateCoefficients (int numSamples) noexcept;

    // The bands glide in steps of this length, whatever the block length: a change
    // sounds the same at every block size.
    static constexpr double glideStepSeconds = 0.002;

    // Publishes the bypass and solo switches alone, when the bands need no update.
    void publishSwitches() noexcept;

    void setBandSolo (int band, bool soloed) noexcept;
    void setBandUsesExternalSidechain (int band, bool on) noexcept;

    // Any thread: the response of the published designs (one copy per call; to
    // evaluate many frequencies take readDesign once).
    std::complex<double> getComplexResponseAt (double frequencyHz) const noexcept;
    double getMagnitudeAt (double frequencyHz) const noexcept;

    // Audio thread (or while it is kept out).
    bool hasSoloedBands() const noexcept;
    bool hasDynamicBands() const noexcept;

    // Copies all band designs and the switches at once, for evaluating many
    // frequencies; never blocks the audio thread.
    void readDesign (EQEngineDesign& out) const noexcept;
    EQEngineSwitches readSwitches() const noexcept;

private:
    void publishSwitchesIfChanged() noexcept;

    void processDynamics (juce::AudioBuffer<float>& buffer, int nc, int n) noexcept;
    bool anyBandGliding() const noexcept;
    // The bands over the block, in pieces that end where a glide step is due.
    void processBandsGliding (juce::AudioBuffer<float>& buffer, int nc, int n, bool soloing) noexcept;
    void processBands (float* const* channels, int nc, int n, bool soloing) noexcept;
    void processBandsWide (float* const* channels, int nc, int n, bool soloing) noexcept;
    void lendHandoverHistories() noexcept;
    int collectStages (int nc, bool soloing) noexcept;

    // What decides the wide stage list and its layout: per band whether it runs, where
    // and how many sections, and which design they hold; and the block's channels.
    struct StageListKey
    {
        struct Band { uint32_t designCount = 0, place = 0; } bands[numBands];
        uint32_t channels = 0;
    };
    StageListKey stageListKey (int nc, bool soloing) const noexcept;
    void filterChannel (BandState& band, float* samples, int n, int slot) noexcept;
    // One band on its own, by its routing (portable loops).
    void processBandAlone (BandState& band, float* left, float* right, int nc, int n) noexcept;
    // Ends the handovers of bands that don't filter this block; true when any other runs.
    bool settleHandovers (bool soloing) noexcept;
    void processMidSideBand (BandState& band, float* left, float* right, int n, bool side) noexcept;
    void applyCrossfade (juce::AudioBuffer<float>& buffer, int nc, int n, float target) noexcept;
    bool isBandActive (int band, bool soloing) const noexcept   { return bands[band].enabled && (! soloing || soloFlags[band]); }

    std::vector<float> interleaved;
    std::vector<float> handoverInput;   // a band's input, for the cascade it is leaving
    // Lent to handovers as they begin: a few bands changing shape together is common,
    // many in a series rare, and each holds a quarter of a second of input.
    HandoverHistory handoverHistories[4];
    int glideStepLength = 96;
    int glideCountdown = 0;             // samples to the next glide step; 0: due (or nothing glides)
    GainRamp inputGain, outputGain;
    BiquadSection* runSections[numBands * BandState::maxSections] {};

    // The wide kernels of the instruction-set path taken at the last prepare (null: the
    // portable loops); every active band's sections then run as one stage list, laid
    // out on the registers by the plan while its key holds.
    const struct WideKernels* wide = nullptr;
    SectionStage stages[numBands * BandState::maxSections];
    int stageCount = 0;
    std::unique_ptr<WideSectionPlan> sectionPlan;
    StageListKey laidOutKey;
    bool planLaidOut = false;

    // Everything published in one updateCoefficients call sits inside one bracket,
    // so readDesign can take all bands from the same block.
    SequenceBracket publishBracket;
    EQEngineSwitches publishedSwitches;   // audio thread's own copy
    SeqLockedCopy<EQEngineSwitches> sharedSwitches;
};
