// What a thread does while it runs the plug-in's blocks, however the host hands blocks to
// threads: automation of every setting that rebuilds the configuration ("Processing Mode",
// "Oversampling", "Phase Fix", "Phase Fix Mode") arrives with the blocks, and the counters
// see, on the block's thread and only while the block runs, every allocation made from the
// plug-in's code, every lock another thread held, every wait, thread start and write (a
// message posted to JUCE's message thread is a write). Beyond what JUCE's own wrapper and
// parameter classes do for every block and every automated value (their free locks and the
// wrapper's copies of the bus maps) there must be none. The latency the plug-in reports is
// the settings' own before the next step comes.

#include "AllocationCounter.h"
#include "BlocksInTurn.h"
#include "HostedPlugin.h"
#include "LockCounter.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <thread>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;

    struct Settings
    {
        int mode = 0, osMode = 0, pfMode = 1;
        bool phaseFix = false;

        // Half of each kernel in use and the oversampler's delay, in host samples.
        int latency() const
        {
            const int oversampler[] = { 0, 49, 61, 65 };
            const int kernel = mode == 2 ? 2048 : mode == 1 ? 256 : 0;
            return kernel + (phaseFix && mode == 0 ? 512 : 0) + oversampler[osMode];
        }
    };

    struct Step
    {
        const char* name;
        int index, numChoices;
    };

    // Every reconfiguring setting in turn, through every mode and factor.
    const Step steps[] = {
        { "Processing Mode", 2, 3 }, { "Oversampling", 3, 4 }, { "Phase Fix", 1, 2 }, { "Processing Mode", 0, 3 },
        { "Phase Fix Mode", 0, 3 }, { "Oversampling", 1, 4 }, { "Processing Mode", 1, 3 }, { "Phase Fix Mode", 2, 3 },
        { "Phase Fix", 0, 2 }, { "Oversampling", 0, 4 }, { "Processing Mode", 0, 3 }, { "Phase Fix", 1, 2 },
    };

    void applyStep (juce::AudioPluginInstance& plugin, Settings& settings, const Step& step)
    {
        HostedPlugin::findByName (plugin, step.name)->setValueNotifyingHost ((float) step.index / (float) (step.numChoices - 1));
        const juce::String name (step.name);
        if (name == "Processing Mode")      settings.mode = step.index;
        else if (name == "Oversampling")    settings.osMode = step.index;
        else if (name == "Phase Fix")       settings.phaseFix = step.index != 0;
        else                                settings.pfMode = step.index;
    }

    struct Tally
    {
        int64_t blocks = 0, allocations = 0, wrapperAllocations = 0, contended = 0, waits = 0, threadStarts = 0, writes = 0;
        std::string lastAllocation;

        void expectNothingBeyondTheWrapper (const char* how) const
        {
            SCOPED_TRACE (how);
            EXPECT_EQ (allocations, 0) << "the latest from:\n" << lastAllocation;
            EXPECT_EQ (contended, 0) << "locks another thread held";
            EXPECT_EQ (waits, 0);
            EXPECT_EQ (threadStarts, 0);
            EXPECT_EQ (writes, 0) << "messages posted";
            EXPECT_LE (wrapperAllocations, 2 * blocks) << "the wrapper's copies of the bus maps";
            std::printf ("[ %s ] %lld blocks: %lld allocations (%lld by the wrapper), %lld locks held elsewhere, "
                         "%lld waits, %lld thread starts, %lld writes\n",
                         how, (long long) blocks, (long long) allocations, (long long) wrapperAllocations,
                         (long long) contended, (long long) waits, (long long) threadStarts, (long long) writes);
        }
    };

    // One instance with the buffer its blocks use.
    struct Instance
    {
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        juce::AudioBuffer<float> buffer;
        Settings settings;
        juce::Random random { 7 };

        explicit Instance (int blockSize)
            : plugin (HostedPlugin::create (sampleRate, blockSize)), buffer (2, blockSize)
        {
            plugin->prepareToPlay (sampleRate, blockSize);
            // A band that a kernel and the phase fix have something to do with.
            HostedPlugin::findByName (*plugin, "Band 2 Gain")->setValueNotifyingHost (0.7f);
        }

        // One block, counted, on the calling thread.
        void runBlock (Tally& tally)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int s = 0; s < buffer.getNumSamples(); ++s)
                    buffer.setSample (ch, s, 0.25f * (random.nextFloat() - 0.5f));

            static const auto pluginCode = ScopedAllocationCount::findLoadedLibrary ("Brelk EQ.so");
            static const auto wrapperBusMaps = ScopedAllocationCount::findFunction ("Brelk EQ.so", "JuceVST3Component12processAudioIf");
            juce::MidiBuffer midi;
            int64_t allocations = 0;
            {
                ScopedAllocationCount allocationCount (pluginCode, wrapperBusMaps);
                ScopedLockCount lockCount;
                plugin->processBlock (buffer, midi);
                allocations = allocationCount.count();
                tally.wrapperAllocations += allocationCount.setAsideCount();
                tally.contended += lockCount.contended();
                tally.waits += lockCount.waits();
                tally.threadStarts += lockCount.threadStarts();
                tally.writes += lockCount.writes();
            }
            if (allocations > 0)
                tally.lastAllocation = ScopedAllocationCount::lastCountedStack();
            tally.allocations += allocations;
            ++tally.blocks;
        }

        bool latencyIsRight() const   { return HostedPlugin::latencyAskedOfPlugin (*plugin) == settings.latency(); }
    };

    // Blocks for `run` until the instance reports its settings' latency (a minute at most),
    // and never fewer than minimumBlocks.
    template <typename Run>
    void runUntilTold (Instance& instance, int minimumBlocks, Run&& run)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (1);
        for (int b = 0; b < minimumBlocks || (! instance.latencyIsRight() && std::chrono::steady_clock::now() < deadline); ++b)
            run();
        EXPECT_TRUE (instance.latencyIsRight()) << "reported " << HostedPlugin::latencyAskedOfPlugin (*instance.plugin)
                                                << ", the settings have " << instance.settings.latency();
    }

    bool countingIsAvailable()
    {
        return ScopedAllocationCount::isAvailable() && ScopedLockCount::isAvailable();
    }
}

