#pragma once

#include "HostedPlugin.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

// Drives a hosted Brelk EQ the way a busy host does: audio on its own thread, parameter
// changes from that thread and from another one, and the message thread kept pumping.
namespace stress
{
    // The suite's seed: BRELK_STRESS_SEED when set (decimal or 0x hex), else a fixed default.
    // Each test mixes in its own salt, so that tests replay independently.
    uint64_t baseSeed();
    uint64_t seedFor (const std::string& testSalt);

    // Prints the seed with the test (stdout and the test's XML record).
    uint64_t announceSeed (const std::string& testSalt);

    //==============================================================================
    // Fails the whole program, instead of letting it hang, when a host call does not
    // return in time. Every thread that calls into the plug-in marks its calls here.
    class Watchdog
    {
    public:
        // A minute: loaded machines and sanitiser builds are many times slower, and a
        // host call that returns at all has not hung.
        static constexpr int limitMs = 60000;

        struct Slot
        {
            std::atomic<int64_t> startedMs { 0 };
            std::atomic<const char*> what { nullptr };
        };

        static Watchdog& get();
        Slot& claimSlot();
        void releaseSlot (Slot&);
        void setContext (const std::string& testName, uint64_t seed);

    private:
        Watchdog();
        ~Watchdog();
        void run();

        static constexpr int numSlots = 16;
        Slot slots[numSlots];
        std::atomic<bool> used[numSlots] {};
        std::atomic<bool> quit { false };
        std::atomic<uint64_t> seed { 0 };
        char testName[256] {};
        std::thread thread;
    };

    // Marks one call as in flight on the slot of the calling thread.
    struct TimedCall
    {
        TimedCall (Watchdog::Slot& s, const char* what);
        ~TimedCall();
        Watchdog::Slot& slot;
    };

    // A slot held for the lifetime of a thread's work.
    struct WatchedThread
    {
        WatchedThread() : slot (Watchdog::get().claimSlot()) {}
        ~WatchedThread() { Watchdog::get().releaseSlot (slot); }
        Watchdog::Slot& slot;
    };

    //==============================================================================
    // Which values random automation may take. In `bounded` no setting can legitimately
    // reach +60 dB: bands boost at most +0.5 dB, Q stays at or below 0.707 (a high-Q shelf
    // peaks far above its gain, even when it cuts), no band is a Tilt Shelf (which lifts one
    // side by half of a cut) and input and output gain stay at or below +6 dB. With 24
    // bands, automatic gain (+12 dB at most) and solo that is +42 dB at the very worst.
    // Everything else, including every switch and choice, spans its range.
    enum class Profile { bounded, fullRange };

