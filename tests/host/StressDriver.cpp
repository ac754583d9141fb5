/*
 * Drives randomized stress runs of a hosted plug-in and ends the process on hangs. A base seed
 * from the environment, or a built-in default, is hashed with each test's name, so every test gets
 * its own reproducible stream. Session makes its message-thread calls under the Watchdog's timer.
 * startAudio spawns an audio thread that feeds test signals and random automation through
 * processBlock, and optionally a second thread that automates with host notification. checkOutput
 * stops both at the first bad sample, and report prints the seed, the setup and the changes that
 * led there; stopAudio must come before reprepare or unload.
 */
#include "StressDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>

namespace stress
{
    namespace
    {
        constexpr uint64_t defaultSeed = 0x5EEDB2E1C8ull;
        // Applies only in the bounded profile; unbounded runs flag non-finite samples alone.
        constexpr float outputLimit = 1000.0f;   // +60 dBFS

        int64_t nowMs()
        {
            return std::chrono::duration_cast<std::chrono::milliseconds> (
                       std::chrono::steady_clock::now().time_since_epoch()).count();
        }

        // SplitMix64 finalizer: spreads the bits of x so that inputs differing in a few bits give
        // unrelated seeds.
        uint64_t splitMix (uint64_t x)
        {
            x += 0x9E3779B97F4A7C15ull;
            x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
            x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
            return x ^ (x >> 31);
        }

        std::mutex contextMutex;
    }

    uint64_t baseSeed()
    {
        // strtoull with base 0 accepts decimal, 0x-prefixed hex or 0-prefixed octal; an unset or
        // empty variable falls back to the default, and text that is not a number parses as 0.
        if (const char* text = std::getenv ("BRELK_STRESS_SEED"))
            if (*text != 0)
                return std::strtoull (text, nullptr, 0);
        return defaultSeed;
    }

    uint64_t seedFor (const std::string& testSalt)
    {
        // FNV-1a over the salt's bytes, mixed with the base seed, so one base seed reproduces
        // every test while each test still draws a different stream.
        uint64_t h = 14695981039346656037ull;
        for (unsigned char c : testSalt)
            h = (h ^ c) * 1099511628211ull;
        return splitMix (baseSeed() ^ h);
    }

    uint64_t announceSeed (const std::string& testSalt)
    {
        const auto seed = seedFor (testSalt);
        // The base seed is printed rather than the derived one, because the base seed is what the
        // environment variable must be set to for a replay; RecordProperty also puts it in gtest's
        // XML report.
        std::cout << "[ stress   ] " << testSalt << ": BRELK_STRESS_SEED=" << baseSeed()
                  << " (test seed " << seed << ")" << std::endl;
        ::testing::Test::RecordProperty ("BRELK_STRESS_SEED", std::to_string (baseSeed()));
        Watchdog::get().setContext (testSalt, baseSeed());
        return seed;
    }

    //==============================================================================
    Watchdog& Watchdog::get()
    {
        // Function-local static: the polling thread starts on first use and is joined when statics
        // are destroyed at exit.
        static Watchdog instance;
        return instance;
    }

    Watchdog::Watchdog() : thread ([this] { run(); }) {}

    Watchdog::~Watchdog()
    {
        quit = true;
        thread.join();
    }

    // Slots are claimed without a lock: compare_exchange_strong flips used[i] from false to true
    // for exactly one caller, and startedMs is zeroed so the watchdog treats the slot as idle
    // until a TimedCall starts. Running out of slots aborts rather than letting a call go
    // unwatched.
    Watchdog::Slot& Watchdog::claimSlot()
    {
        for (int i = 0; i < numSlots; ++i)
        {
            bool expected = false;
            if (used[i].compare_exchange_strong (expected, true))
            {
                slots[i].startedMs = 0;
                return slots[i];
            }
        }
        std::fprintf (stderr, "stress watchdog: out of slots\n");
        std::abort();
    }

    void Watchdog::releaseSlot (Slot& slot)
    {
        slot.startedMs = 0;
        // startedMs is cleared before the slot is freed, and the slot's index is recovered from
        // its address within slots.
        used[&slot - slots] = false;
    }

    void Watchdog::setContext (const std::string& name, uint64_t s)
    {
        // The lock keeps the hang report from printing a half-written name; snprintf truncates a
        // name longer than the buffer.
        const std::lock_guard<std::mutex> lock (contextMutex);
        std::snprintf (testName, sizeof (testName), "%s", name.c_str());
        seed = s;
    }

