#include "processor/BrelkEQAudioProcessor.h"
#include "TestHelpers.h"
#include "state/PresetManager.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    using Set = juce::AudioChannelSet;

    juce::AudioProcessor::BusesLayout layout (Set in, Set out, std::optional<Set> sidechain)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        if (sidechain)
            l.inputBuses.add (*sidechain);
        l.outputBuses.add (out);
        return l;
    }
}

TEST (ProcessorShell, BusLayouts)
{
    BrelkEQAudioProcessor p;
    struct Case { Set in, out; std::optional<Set> sidechain; bool accepted; };
    const Case cases[] = {
        { Set::mono(), Set::mono(), std::nullopt, true },
        { Set::stereo(), Set::stereo(), std::nullopt, true },
        { Set::mono(), Set::stereo(), std::nullopt, false },
        { Set::stereo(), Set::mono(), std::nullopt, false },
        { Set::create5point1(), Set::create5point1(), std::nullopt, false },
        { Set::stereo(), Set::stereo(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), Set::disabled(), true },
        { Set::mono(), Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), Set::create5point1(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (layout (c.in, c.out, c.sidechain)), c.accepted)
            << c.in.getDescription() << " / " << c.out.getDescription();
}

TEST (ProcessorShell, IdentityAndPrograms)
{
    BrelkEQAudioProcessor p;
    EXPECT_EQ (p.getName(), "Brelk EQ");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    ASSERT_NE (p.getBypassParameter(), nullptr);
    EXPECT_EQ (p.getBypassParameter(), p.apvts.getParameter ("bypass"));
    EXPECT_EQ (p.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_FALSE (p.getBus (true, 1)->isEnabled());
}

// A change of a reconfiguring parameter is never built, nor told to the host, where it is
// made (inside the parameter tree's callbacks, maybe on an audio thread): the announcer
// tells the host the new latency at once and the worker builds the configuration. Changes
// made together inside a batch share one reconfiguration, built on the batch's thread as
// it closes, with the latency told before it returns.
TEST (ProcessorShell, ReconfiguringParametersApplyOnTheWorkerOrTogether)
{
    // Phase Fix first: it only builds anything in Zero Latency.
    const char* const reconfiguring[] = { "phaseFix", "procMode", "osMode" };
    const char* const others[] = { "b3_freq", "inGain", "bypass", "polFlip", "phaseFixAmt", "pfMode", "anaTilt", "chanMode" };

    BrelkEQAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (p.isConfigurationCurrent());

    const auto nudge = [&] (const char* id)
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
    };

    for (auto* id : reconfiguring)
    {
        const int before = p.getReconfigurationCount();
        const int builtHere = BrelkEQAudioProcessor::reconfigurationsRunOnThisThread();
        nudge (id);
        EXPECT_EQ (BrelkEQAudioProcessor::reconfigurationsRunOnThisThread(), builtHere) << id;
        EXPECT_TRUE (waitUntil ([&] { return p.getLatencySamples() == p.readPlan().latencySamples(); }))
            << id << ": the host hears of it from the announcer";
        EXPECT_TRUE (waitUntil ([&] { return p.isConfigurationCurrent(); })) << id;
        EXPECT_EQ (p.getReconfigurationCount(), before + 1) << id;
    }

    // Linear Phase now: Phase Fix switched back builds the same configuration, so nothing
    // is rebuilt and the running filters keep their state.
    int before = p.getReconfigurationCount();
    nudge ("phaseFix");
    EXPECT_TRUE (waitUntil ([&] { return p.isConfigurationCurrent(); }));
    EXPECT_EQ (p.getReconfigurationCount(), before);

    before = p.getReconfigurationCount();
    int builtHere = BrelkEQAudioProcessor::reconfigurationsRunOnThisThread();
    {
        const ReconfigurationBatch batch (p);
        nudge ("procMode");
        nudge ("osMode");
        EXPECT_EQ (p.getReconfigurationCount(), before) << "nothing runs inside the batch";
    }
    EXPECT_EQ (p.getReconfigurationCount(), before + 1);
    EXPECT_EQ (BrelkEQAudioProcessor::reconfigurationsRunOnThisThread(), builtHere + 1);
    EXPECT_TRUE (p.isConfigurationCurrent());
    EXPECT_EQ (p.getLatencySamples(), p.readPlan().latencySamples()) << "told before the batch returns";
    EXPECT_EQ (p.processingMode, (int) p.apvts.getRawParameterValue ("procMode")->load());
    EXPECT_EQ (p.oversamplingFactor, 1 << (int) p.apvts.getRawParameterValue ("osMode")->load());

    // A batch open on another thread takes in a change made here: it is built, and told,
    // as that batch closes, together with the batch's own.
    {
        juce::WaitableEvent opened, done;
        std::thread elsewhere ([&] { const ReconfigurationBatch batch (p); opened.signal(); done.wait (60000); });
        opened.wait (60000);
        before = p.getReconfigurationCount();
        nudge ("osMode");
        juce::Thread::sleep (20);
        EXPECT_EQ (p.getReconfigurationCount(), before) << "held back while the batch is open";
        done.signal();
        elsewhere.join();
        EXPECT_TRUE (p.isConfigurationCurrent());
        EXPECT_EQ (p.getReconfigurationCount(), before + 1);
    }

    before = p.getReconfigurationCount();
    for (auto* id : others)
        nudge (id);
    EXPECT_TRUE (p.isConfigurationCurrent());
    EXPECT_EQ (p.getReconfigurationCount(), before);
}

// A restored state or a reset to defaults brings its processing mode, oversampling and
// latency with it before it returns, in one reconfiguration.
TEST (ProcessorShell, StateLoadsAndResetsReconfigureOnceBeforeReturning)
{
    juce::MemoryBlock state;
    {
        BrelkEQAudioProcessor source;
        source.prepareToPlay (48000.0, 512);
        const ReconfigurationBatch batch (source);
        source.apvts.getParameter ("procMode")->setValueNotifyingHost (1.0f);
        source.apvts.getParameter ("osMode")->setValueNotifyingHost (1.0f);
        source.getStateInformation (state);
    }

    BrelkEQAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    ASSERT_EQ (p.latencySamples, 0);

    int before = p.getReconfigurationCount();
    p.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (p.getReconfigurationCount(), before + 1);
    EXPECT_EQ (p.processingMode, 2);
    EXPECT_EQ (p.oversamplingFactor, 8);
    EXPECT_GT (p.latencySamples, 2048);

    before = p.getReconfigurationCount();
    PresetManager (p.apvts).resetToDefaults();
    EXPECT_EQ (p.getReconfigurationCount(), before + 1);
    EXPECT_EQ (p.latencySamples, 0);
}
