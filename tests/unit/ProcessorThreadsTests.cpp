#include "BlocksInTurn.h"
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    void setPlain (BrelkEQAudioProcessor& p, const char* id, float plainValue)
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }
}

// A host that restores and prepares the processor on a loader thread that then ends, and
// runs its blocks on more worker threads than any short list of threads would hold, with
// automation of the processing mode and oversampling arriving on those threads: none of
// them builds a configuration, whatever ids the system hands out, and the configuration
// the settings ask for is in force afterwards.
TEST (ProcessorThreads, NoThreadThatRunsBlocksBuildsAConfiguration)
{
    ProcessorRig source;
    {
        const ReconfigurationBatch batch (*source.processor);
        source.set ("procMode", 2.0f);
        source.set ("osMode", 1.0f);
    }
    juce::MemoryBlock state;
    source.processor->getStateInformation (state);

    BrelkEQAudioProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, 512);

    juce::Thread::ThreadID loaderId {};
    std::thread loader ([&]
    {
        loaderId = juce::Thread::getCurrentThreadId();
        p.prepareToPlay (48000.0, 512);
        p.setStateInformation (state.getData(), (int) state.getSize());
    });
    loader.join();
    ASSERT_EQ (p.processingMode, 2);

    constexpr int numThreads = 12;
    bool loaderIdReused = false;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (5);

    std::vector<int> reconfigurationsRun ((size_t) numThreads, 0);
    runBlocksInTurn (numThreads, 8 * numThreads, [&] (int b)
    {
        loaderIdReused = loaderIdReused || juce::Thread::getCurrentThreadId() == loaderId;

        // Automation: a host's wrapper applies it before the block, on the block's thread.
        if (b % 4 == 1)
            setPlain (p, "osMode", (float) (b / 4 % 4));
        if (b % 8 == 3)
            setPlain (p, "procMode", (float) (b / 8 % 3));
        if (b % 16 == 5)
            setPlain (p, "phaseFix", (float) (b / 16 % 2));

        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < 512; ++s)
                buffer.setSample (ch, s, random.nextFloat() - 0.5f);
        p.processBlock (buffer, midi);
    }, 0.0, [&] (int t) { reconfigurationsRun[(size_t) t] = BrelkEQAudioProcessor::reconfigurationsRunOnThisThread(); });

    for (int t = 0; t < numThreads; ++t)
        EXPECT_EQ (reconfigurationsRun[(size_t) t], 0) << "block thread " << t;

    if (! loaderIdReused)
        std::cout << "(the system gave no block thread the ended loader's id this time)\n";

    EXPECT_TRUE (waitUntil ([&] { return p.isConfigurationCurrent(); }));
    const auto plan = p.readPlan();
    EXPECT_EQ (p.processingMode, plan.processingMode);
    EXPECT_EQ (p.oversamplingFactor, plan.oversamplingFactor());
    EXPECT_EQ (p.getLatencySamples(), plan.latencySamples());
}

// Automation carried by a block: the worker tells the host the new latency before it
// builds anything, so a host that reads the latency meanwhile (to set up an export, say)
// already compensates for the configuration on its way.
TEST (ProcessorThreads, AChangeOnABlockThreadIsAnnouncedBeforeItIsBuilt)
{
    ProcessorRig rig;
    auto& p = *rig.processor;
    rig.run ([] (int, int64_t) { return 0.0f; });
    ASSERT_EQ (p.getLatencySamples(), 0);

    int built = p.getReconfigurationCount();
    {
        // Holding the state lock keeps the worker from building the configuration.
        const juce::ScopedLock heldBack (p.stateLock);
        rig.set ("procMode", 2.0f);   // on the thread that runs the rig's blocks
        EXPECT_TRUE (waitUntil ([&] { return p.getReportedLatency() == 2048; }));
        EXPECT_EQ (p.getReconfigurationCount(), built);
    }

    EXPECT_TRUE (waitUntil ([&] { return p.isConfigurationCurrent(); }));
    EXPECT_EQ (p.getReconfigurationCount(), built + 1);
    EXPECT_EQ (p.latencySamples, 2048);

    // Offline, the block that carries the change waits for it to be built.
    p.setNonRealtime (true);
    built = p.getReconfigurationCount();
    {
        const juce::ScopedLock heldBack (p.stateLock);
        rig.set ("procMode", 1.0f);
    }
    rig.run ([] (int, int64_t) { return 0.0f; });
    EXPECT_EQ (p.latencySamples, 256);
    EXPECT_EQ (p.getReconfigurationCount(), built + 1);
}

// A host that prepares the processor again as soon as it hears of a new latency does so
// wherever the notice reaches it: never inside the parameter callback that made the
// change, since the notice comes from the announcer (or a control call), with no lock of
// the processor's held.
TEST (ProcessorThreads, APrepareInsideTheLatencyNoticeRunsOutsideTheParameterCallback)
{
    struct ReactivatingHost : juce::AudioProcessorListener
    {
        explicit ReactivatingHost (BrelkEQAudioProcessor& p) : processor (p) {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
            {
                processor.prepareToPlay (48000.0, 512);
                ++prepares;
            }
        }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        BrelkEQAudioProcessor& processor;
        std::atomic<int> prepares { 0 };
    };

    BrelkEQAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    ReactivatingHost host (p);
    p.addListener (&host);

    const int builtHere = BrelkEQAudioProcessor::reconfigurationsRunOnThisThread();
    setPlain (p, "procMode", 2.0f);
    EXPECT_EQ (host.prepares.load(), 0) << "told inside the parameter callback";
    EXPECT_EQ (BrelkEQAudioProcessor::reconfigurationsRunOnThisThread(), builtHere);

    EXPECT_TRUE (waitUntil ([&] { return host.prepares.load() >= 1 && p.isConfigurationCurrent(); }));
    EXPECT_EQ (p.getLatencySamples(), 2048);
    EXPECT_EQ (p.processingMode, 2);
    p.removeListener (&host);
}

// The configuration's fields are written by whichever thread builds it and read by the
// editor at any time: modes changed from the message thread and a host thread while
// blocks run, with a reader like the top bar's. Run under ThreadSanitizer by scripts/tsan.sh.
TEST (ProcessorThreads, ModeChangesFromTwoThreadsWhileBlocksRun)
{
    ProcessorRig rig;
    auto& p = *rig.processor;
    std::atomic<bool> stop { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (3);
        while (! stop)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < 512; ++s)
                    buffer.setSample (ch, s, random.nextFloat() - 0.5f);
            p.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < 512; ++s)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, s)));
        }
    });

    std::thread hostControl ([&]
    {
        juce::Random random (4);
        for (int i = 0; i < 12; ++i)
        {
            setPlain (p, random.nextBool() ? "osMode" : "phaseFix", (float) random.nextInt (2));
            juce::Thread::sleep (15);
        }
    });

    juce::Random random (6);
    double readings = 0.0;
    for (int i = 0; i < 12; ++i)
    {
        setPlain (p, "procMode", (float) random.nextInt (3));
        for (int r = 0; r < 15; ++r)
        {
            readings += p.processingMode + p.oversamplingFactor + p.latencySamples + p.getLatencyMs() + p.currentSampleRate;
            juce::Thread::sleep (1);
        }
    }

    hostControl.join();
    EXPECT_TRUE (waitUntil ([&] { return p.isConfigurationCurrent(); }));
    stop = true;
    audio.join();
    EXPECT_GT (readings, 0.0);
    EXPECT_EQ (p.getLatencySamples(), p.readPlan().latencySamples());
}