    void Watchdog::run()
    {
        while (! quit)
        {
            // Because it polls every 50 ms, a hang is reported between limitMs and roughly limitMs
            // + 50 ms after the call started.
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            const auto now = nowMs();
            for (int i = 0; i < numSlots; ++i)
            {
                const auto started = slots[i].startedMs.load();
                // Skips free slots, slots with no call in progress (startedMs 0) and calls still
                // within limitMs.
                if (! used[i] || started == 0 || now - started < limitMs)
                    continue;

                // A thread is stuck inside the plug-in: nothing can be cleaned up safely,
                // so fail the program instead of hanging the test run.
                const std::lock_guard<std::mutex> lock (contextMutex);
                const char* what = slots[i].what.load();
                std::fprintf (stderr, "\n[  HANG    ] %s: '%s' has not returned after %d s. "
                                      "Replay: BRELK_STRESS_SEED=%" PRIu64 "\n",
                              testName, what != nullptr ? what : "?", limitMs / 1000, (uint64_t) seed.load());
                std::fflush (stderr);
                std::fflush (stdout);
                // _Exit skips destructors and atexit handlers, so both streams are flushed by hand
                // first, or the report could be lost.
                std::_Exit (EXIT_FAILURE);
            }
        }
    }

    // what is stored before startedMs, so once the watchdog sees a start time, the description of
    // that call is already in place.
    TimedCall::TimedCall (Watchdog::Slot& s, const char* what) : slot (s)
    {
        slot.what = what;
        slot.startedMs = nowMs();
    }

    // Zero marks the slot idle again; the slot itself stays claimed for the next call.
    TimedCall::~TimedCall() { slot.startedMs = 0; }

    //==============================================================================
    std::vector<ParameterSpec> describeParameters (juce::AudioPluginInstance& plugin, Profile profile)
    {
        // Specs follow the order of getParameters(), so a spec's index is the parameter's index,
        // and Automator and report rely on that.
        const bool bounded = profile == Profile::bounded;
        std::vector<ParameterSpec> specs;

        for (auto* parameter : plugin.getParameters())
        {
            ParameterSpec spec;
            spec.parameter = parameter;
            spec.name = parameter->getName (100);

            const bool band = spec.name.startsWith ("Band ");
            // The bounded limits are normalized upper ends; Q maps logarithmically over 0.1 .. 30,
            // so 0.707 sits at ln(7.07)/ln(300) ≈ 0.343.
            if (bounded && band && spec.name.endsWith (" Gain"))
                spec.high = 30.5f / 60.0f;                                             // -30 .. +0.5 dB
            else if (bounded && band && spec.name.endsWith (" Q"))
                spec.high = (float) (std::log (0.707 / 0.1) / std::log (30.0 / 0.1));  // 0.1 .. 0.707
            else if (bounded && band && spec.name.endsWith (" Type"))
                spec.high = 6.4f / 7.0f;                                               // all but Tilt Shelf
            else if (bounded && (spec.name == "Input Gain" || spec.name == "Output Gain"))
                spec.high = 30.0f / 48.0f;                                             // -24 .. +6 dB

            // Only these four named parameters get a choice count and so count as mode switches;
            // every other parameter is drawn as continuous.
            if (spec.name == "Processing Mode" || spec.name == "Phase Fix Mode")
                spec.numChoices = 3;
            else if (spec.name == "Oversampling")
                spec.numChoices = 4;
            else if (spec.name == "Phase Fix")
                spec.numChoices = 2;
            spec.isModeSwitch = spec.numChoices > 0;

            specs.push_back (spec);
        }
        return specs;
    }

    juce::String describeNonDefaults (const std::vector<ParameterSpec>& specs, const std::vector<float>& values)
    {
        juce::String text;
        for (size_t i = 0; i < specs.size() && i < values.size(); ++i)
        {
            auto* parameter = specs[i].parameter;
            // Values within 1e-6 of the default are left out; each listed one shows its normalized
            // value and the plug-in's own text for it.
            if (std::abs (values[i] - parameter->getDefaultValue()) > 1.0e-6f)
                text << "  " << specs[i].name << " = " << juce::String (values[i], 6)
                     << " (" << parameter->getText (values[i], 40) << ")\n";
        }
        return text;
    }

    //==============================================================================
    Automator::Automator (const std::vector<ParameterSpec>& s, uint64_t seed, float share)
        : specs (s), rng (seed), modeSwitchShare (share)
    {
        // Mode-switch indices are kept apart so changeSome can pick one directly with probability
        // modeSwitchShare.
        for (int i = 0; i < (int) specs.size(); ++i)
            if (specs[(size_t) i].isModeSwitch)
                modeSwitches.push_back (i);
    }