    struct ParameterSpec
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        juce::String name;
        float low = 0.0f, high = 1.0f;   // normalised
        bool automated = true;
        int numChoices = 0;              // the mode switches take their choices evenly
        bool isModeSwitch = false;
    };

    std::vector<ParameterSpec> describeParameters (juce::AudioPluginInstance&, Profile);

    struct Change
    {
        int64_t block = -1;
        int parameterIndex = -1;
        float value = 0.0f;
    };

    // Picks parameters and values; one per thread. Remembers its latest changes for reports.
    class Automator
    {
    public:
        Automator (const std::vector<ParameterSpec>& specs, uint64_t seed, float modeSwitchShare);
        void changeSome (int count, bool notifyHost, int64_t block = -1);
        void setAllRandomly (bool includeModeSwitches);

        static constexpr int historySize = 32;
        std::vector<Change> latestChanges() const;   // oldest first

    private:
        void setOne (int index, bool notifyHost, int64_t block);
        Change history[historySize];
        int historyPosition = 0;
        const std::vector<ParameterSpec>& specs;
        std::vector<int> modeSwitches;
        std::mt19937_64 rng;
        float modeSwitchShare;
    };

    //==============================================================================
    // Never longer than announced: a VST3 host promises maxSamplesPerBlock, and JUCE's
    // wrapper copies the host's channels into buffers of that size before the processor
    // runs. The processor's own handling of longer blocks is covered by the unit tests.
    enum class Lengths
    {
        fixed,                // always the announced size
        varying               // 1 .. announced, different every call
    };

    struct HostSetup
    {
        double sampleRate = 48000.0;
        int blockSize = 512;
        Lengths lengths = Lengths::fixed;
        int mainChannels = 2;        // 1 or 2
        int sidechainChannels = 0;   // 0 (disabled), 1 or 2

        juce::String describe() const;
    };

    struct Violation
    {
        bool found = false;
        juce::String what;
        std::vector<float> parameterValues;   // host-side normalised values at the time
        std::vector<Change> latestChanges;    // made by the audio thread just before
        juce::String signal;
    };

    struct AudioOptions
    {
        Profile profile = Profile::bounded;
        bool automateFromAudioThread = true;
        int changesPerBlock = 2;
        float modeSwitchShare = 0.02f;   // chance that a change is one of the four mode switches
        bool bypassToggles = false;      // flip "Bypass" and the host's own bypass now and then
        bool automateFromOtherThread = true;
        int otherThreadIntervalUs = 300;
        // The output bound holds for automation at the pace of real sessions: random jumps of
        // any parameter every few samples can pump a time-varying filter cascade well past it
        // (the full-range profile keeps that pace and checks only that the output is finite).
        int boundedMinSamplesBetweenChanges = 256;
        int boundedOtherThreadIntervalUs = 5000;
        juce::StringArray untouched;     // parameters whose names end in one of these are left alone
    };

    // One hosted instance with its audio thread and automation thread.
    class Session
    {
    public:
        Session (const HostSetup&, uint64_t seed);
        ~Session();

        // Creates the instance, applies the bus layout and prepares it (message thread).
        bool load();
        juce::AudioPluginInstance& plugin() { return *instance; }
        const HostSetup& setup() const { return current; }

        // Releases, applies a new layout, rate and block size, and prepares again.
        bool reprepare (const HostSetup&);

        void startAudio (const AudioOptions&);
        void stopAudio();
        bool audioRunning() const { return audioThread.joinable(); }

        // Keeps the message thread pumping for the given time; `tick` runs on it between pumps.
        void pump (int milliseconds, const std::function<void()>& tick = {});

        // Runs `fn` on the message thread (this thread) as a timed call.
        void messageCall (const char* what, const std::function<void()>& fn);

        const Violation& violation() const { return firstViolation; }
        const std::vector<ParameterSpec>& parameters() const { return specs; }
        bool failed() const { return violationFound.load(); }
        int64_t blocksProcessed() const { return blockCount.load(); }
        int64_t samplesProcessed() const { return sampleCount.load(); }
        juce::String report() const;

        void unload();

    private:
        bool applyLayout();
        void audioLoop (AudioOptions, uint64_t seed);
        void otherThreadLoop (AudioOptions, uint64_t seed);
        bool checkOutput (const juce::AudioBuffer<float>&, int numSamples);

        HostSetup current;
        std::mt19937_64 rng;
        std::unique_ptr<juce::AudioPluginInstance> instance;
        std::vector<ParameterSpec> specs;
        Profile currentProfile = Profile::bounded;

        std::thread audioThread, otherThread;
        std::atomic<bool> stopRequested { false }, audioDone { false }, otherDone { false };
        std::atomic<bool> violationFound { false };
        std::atomic<int64_t> blockCount { 0 }, sampleCount { 0 };
        std::atomic<float> largestOutput { 0.0f };
        Violation firstViolation;
        WatchedThread messageSlot;
    };

    // Parameter values that differ from a fresh instance, for a failure report.
    juce::String describeNonDefaults (const std::vector<ParameterSpec>&, const std::vector<float>& values);
}
