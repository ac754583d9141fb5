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
#include "ConfigurationCrossfade.h"
#include "ConfigurationOwnership.h"
#include "ConfigurationPlan.h"
#include "DelayedPath.h"
#include "InputHistory.h"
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

    // A change of a reconfiguring parameter only counts itself and wakes the thread that
    // tells the host the new latency, which then wakes the one that builds it: it may
    // arrive on any thread, a thread that runs blocks among them.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Builds the configuration the settings ask for, on the calling thread, and tells the
    // host its latency before returning. A control call: never made on a thread while it
    // runs blocks. While blocks run it waits for them to fade to the delayed input.
    void reconfigure();
    // The same, unless every change of a reconfiguring parameter has been applied (the
    // latency is told in any case).
    void reconfigureIfRequested();
    // A state restore, preset, reset, A/B recall, undo or redo under way (see
    // ReconfigurationBatch): the changes it makes are built when the last one ends, and
    // blocks take none of them before.
    void beginReconfigurationBatch() noexcept;
    void endReconfigurationBatch();
    bool isReconfigurationBatchOpen() const noexcept   { return openBatches.load (std::memory_order_acquire) > 0; }
    // The configuration the processing mode, oversampling and phase-fix settings ask for.
    ConfigurationPlan readPlan() const noexcept;
    // The configuration in force (or built and waiting for the next block), and the
    // latency the host was told, match the settings.
    bool isConfigurationCurrent() const;
    // The latency last told to the host (getLatencySamples, readable from any thread).
    int getReportedLatency() const noexcept   { return reportedLatency.load(); }
    // How many host samples of recent input a new configuration runs over before it is
    // heard, so that its filters and convolutions start in the state the input leaves them in.
    int primingLength (const ConfigurationPlan& plan) const;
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

    // Builders of a configuration take it one at a time (blocks never take it: they find
    // out from `ownership` whether the configuration is theirs).
    juce::CriticalSection stateLock;
    ConfigurationOwnership ownership;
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
    // The input samples (in inputHistory's count) the configuration has processed: a
    // freshly built one has run over the input up to here, the block catches up the rest.
    int64_t configurationPosition = 0;
    std::atomic<bool> analysisEnabled { false };
    // +1 per block; the editor tells from it whether audio runs.
    std::atomic<uint32_t> processedBlocks { 0 };
    // The phase modes' input and output gains (the engine ramps its own).
    GainRamp phaseInputGain, phaseOutputGain;

    // The blocks' own: the recent input, the input delayed by the latency the host was
    // told (heard while a configuration is being built), and the mix of the two.
    InputHistory inputHistory;
    DelayedPath delayedPath;
    ConfigurationCrossfade configurationCrossfade;
    juce::AudioBuffer<float> delayedBlock, catchUpBlock;
    // At most this many times a block's length of recent input is run through a freshly
    // built configuration per block, to bring it up to date.
    static constexpr int catchUpPace = 2;
    // How much recent input is kept: more than the longest priming needs, with room for
    // the input that arrives while a configuration is being built and primed.
    static constexpr double historySeconds = 1.0;

    // Last member: built after everything it reads, destroyed first.
    InstancePublisher instancePublisher { *this };

private:
    std::atomic<int> reconfigurationCount { 0 };
    // prepareToPlay has run: before it, a change of configuration is only announced.
    std::atomic<bool> prepared { false };
    // The latency last told to the host. Told by the announcer thread or a control call,
    // never by a thread while it runs blocks; announceLock keeps the tellers in order and
    // no block ever takes it.
    std::atomic<int> reportedLatency { 0 };
    juce::CriticalSection announceLock;
    std::atomic<int> openBatches { 0 };
    // Blocks rendered offline build what they need themselves: a builder elsewhere gives way.
    std::atomic<bool> offlineBlocks { false };
    // The last block was rendered offline (a render has begun).
    bool previousBlockOffline = false;
    // A prepare or the destructor wants a build under way to stop.
    std::atomic<int> buildsToAbandon { 0 };
    ReconfigurationWorker latencyAnnouncer { "BRELK-Latency", [this] { announceOnWorker(); } };
    ReconfigurationWorker reconfigurationWorker { "BRELK-Reconfig", [this] { buildOnWorker(); } };
    // Looked up once: the VST3 wrapper asks for it every block.
    juce::AudioProcessorParameter* bypassParameter = nullptr;

    void prepareConfiguration (double sampleRate, int maximumExpectedSamplesPerBlock);
    enum class BuildWhen { always, ifRequested };
    // What takes long to make (the oversampler's filters, the FFT plans), made before the
    // configuration is taken from the blocks, while the one in force still plays.
    struct ConfigurationParts
    {
        std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
        bool prepared = false;
    };
    ConfigurationParts prepareParts (const ConfigurationPlan& plan) const;
    // Under stateLock, once the configuration is the caller's: builds it from the plan (and
    // the parts, made here when not yet) and runs it over the latest input; false when it
    // was given up half-way.
    bool applyConfiguration (const ConfigurationPlan& plan, ConfigurationParts parts, bool primeFromHistory);
    // The configuration in force (or built) is what the plan asks for, at the host's settings.
    bool isBuilt (const ConfigurationPlan& plan) const noexcept;
    // Builds the configuration if needed: takes stateLock, then the configuration from the
    // blocks; true when it built one.
    bool buildConfiguration (BuildWhen when);
    bool shouldGiveUpBuilding (bool forOfflineBlock) const noexcept;
    int idleMilliseconds() const noexcept;
    bool reconfigurationRequested() const noexcept;
    void announceOnWorker();
    void buildOnWorker();
    // Tells the host the latency of the configuration the settings ask for.
    void announcePlannedLatency();
    void primeConfiguration (const ConfigurationPlan& plan, bool forOfflineBlock);
    void processBlockOffline (juce::AudioBuffer<float>& buffer);
    // Offline, before the block: builds what the settings ask for when the configuration
    // was let go of, or when the render has just begun.
    void buildForOfflineBlock();
    void buildKernelsOnCaller (bool offline) noexcept;
    void processBlockShell (juce::AudioBuffer<float>& buffer, bool offline);
    // The block runs through the configuration it owns (catching up first where it is
    // behind), mixed with the delayed input while that is heard; true when it lets go.
    bool processOwnedBlock (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& main,
                            int64_t blockStart, bool offline);
    bool offlineWantsRebuild();
    // The recent input from configurationPosition up to `end` through the configuration,
    // its output unheard.
    void runConfigurationOverHistory (int64_t end, juce::AudioBuffer<float>& scratch);
    void renderDelayed (juce::AudioBuffer<float>& main, int64_t blockStart) noexcept;
    float delayedPathGainDb() const noexcept;
    void clearOutputsWithoutInputs (juce::AudioBuffer<float>& buffer) noexcept;
    // The main bus through the configuration in pieces of the block size it was built for.
    void runConfiguration (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain);
    void processChunk (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain);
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