    void Automator::setOne (int index, bool notifyHost, int64_t block)
    {
        const auto& spec = specs[(size_t) index];
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        // A uniform draw in low..high. For choice parameters it is replaced by a uniformly chosen
        // choice mapped to index / (numChoices - 1), so choice 1 of 4 becomes 0.333 and the range
        // limits do not apply.
        float value = spec.low + unit (rng) * (spec.high - spec.low);
        if (spec.numChoices > 1)
            value = (float) (int) (rng() % (uint64_t) spec.numChoices) / (float) (spec.numChoices - 1);

        // The audio thread passes false, so its changes only set the value; other threads go
        // through the host's notification path.
        if (notifyHost)
            spec.parameter->setValueNotifyingHost (value);
        else
            spec.parameter->setValue (value);

        // history is a ring, and historyPosition always points at the oldest entry, which is the
        // next one overwritten.
        history[historyPosition] = { block, index, value };
        historyPosition = (historyPosition + 1) % historySize;
    }

    std::vector<Change> Automator::latestChanges() const
    {
        std::vector<Change> result;
        // Reads the ring from the oldest entry to the newest and skips entries with a negative
        // parameter index.
        for (int i = 0; i < historySize; ++i)
            if (const auto& c = history[(historyPosition + i) % historySize]; c.parameterIndex >= 0)
                result.push_back (c);
        return result;
    }

    void Automator::changeSome (int count, bool notifyHost, int64_t block)
    {
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        for (int i = 0; i < count; ++i)
        {
            // count is an upper bound. With probability modeSwitchShare, a random mode switch is
            // set, but only if the first mode switch is automated. Otherwise a random parameter is
            // drawn, and the attempt is dropped without retry if that parameter is not automated,
            // or is a mode switch while modeSwitchShare is zero.
            if (! modeSwitches.empty() && unit (rng) < modeSwitchShare && specs[(size_t) modeSwitches.front()].automated)
                setOne (modeSwitches[rng() % modeSwitches.size()], notifyHost, block);
            else
            {
                const int index = (int) (rng() % specs.size());
                if (specs[(size_t) index].automated && (! specs[(size_t) index].isModeSwitch || modeSwitchShare > 0.0f))
                    setOne (index, notifyHost, block);
            }
        }
    }

    void Automator::setAllRandomly (bool includeModeSwitches)
    {
        // Block -1 marks these changes in the history as made outside the audio loop.
        for (int i = 0; i < (int) specs.size(); ++i)
            if (includeModeSwitches || ! specs[(size_t) i].isModeSwitch)
                setOne (i, true, -1);
    }

    //==============================================================================
    juce::String HostSetup::describe() const
    {
        // Indexed by the Lengths value, giving for example "48000 Hz, blocks of 512 (fixed), main
        // stereo, sidechain mono".
        static const char* const lengthNames[] = { "fixed", "varying", "longer than announced" };
        return juce::String (sampleRate, 0) + " Hz, blocks of " + juce::String (blockSize) + " ("
             + lengthNames[(int) lengths] + "), main " + (mainChannels == 1 ? "mono" : "stereo")
             + ", sidechain " + (sidechainChannels == 0 ? "off" : sidechainChannels == 1 ? "mono" : "stereo");
    }

    Session::Session (const HostSetup& s, uint64_t seed) : current (s), rng (seed) {}

    // Audio threads are stopped before unloading, because they call into the instance.
    Session::~Session()
    {
        stopAudio();
        unload();
    }

    void Session::messageCall (const char* what, const std::function<void()>& fn)
    {
        // Every message-thread call runs under the message slot's timer, so a call into the
        // plug-in that never returns ends the run through the watchdog.
        const TimedCall call (messageSlot.slot, what);
        fn();
    }

    bool Session::applyLayout()
    {
        using Set = juce::AudioChannelSet;
        // Bus order is main input, then sidechain input, then one main output; a disabled
        // sidechain contributes no channels.
        const auto main = current.mainChannels == 1 ? Set::mono() : Set::stereo();
        const auto sidechain = current.sidechainChannels == 0 ? Set::disabled()
                             : current.sidechainChannels == 1 ? Set::mono() : Set::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (main);
        layout.inputBuses.add (sidechain);
        layout.outputBuses.add (main);

        bool ok = false;
        messageCall ("setBusesLayout", [&] { ok = instance->setBusesLayout (layout); });
        // A layout can be accepted and still give other channel counts, so the totals are checked
        // too: stereo with a mono sidechain must give 3 inputs and 2 outputs.
        return ok && instance->getTotalNumInputChannels() == current.mainChannels + current.sidechainChannels
                  && instance->getTotalNumOutputChannels() == current.mainChannels;
    }

