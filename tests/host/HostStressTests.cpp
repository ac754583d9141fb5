#include "StressDriver.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <random>

// Seeded stress runs against the built plug-in. Each test prints its seed; replay a failure
// with BRELK_STRESS_SEED=<seed> and the same --gtest_filter.
namespace
{
    using stress::AudioOptions;
    using stress::Lengths;
    using stress::Profile;
    using stress::Session;
    using stress::HostSetup;

    const double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
    const int blockSizes[] = { 1, 7, 64, 511, 512, 4096 };

    // The seed goes into every failure message as well as onto stdout.
    #define STRESS_SEED(salt) \
        const uint64_t seed = stress::announceSeed (salt); \
        SCOPED_TRACE ("replay with BRELK_STRESS_SEED=" + std::to_string (stress::baseSeed()))

    std::string currentTestName()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::string (info->test_suite_name()) + "." + info->name();
    }

    void setChoice (juce::AudioPluginInstance& plugin, const char* name, int index, int numChoices)
    {
        HostedPlugin::findByName (plugin, name)->setValueNotifyingHost ((float) index / (float) (numChoices - 1));
    }

    void setModes (juce::AudioPluginInstance& plugin, int mode, int osMode, bool phaseFix)
    {
        setChoice (plugin, "Processing Mode", mode, 3);
        setChoice (plugin, "Oversampling", osMode, 4);
        setChoice (plugin, "Phase Fix", phaseFix ? 1 : 0, 2);
    }

    HostSetup randomSetup (std::mt19937_64& rng, Lengths lengths)
    {
        HostSetup s;
        s.sampleRate = sampleRates[rng() % 6];
        s.blockSize = blockSizes[rng() % 6];
        s.lengths = lengths;
        s.mainChannels = 1 + (int) (rng() % 2);
        s.sidechainChannels = (int) (rng() % 3);
        return s;
    }

    #define EXPECT_CLEAN(session) \
        EXPECT_FALSE ((session).failed()) << (session).report()

    // Runs audio with random automation for a while and checks the run.
    void runAudio (Session& session, const AudioOptions& options, int milliseconds,
                   const std::function<void()>& tick = {})
    {
        const auto before = session.blocksProcessed();
        session.startAudio (options);
        session.pump (milliseconds, tick);
        // A loaded machine may not have scheduled the audio thread yet: every run
        // processes at least one block, however long that takes.
        EXPECT_TRUE (waitUntil ([&] { return session.blocksProcessed() > before; })) << "no block was processed";
        session.stopAudio();
    }
}

//==============================================================================
// Every processing mode, oversampling factor and phase-fix setting at each rate, with the
// block sizes and bus layouts rotating through their sets from one combination to the next.
static void runEveryModeCombination (int rateIndex)
{
    STRESS_SEED (currentTestName());
    std::mt19937_64 rng (seed);

    HostSetup setup;
    setup.sampleRate = sampleRates[rateIndex];
    Session session (setup, rng());
    ASSERT_TRUE (session.load());

    for (int combination = 0; combination < 24 && ! session.failed(); ++combination)
    {
        const int mode = combination / 8, osMode = (combination / 2) % 4;
        const bool phaseFix = combination % 2 == 1;

        const int lengthChoice = (combination + rateIndex) % 7;
        const int layout = (combination + 2 * rateIndex) % 6;
        setup.blockSize = lengthChoice < 6 ? blockSizes[lengthChoice] : 512;
        setup.lengths = lengthChoice < 6 ? Lengths::fixed : Lengths::varying;
        setup.mainChannels = 1 + layout % 2;
        setup.sidechainChannels = layout / 2;
        SCOPED_TRACE ("mode " + std::to_string (mode) + ", oversampling " + std::to_string (osMode)
                      + ", phase fix " + std::to_string (phaseFix) + ", " + setup.describe().toStdString());

        ASSERT_TRUE (session.reprepare (setup));
        stress::Automator (session.parameters(), rng(), 0.0f).setAllRandomly (false);
        setModes (session.plugin(), mode, osMode, phaseFix);

        AudioOptions options;
        options.modeSwitchShare = 0.0f;
        runAudio (session, options, 350);
        EXPECT_CLEAN (session);
    }
}