TEST (HostBlockThreads, OneRealTimeThreadDoesNothingButTheBlocks)
{
    if (! countingIsAvailable())
        GTEST_SKIP() << "the sanitiser owns malloc and the lock calls in this build";

    for (int blockSize : { 64, 512 })
    {
        Instance instance (blockSize);
        Tally tally;

        std::thread audio ([&]
        {
            sched_param priority {};
            priority.sched_priority = sched_get_priority_min (SCHED_FIFO);
            const bool realTime = pthread_setschedparam (pthread_self(), SCHED_FIFO, &priority) == 0;
            if (! realTime)
                std::printf ("(the system refused a real-time schedule: the thread runs as an ordinary one)\n");

            for (int b = 0; b < 8; ++b)
                instance.runBlock (tally);
            tally = {};

            for (const auto& step : steps)
            {
                applyStep (*instance.plugin, instance.settings, step);
                runUntilTold (instance, 40, [&] { instance.runBlock (tally); });
            }
        });
        audio.join();
        tally.expectNothingBeyondTheWrapper (blockSize == 64 ? "one real-time thread, blocks of 64" : "one real-time thread, blocks of 512");
    }
}

TEST (HostBlockThreads, APoolOfEightThreadsDoesNothingButTheBlocks)
{
    if (! countingIsAvailable())
        GTEST_SKIP() << "the sanitiser owns malloc and the lock calls in this build";

    Instance instance (512);
    constexpr int blocksPerStep = 48;
    std::vector<Tally> tallies (8);
    const int numBlocks = blocksPerStep * (int) std::size (steps) + 8;

    runBlocksInTurn (8, numBlocks, [&] (int b)
    {
        // Each step on another thread of the pool, and the latency told before the next.
        if (b >= 8 && (b - 8) % blocksPerStep == 0)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (1);
            while (! instance.latencyIsRight() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            EXPECT_TRUE (instance.latencyIsRight());
            applyStep (*instance.plugin, instance.settings, steps[(b - 8) / blocksPerStep]);
        }

        Tally ignored;
        instance.runBlock (b < 8 ? ignored : tallies[(size_t) (b % 8)]);
    });

    Tally total;
    for (const auto& t : tallies)
    {
        total.blocks += t.blocks;
        total.allocations += t.allocations;
        total.wrapperAllocations += t.wrapperAllocations;
        total.contended += t.contended;
        total.waits += t.waits;
        total.threadStarts += t.threadStarts;
        total.writes += t.writes;
        if (! t.lastAllocation.empty())
            total.lastAllocation = t.lastAllocation;
    }
    total.expectNothingBeyondTheWrapper ("a pool of eight threads");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (1);
    while (! instance.latencyIsRight() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    EXPECT_TRUE (instance.latencyIsRight());
}

TEST (HostBlockThreads, ANewThreadForEveryStepDoesNothingButTheBlocks)
{
    if (! countingIsAvailable())
        GTEST_SKIP() << "the sanitiser owns malloc and the lock calls in this build";

    Instance instance (512);
    Tally tally;

    for (const auto& step : steps)
    {
        // The step arrives with the first block a brand-new thread runs.
        std::thread fresh ([&]
        {
            applyStep (*instance.plugin, instance.settings, step);
            instance.runBlock (tally);
        });
        fresh.join();

        std::thread audio ([&] { runUntilTold (instance, 20, [&] { instance.runBlock (tally); }); });
        audio.join();
    }

    tally.expectNothingBeyondTheWrapper ("a new thread for every step");
}

TEST (HostBlockThreads, ThirtyThreeInstancesOnOneThreadDoNothingButTheBlocks)
{
    if (! countingIsAvailable())
        GTEST_SKIP() << "the sanitiser owns malloc and the lock calls in this build";

    std::vector<std::unique_ptr<Instance>> instances;
    for (int i = 0; i < 33; ++i)
        instances.push_back (std::make_unique<Instance> (512));

    Tally tally;
    std::thread audio ([&]
    {
        for (auto& instance : instances)
            instance->runBlock (tally);
        tally = {};

        for (int s = 0; s < 4; ++s)
        {
            for (auto& instance : instances)
                applyStep (*instance->plugin, instance->settings, steps[s]);

            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (1);
            bool allTold = false;
            for (int round = 0; round < 8 || (! allTold && std::chrono::steady_clock::now() < deadline); ++round)
            {
                allTold = true;
                for (auto& instance : instances)
                {
                    instance->runBlock (tally);
                    allTold = allTold && instance->latencyIsRight();
                }
            }
            EXPECT_TRUE (allTold) << "step " << s;
        }
    });
    audio.join();
    tally.expectNothingBeyondTheWrapper ("thirty-three instances on one thread");
}