    bool Session::load()
    {
        std::cout << "[ stress   ] " << current.describe() << std::endl;
        messageCall ("createPluginInstance", [this] { instance = HostedPlugin::create (current.sampleRate, current.blockSize); });
        if (instance == nullptr)
            return false;

        // Described here under the bounded profile; startAudio describes the parameters again
        // under its own profile.
        specs = describeParameters (*instance, Profile::bounded);
        if (! applyLayout())
            return false;

        messageCall ("prepareToPlay", [this] { instance->prepareToPlay (current.sampleRate, current.blockSize); });
        return true;
    }

    bool Session::reprepare (const HostSetup& s)
    {
        // The instance must not be processing while it is released and prepared again.
        jassert (! audioRunning());
        messageCall ("releaseResources", [this] { instance->releaseResources(); });
        current = s;
        if (! applyLayout())
            return false;
        messageCall ("prepareToPlay", [this] { instance->prepareToPlay (current.sampleRate, current.blockSize); });
        return true;
    }

    void Session::unload()
    {
        if (instance == nullptr)
            return;
        messageCall ("releaseResources", [this] { instance->releaseResources(); });
        // Lets notifications queued by releaseResources arrive while the instance still exists.
        pump (20);
        messageCall ("destroy instance", [this] { instance.reset(); });
    }

    void Session::pump (int milliseconds, const std::function<void()>& tick)
    {
        // Runs the message loop in slices of at most 10 ms and calls tick after each one. It stops
        // at the deadline or as soon as failed() is true, so pump (25) gives slices of about 10,
        // 10 and 5 ms.
        const auto end = nowMs() + milliseconds;
        while (true)
        {
            const auto left = end - nowMs();
            if (left <= 0)
                break;
            messageCall ("the message loop", [left] { HostedPlugin::pumpMessages ((int) juce::jmin<int64_t> (10, left)); });
            if (tick)
                messageCall ("a message-thread call", tick);
            if (failed())
                break;
        }
    }

    void Session::startAudio (const AudioOptions& options)
    {
        jassert (! audioRunning());
        // Specs are rebuilt for this run's profile, and any parameter whose name ends in one of
        // the untouched suffixes is kept out of automation.
        specs = describeParameters (*instance, options.profile);
        for (auto& spec : specs)
            for (const auto& suffix : options.untouched)
                if (spec.name.endsWith (suffix))
                    spec.automated = false;
        currentProfile = options.profile;
        // Sized here so checkOutput can fill it on the audio thread without resizing it.
        firstViolation.parameterValues.assign (specs.size(), 0.0f);
        stopRequested = false;
        // Each thread gets its own seed drawn from the session's generator, so the whole run
        // replays from one seed; options are copied into each thread.
        audioThread = std::thread ([this, options, seed = rng()] { audioLoop (options, seed); });
        if (options.automateFromOtherThread)
            otherThread = std::thread ([this, options, seed = rng()] { otherThreadLoop (options, seed); });
    }

    void Session::stopAudio()
    {
        stopRequested = true;
        // Keep the message loop going while the threads finish their last calls.
        while ((audioThread.joinable() && ! audioDone) || (otherThread.joinable() && ! otherDone))
            messageCall ("the message loop", [] { HostedPlugin::pumpMessages (5); });
        // Only started threads are joined, so stopAudio also returns when no audio was started.
        if (audioThread.joinable())
            audioThread.join();
        if (otherThread.joinable())
            otherThread.join();
        // Cleared so the next stopAudio's wait loop does not see the previous run's flags.
        audioDone = otherDone = false;
    }