TEST (HostStressModes, At22050Hz)  { runEveryModeCombination (0); }
TEST (HostStressModes, At44100Hz)  { runEveryModeCombination (1); }
TEST (HostStressModes, At48000Hz)  { runEveryModeCombination (2); }
TEST (HostStressModes, At88200Hz)  { runEveryModeCombination (3); }
TEST (HostStressModes, At96000Hz)  { runEveryModeCombination (4); }
TEST (HostStressModes, At192000Hz) { runEveryModeCombination (5); }

//==============================================================================
// Everything automated at once, the mode switches included, from the audio thread and from
// another thread, in a few randomly drawn setups.
static void runRandomAutomation (int scenario, Profile profile, int milliseconds)
{
    STRESS_SEED (currentTestName());
    std::mt19937_64 rng (seed);
    const auto setup = randomSetup (rng, scenario % 2 == 0 ? Lengths::varying : Lengths::fixed);
    SCOPED_TRACE (setup.describe().toStdString());

    Session session (setup, rng());
    ASSERT_TRUE (session.load());

    AudioOptions options;
    options.profile = profile;
    options.modeSwitchShare = 0.05f;
    runAudio (session, options, milliseconds);
    EXPECT_CLEAN (session);
}

TEST (HostStressAutomation, BoundedSetupA) { runRandomAutomation (0, Profile::bounded, 6000); }
TEST (HostStressAutomation, BoundedSetupB) { runRandomAutomation (1, Profile::bounded, 6000); }
TEST (HostStressAutomation, BoundedSetupC) { runRandomAutomation (2, Profile::bounded, 6000); }

// Every value of every parameter, however loud: the output may be huge but never NaN or infinite.
TEST (HostStressAutomation, FullRangeStaysFiniteA) { runRandomAutomation (3, Profile::fullRange, 6000); }
TEST (HostStressAutomation, FullRangeStaysFiniteB) { runRandomAutomation (4, Profile::fullRange, 6000); }

//==============================================================================
// The message thread saves and restores states, whole and cut short, while audio and
// automation run; afterwards a restored state still comes back exactly.
TEST (HostStressState, SaveAndRestoreWhileAudioRuns)
{
    STRESS_SEED (currentTestName());
    std::mt19937_64 rng (seed);
    const auto setup = randomSetup (rng, Lengths::varying);
    SCOPED_TRACE (setup.describe().toStdString());

    // States to restore, each from an instance set up at random, modes included.
    std::vector<juce::MemoryBlock> states;
    std::vector<juce::StringArray> stateValues;   // as the plug-in shows them: bools and choices snap
    {
        Session donor (setup, rng());
        ASSERT_TRUE (donor.load());
        for (int i = 0; i < 6; ++i)
        {
            stress::Automator (donor.parameters(), rng(), 0.0f).setAllRandomly (true);
            donor.pump (20);
            juce::MemoryBlock state;
            donor.messageCall ("getStateInformation", [&] { donor.plugin().getStateInformation (state); });
            ASSERT_GT (state.getSize(), 0u);
            // The host's cache holds what was sent, the plug-in what it snapped that to:
            // reading the state back gives the host the plug-in's values.
            donor.messageCall ("setStateInformation", [&] { donor.plugin().setStateInformation (state.getData(), (int) state.getSize()); });
            states.push_back (state);
            juce::StringArray values;
            for (auto* p : donor.plugin().getParameters())
                values.add (p->getText (p->getValue(), 40));
            stateValues.push_back (values);
        }
    }

    Session session (setup, rng());
    ASSERT_TRUE (session.load());
    AudioOptions options;
    options.modeSwitchShare = 0.02f;
    int saves = 0, restores = 0;
    std::mt19937_64 messageRng (rng());
    runAudio (session, options, 8000, [&]
    {
        const auto r = messageRng() % 8;
        if (r == 0)
        {
            juce::MemoryBlock state;
            session.plugin().getStateInformation (state);
            states.push_back (state);
            ++saves;
        }
        else if (r == 1)
        {
            const auto& state = states[messageRng() % states.size()];
            auto size = (int) state.getSize();
            if (messageRng() % 4 == 0)
                size = (int) (messageRng() % (uint64_t) size);   // a host handing over a damaged chunk
            session.plugin().setStateInformation (state.getData(), size);
            ++restores;
        }
    });
    EXPECT_CLEAN (session);
    EXPECT_GT (saves, 10);
    EXPECT_GT (restores, 10);

    // Quiet again: a whole state restores every parameter.
    const auto pick = messageRng() % stateValues.size();
    session.messageCall ("setStateInformation", [&] { session.plugin().setStateInformation (states[pick].getData(), (int) states[pick].getSize()); });
    session.pump (100);
    const auto& parameters = session.plugin().getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        // Text for the bools and choices; continuous values may differ in the last float bits.
        const auto text = parameters[i]->getText (parameters[i]->getValue(), 40);
        if (text != stateValues[pick][i])
            EXPECT_NEAR (text.getDoubleValue(), stateValues[pick][i].getDoubleValue(), 1.0e-5 * std::abs (text.getDoubleValue()))
                << parameters[i]->getName (100);
    }
}

