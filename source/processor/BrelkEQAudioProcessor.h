#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "analysis/CorrelationMeter.h"
#include "eq/EQEngine.h"
#include "phase/LatencyMatchedBypass.h"
#include "analysis/LoudnessMeter.h"
#include "FiniteParameterValues.h"
#include "ParameterLayout.h"
#include "phase/PhaseFix.h"
#include "phase/PhaseProcessor.h"
#include "analysis/SpectrumAnalyser.h"
#include "analysis/TruePeakMeter.h"
#include "state/InstancePublisher.h"
#include "BandParameterWatch.h"
#include "BlockThreads.h"
#include "ConfigurationPlan.h"
#include "DelayedInput.h"
#include "ReconfigurationBatch.h"
#include "ReconfigurationWorker.h"
#include "SidechainDelay.h"
#include "eq/GainRamp.h"

#include <atomic>
#include <cstdint>
#include <memory>

class BrelkEQAudioProcessor : public juce::AudioProcessor,
                              public juce::AudioProcessorValueTreeState::Listener
{
public:
    BrelkEQAudioProcessor();
    ~BrelkEQAudioProcessor() override;

    const juce::String getName() const override { return "Brelk EQ"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // Hosts reject a program without a name.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The host's bypass switch drives the processor's own crossfaded bypass.
    juce::AudioProcessorParameter* getBypassParameter() const override;

    // A change of a reconfiguring parameter tells the host the new latency and leaves
    // the work to the reconfiguration worker, or to the batch open on this thread.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Builds the configuration the settings ask for, on the calling thread, and tells the
    // host its latency. A control thread's call: never made on a thread running blocks.
    void reconfigure();
    // Reconfigures unless every change of a reconfiguring parameter has been applied.
    void reconfigureIfRequested();
    // The configuration the processing mode, oversampling and phase-fix settings ask for.
    ConfigurationPlan readPlan() const noexcept;
    // The configuration in force, and the latency the host was told, match the settings.
    bool isConfigurationCurrent() const;
    // The latency last told to the host (getLatencySamples, readable from any thread).
    int getReportedLatency() const noexcept   { return reportedLatency.load(); }
    void updateEngineParameters();
    uint64_t computeParameterHash() const;
    // Audio thread: copies the band settings only when one of them moved since the last block.
    // Moves through the parameters are seen at once; values stored straight into a
    // parameter's raw value are read at least once per rawScanInterval samples.
    void updateChangedEngineParameters (int numSamples) noexcept;
    static constexpr int rawScanInterval = 512;
    // Audio thread: true when the kernels' parameter hash changed since it was last taken.
    bool takeParameterHashChange() noexcept;
    float getLatencyMs() const;
    // How many reconfigurations have run since construction.
    int getReconfigurationCount() const noexcept { return reconfigurationCount.load(); }
    // How many reconfigurations, of any instance, the calling thread has run.
    static int reconfigurationsRunOnThisThread() noexcept;

    //==============================================================================
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;

    EQEngine eqEngine;
    SpectrumAnalyser preAnalyser;
    SpectrumAnalyser postAnalyser;
    LoudnessMeter loudnessMeter;
    TruePeakMeter truePeakMeter;
    CorrelationMeter postCorrelation;
    CorrelationMeter preCorrelation;

    std::atomic<double> currentSampleRate { 44100.0 };

    std::atomic<float>* bandParams[numBands][numBandParameters] {};
    std::atomic<float>* inGainParam = nullptr;
    std::atomic<float>* outGainParam = nullptr;
    std::atomic<float>* autoGainParam = nullptr;
    std::atomic<float>* bypassParam = nullptr;
    std::atomic<float>* chanModeParam = nullptr;
    std::atomic<float>* procModeParam = nullptr;
    std::atomic<float>* osModeParam = nullptr;
    std::atomic<float>* phaseFixParam = nullptr;
    std::atomic<float>* phaseFixAmtParam = nullptr;
    std::atomic<float>* pfModeParam = nullptr;
    std::atomic<float>* polFlipParam = nullptr;

    // Each parameter's default, read in place of a value that is not finite.
    float bandParamDefaults[numBands][numBandParameters] {};
    struct GlobalDefaults
    {
        float inGain = 0.0f, outGain = 0.0f, autoGain = 0.0f, bypass = 0.0f, chanMode = 0.0f,
              procMode = 0.0f, osMode = 0.0f, phaseFix = 0.0f, phaseFixAmt = 0.5f, pfMode = 1.0f, polFlip = 0.0f;
    } globalDefaults;

    float polarityGainLeft = 1.0f;
    float polarityGainRight = 1.0f;

    double phaseWarningSeconds = 0.0;
    std::atomic<bool> phaseWarning { false };

    PhaseProcessor phaseProcessor;
    PhaseFix phaseFix;

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    juce::AudioBuffer<float> workBuffer;
    LatencyMatchedBypass phaseModeBypass;
    SidechainDelay sidechainDelay;
    DelayedInput delayedInput;

    juce::CriticalSection stateLock;
    // The host's settings, written by prepareToPlay; the configuration is built for them.
    std::atomic<int> maxBlockSize { 512 };
    // The configuration in force: written under stateLock, read by the editor at any time.
    std::atomic<int> oversamplingFactor { 1 };
    std::atomic<int> processingMode { 0 };
    std::atomic<int> latencySamples { 0 };
    // The block length the configuration in force was built for (audio thread, under stateLock).
    int configuredBlockSize = 512;
    // What the configuration in force was built from: a request that leaves all of it as it
    // was rebuilds nothing. The key is read by blocks without the lock; the rest under it.
    std::atomic<int> builtPlanKey { -1 };
    double builtForRate = 0.0;
    int builtForChannels = 0;
    uint64_t lastParameterHash = 0;
    // Raw bits of every band parameter as last copied: most blocks find them unchanged
    // and skip the copy and the hash.
    uint32_t bandParameterBits[numBands][numBandParameters] {};
    bool bandParameterBitsValid = false;
    BandParameterWatch bandParameterWatch;
    int samplesSinceRawScan = 0;
    // The phase modes' engine has designed and published the bands as copied last.
    bool phaseEngineSettled = false;
    bool parameterHashStale = true;
    // Changes of the reconfiguring parameters, and how many of them the configuration
    // in force has seen: an offline block applies the rest itself.
    std::atomic<uint32_t> reconfigureRequests { 0 };
    std::atomic<uint32_t> reconfigureRequestsApplied { 0 };
    // This block is rendered offline: kernels are built on the audio thread.
    bool renderingOffline = false;
    std::atomic<bool> analysisEnabled { false };
    // +1 per block that got past the state lock; the editor tells from it whether audio runs.
    std::atomic<uint32_t> processedBlocks { 0 };
    // The phase modes' input and output gains (the engine ramps its own).
    GainRamp phaseInputGain, phaseOutputGain;

    // Last member: built after everything it reads, destroyed first.
    InstancePublisher instancePublisher { *this };

private:
    std::atomic<int> reconfigurationCount { 0 };
    // prepareToPlay has run: before it, a change of configuration is only announced.
    std::atomic<bool> prepared { false };
    // The latency last told to the host; setLatencySamples is called under latencyReportLock.
    std::atomic<int> reportedLatency { 0 };
    juce::CriticalSection latencyReportLock;
    BlockThreads blockThreads;
    ReconfigurationWorker reconfigurationWorker { [this] { reconfigureOnWorker(); } };
    // Looked up once: the VST3 wrapper asks for it every block.
    juce::AudioProcessorParameter* bypassParameter = nullptr;

    void applyConfiguration();
    // Under stateLock: builds the configuration the settings ask for unless the one in force
    // already is it; true when it built one.
    bool applyRequestedConfiguration();
    bool reconfigurationRequested() const noexcept;
    void reconfigureOnWorker();
    // Tells the host the latency of the configuration the settings ask for.
    void announcePlannedLatency();
    void processBlockOffline (juce::AudioBuffer<float>& buffer);
    void buildKernelsOnCaller (bool offline) noexcept;
    void processLocked (juce::AudioBuffer<float>& buffer);
    // The configuration in force is not what the host was told, or a different one is wanted.
    bool awaitingConfiguration() const noexcept;
    void passDelayed (juce::AudioBuffer<float>& buffer) noexcept;
    void clearOutputsWithoutInputs (juce::AudioBuffer<float>& buffer) noexcept;
    void processChunk (juce::AudioBuffer<float>& buffer);
    void copyBandParameters();
    void copyGlobalParameters() noexcept;
    bool bandParametersMoved() noexcept;
    void processZeroLatency (juce::AudioBuffer<float>& main, int numChannels);
    void processPhaseModes (juce::AudioBuffer<float>& main, int numChannels);
    void applyPolarityFlip (juce::AudioBuffer<float>& main);
    template <typename Process>
    void processOversampled (juce::AudioBuffer<float>& main, int numChannels, Process&& process);

    void prepareAnalysis (double sampleRate, int maximumExpectedSamplesPerBlock);
    void feedPreAnalysis (const juce::AudioBuffer<float>& main);
    void feedPostAnalysis (const juce::AudioBuffer<float>& main);
    void updatePhaseWarning (const juce::AudioBuffer<float>& main);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrelkEQAudioProcessor)
};

inline constexpr uint64_t fnv1aOffsetBasis = 14695981039346656037ull;
inline void fnv1aMix (uint64_t& h, uint64_t v) noexcept { h = (h ^ v) * 1099511628211ull; }