    bool Session::checkOutput (const juce::AudioBuffer<float>& buffer, int numSamples)
    {
        // Only main output channels are checked. Non-finite samples always count, while a
        // magnitude beyond outputLimit counts only in the bounded profile.
        const bool checkBound = currentProfile == Profile::bounded;
        for (int ch = 0; ch < current.mainChannels; ++ch)
        {
            const float* data = buffer.getReadPointer (ch);
            for (int s = 0; s < numSamples; ++s)
            {
                const float v = data[s];
                if (std::abs (v) > largestOutput)
                    largestOutput = std::abs (v);
                if (std::isfinite (v) && (! checkBound || std::abs (v) <= outputLimit))
                    continue;

                // Parameter values are captured at the first bad sample, so the report shows the
                // state that produced it.
                for (size_t i = 0; i < specs.size(); ++i)
                    firstViolation.parameterValues[i] = specs[i].parameter->getValue();
                firstViolation.what = "output " + juce::String (v) + " at channel " + juce::String (ch)
                                    + ", sample " + juce::String (s) + " of a block of " + juce::String (numSamples)
                                    + " (block " + juce::String (blockCount.load()) + ", after "
                                    + juce::String (sampleCount.load()) + " samples)";
                return true;
            }
        }
        return false;
    }

    namespace
    {
        // Test signals, never above 0 dBFS: noise, sines, clicks, full-scale square, DC, silence.
        struct SignalSource
        {
            explicit SignalSource (uint64_t seed) : rng (seed) {}

            void fill (juce::AudioBuffer<float>& buffer, int firstChannel, int numChannels, int numSamples, double sampleRate)
            {
                std::uniform_real_distribution<float> unit (0.0f, 1.0f);
                // New settings are drawn when the current signal has run its 1 to 40 blocks. Peak
                // is full scale half the time and otherwise 10^(-3u), between -60 and 0 dBFS.
                // Frequency is 20 · 1000^u, 20 Hz to 20 kHz, capped at 0.49 of the sample rate.
                if (--blocksLeft <= 0)
                {
                    kind = (int) (rng() % 6);
                    blocksLeft = 1 + (int) (rng() % 40);
                    peak = unit (rng) < 0.5f ? 1.0f : std::pow (10.0f, -3.0f * unit (rng));
                    frequency = 20.0 * std::pow (1000.0, (double) unit (rng));
                    frequency = juce::jmin (frequency, 0.49 * sampleRate);
                    period = 1 + (int) (rng() % 2000);
                }

                for (int ch = firstChannel; ch < firstChannel + numChannels; ++ch)
                {
                    float* out = buffer.getWritePointer (ch);
                    // Channels are offset by 0.7 rad from each other, and phase carries across
                    // blocks so that sines stay continuous.
                    const double channelPhase = phase + 0.7 * (ch - firstChannel);
                    for (int s = 0; s < numSamples; ++s)
                    {
                        // position counts samples since the source began, so clicks and the square
                        // wave keep their period across blocks; with period 100, clicks land on
                        // samples 0, 100, 200 of the stream.
                        const auto n = position + s;
                        switch (kind)
                        {
                            case 0:  out[s] = peak * (2.0f * unit (rng) - 1.0f); break;
                            case 1:  out[s] = peak * (float) std::sin (channelPhase + 2.0 * juce::MathConstants<double>::pi * frequency * s / sampleRate); break;
                            case 2:  out[s] = n % period == 0 ? peak : 0.0f; break;
                            case 3:  out[s] = (n / period) % 2 == 0 ? peak : -peak; break;
                            case 4:  out[s] = peak; break;
                            default: out[s] = 0.0f; break;
                        }
                    }
                }
                phase = std::fmod (phase + 2.0 * juce::MathConstants<double>::pi * frequency * numSamples / sampleRate,
                                   2.0 * juce::MathConstants<double>::pi);
                position += numSamples;
            }

            juce::String describe() const
            {
                static const char* const names[] = { "noise", "sine", "clicks", "square", "DC", "silence" };
                return juce::String (names[kind]) + ", peak " + juce::String (peak) + ", frequency "
                     + juce::String (frequency, 1) + " Hz, period " + juce::String (period);
            }

            std::mt19937_64 rng;
            int kind = 0, blocksLeft = 0, period = 100;
            float peak = 1.0f;
            double frequency = 1000.0, phase = 0.0;
            int64_t position = 0;
        };
    }