//==============================================================================
// "Bypass" flipped through the parameter and the host's own bypass, in every mode.
TEST (HostStressBypass, TogglesInEveryMode)
{
    STRESS_SEED (currentTestName());
    std::mt19937_64 rng (seed);
    auto setup = randomSetup (rng, Lengths::varying);
    setup.blockSize = 512;
    Session session (setup, rng());
    ASSERT_TRUE (session.load());

    for (int mode = 0; mode < 3 && ! session.failed(); ++mode)
        for (int osMode = 0; osMode < 4 && ! session.failed(); ++osMode)
        {
            SCOPED_TRACE ("mode " + std::to_string (mode) + ", oversampling " + std::to_string (osMode));
            session.messageCall ("parameter changes", [&] { setModes (session.plugin(), mode, osMode, rng() % 2 == 0); });
            AudioOptions options;
            options.modeSwitchShare = 0.0f;
            options.bypassToggles = true;
            options.untouched.add ("Bypass");
            runAudio (session, options, 400);
            EXPECT_CLEAN (session);
        }
}

//==============================================================================
// Suspend and resume as hosts do: audio stopped, released, prepared with a new rate, block
// size and layout, started again; and released and prepared while the audio thread keeps
// calling (JUCE's host serialises the two).
TEST (HostStressLifecycle, PrepareAndReleaseCycles)
{
    STRESS_SEED (currentTestName());
    std::mt19937_64 rng (seed);
    auto setup = randomSetup (rng, Lengths::fixed);
    Session session (setup, rng());
    ASSERT_TRUE (session.load());

    AudioOptions options;
    options.modeSwitchShare = 0.05f;
    for (int cycle = 0; cycle < 30 && ! session.failed(); ++cycle)
    {
        setup = randomSetup (rng, rng() % 2 == 0 ? Lengths::varying : Lengths::fixed);
        SCOPED_TRACE ("cycle " + std::to_string (cycle) + ": " + setup.describe().toStdString());
        ASSERT_TRUE (session.reprepare (setup));
        runAudio (session, options, 60 + (int) (rng() % 120));
        EXPECT_CLEAN (session);
    }

    session.startAudio (options);
    for (int cycle = 0; cycle < 20 && ! session.failed(); ++cycle)
    {
        session.pump (30);
        session.messageCall ("releaseResources", [&] { session.plugin().releaseResources(); });
        session.pump ((int) (rng() % 20));
        session.messageCall ("prepareToPlay", [&] { session.plugin().prepareToPlay (setup.sampleRate, setup.blockSize); });
    }
    session.stopAudio();
    EXPECT_CLEAN (session);
}

//==============================================================================
// 100 instances in a row, each prepared in a random mode, run briefly and destroyed, worker
// threads and all.
TEST (HostStressLifecycle, HundredInstancesInARow)
{
    STRESS_SEED (currentTestName());
    std::mt19937_64 rng (seed);
    for (int i = 0; i < 100; ++i)
    {
        const auto setup = randomSetup (rng, Lengths::fixed);
        SCOPED_TRACE ("instance " + std::to_string (i) + ": " + setup.describe().toStdString());
        Session session (setup, rng());
        ASSERT_TRUE (session.load());
        session.messageCall ("parameter changes", [&] { setModes (session.plugin(), (int) (rng() % 3), (int) (rng() % 4), rng() % 2 == 0); });
        AudioOptions options;
        options.automateFromOtherThread = i % 2 == 0;
        runAudio (session, options, (int) (rng() % 40));
        EXPECT_CLEAN (session);
        if (session.failed())
            break;
    }
}