    void Session::audioLoop (AudioOptions options, uint64_t seed)
    {
        const WatchedThread watched;
        std::mt19937_64 random (seed);
        Automator automator (specs, random(), options.modeSwitchShare);
        SignalSource mainSignal (random()), sidechainSignal (random());

        // One buffer serves input and output and is sized to the larger channel count; main
        // channels come first and the sidechain follows them.
        const int channels = juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
        const int announced = current.blockSize;
        juce::AudioBuffer<float> storage (channels, announced);
        juce::MidiBuffer midi;
        bool hostBypass = false;
        bool pluginBypass = false;
        auto* bypassParameter = instance->getBypassParameter();

        int64_t lastChangeSample = 0;
        while (! stopRequested && ! violationFound)
        {
            int length = announced;
            if (current.lengths != Lengths::fixed)
                length = 1 + (int) (random() % (uint64_t) announced);

            // The block reuses storage's channels for its first length samples; varying lengths
            // are drawn from 1 to the announced size.
            juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), channels, length);
            mainSignal.fill (block, 0, current.mainChannels, length, current.sampleRate);
            if (current.sidechainChannels > 0)
                sidechainSignal.fill (block, current.mainChannels, current.sidechainChannels, length, current.sampleRate);

            {
                const TimedCall call (watched.slot, "parameter changes from the audio thread");
                // In the bounded profile, automation bursts are kept at least
                // boundedMinSamplesBetweenChanges samples apart; each burst sets 0 to
                // changesPerBlock parameters without host notification.
                const bool paced = options.profile == Profile::bounded;
                if (options.automateFromAudioThread
                    && (! paced || sampleCount.load() - lastChangeSample >= options.boundedMinSamplesBetweenChanges))
                {
                    automator.changeSome ((int) (random() % (uint64_t) (options.changesPerBlock + 1)), false, blockCount.load());
                    lastChangeSample = sampleCount.load();
                }

                // With toggles on, each block has a 1 in 16 chance of flipping the plug-in's
                // bypass parameter and, separately, a 1 in 16 chance of flipping whether the host
                // calls processBlockBypassed.
                if (options.bypassToggles && random() % 16 == 0 && bypassParameter != nullptr)
                {
                    pluginBypass = ! pluginBypass;
                    bypassParameter->setValue (pluginBypass ? 1.0f : 0.0f);
                }
            }
            if (options.bypassToggles && random() % 16 == 0)
                hostBypass = ! hostBypass;

            {
                const TimedCall call (watched.slot, hostBypass ? "processBlockBypassed" : "processBlock");
                if (hostBypass)
                    instance->processBlockBypassed (block, midi);
                else
                    instance->processBlock (block, midi);
            }

            // On the first bad block, the history and input signal are recorded and violationFound
            // ends both this loop and the other thread's loop.
            if (checkOutput (block, length))
            {
                firstViolation.latestChanges = automator.latestChanges();
                firstViolation.signal = mainSignal.describe();
                firstViolation.found = true;
                violationFound = true;
            }
            ++blockCount;
            sampleCount += length;
        }
        // stopAudio keeps pumping messages until this is set.
        audioDone = true;
    }

    void Session::otherThreadLoop (AudioOptions options, uint64_t seed)
    {
        const WatchedThread watched;
        std::mt19937_64 random (seed);
        Automator automator (specs, random(), options.modeSwitchShare);

        while (! stopRequested && ! violationFound)
        {
            {
                const TimedCall call (watched.slot, "parameter changes from another thread");
                // Unlike the audio thread's changes, these notify the host, and the pause between
                // bursts depends on the profile.
                automator.changeSome (1 + (int) (random() % 3), true);
            }
            const bool paced = options.profile == Profile::bounded;
            std::this_thread::sleep_for (std::chrono::microseconds (paced ? options.boundedOtherThreadIntervalUs
                                                                          : options.otherThreadIntervalUs));
        }
        otherDone = true;
    }

    juce::String Session::report() const
    {
        juce::String text;
        // The base seed comes first because setting the environment variable to it replays the
        // run.
        text << "BRELK_STRESS_SEED=" << juce::String ((juce::int64) baseSeed()) << "\n"
             << "setup: " << current.describe() << "\n"
             << "largest output: " << juce::String (largestOutput.load()) << "\n";
        if (firstViolation.found)
        {
            text << firstViolation.what << "\ninput: " << firstViolation.signal
                 << "\nlatest changes from the audio thread (block: parameter = value):\n";
            // Each change shows its block, the parameter's name and its normalized value with the
            // plug-in's text for it.
            for (const auto& c : firstViolation.latestChanges)
                text << "  " << juce::String (c.block) << ": " << specs[(size_t) c.parameterIndex].name << " = "
                     << juce::String (c.value, 6) << " (" << specs[(size_t) c.parameterIndex].parameter->getText (c.value, 40) << ")\n";
            text << "parameters away from their defaults at that moment:\n"
                 << describeNonDefaults (specs, firstViolation.parameterValues);
        }
        return text;
    }
}
