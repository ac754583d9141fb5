#include "BlocksInTurn.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

namespace
{
    double threadCpuMs()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
    }

    void setChoice (juce::AudioPluginInstance& plugin, const char* name, int index, int numChoices)
    {
        HostedPlugin::findByName (plugin, name)->setValueNotifyingHost ((float) index / (float) (numChoices - 1));
    }

    // The names of this process's threads.
    juce::StringArray threadNames()
    {
        juce::StringArray names;
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            names.add (task.getChildFile ("comm").loadFileAsString().trim());
        return names;
    }

    struct BlockCost
    {
        double cpuMs = 0.0, wallMs = 0.0;
        bool carriesAStep = false;
    };
}

// A host that restores and prepares the plug-in on a loader thread that then ends, and
// runs its blocks on eight worker threads in turn, with automation steps of "Oversampling"
// and "Processing Mode" in Linear Phase: a block that carries a step costs what any other
// block costs (the configuration is built elsewhere), and the latency reported after the
// steps is the one the last settings have.
TEST (HostThreadPool, AutomatedModeStepsNeverMakeABlockBuildAConfiguration)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    const double blockMs = 1000.0 * blockSize / sampleRate;

    juce::MemoryBlock linearPhase;
    {
        auto source = HostedPlugin::create (sampleRate, blockSize);
        ASSERT_NE (source, nullptr);
        source->prepareToPlay (sampleRate, blockSize);
        setChoice (*source, "Processing Mode", 2, 3);
        source->getStateInformation (linearPhase);
        source->releaseResources();
    }

    auto plugin = HostedPlugin::create (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);

    // The loader restores the session and prepares the plug-in, then ends; the message
    // thread keeps running meanwhile, as the hosting asks of a state restore on another thread.
    std::atomic<bool> loaded { false };
    std::thread loader ([&]
    {
        plugin->setStateInformation (linearPhase.getData(), (int) linearPhase.getSize());
        plugin->prepareToPlay (sampleRate, blockSize);
        loaded = true;
    });
    while (! loaded)
        HostedPlugin::pumpMessages (5);
    loader.join();

    struct Step { const char* name; int index, numChoices; };
    const Step steps[] = { { "Oversampling", 3, 4 }, { "Oversampling", 0, 4 }, { "Processing Mode", 1, 3 },
                           { "Processing Mode", 2, 3 }, { "Oversampling", 3, 4 }, { "Processing Mode", 1, 3 },
                           { "Processing Mode", 2, 3 }, { "Oversampling", 0, 4 } };
    constexpr int blocksPerStep = 16;
    const int numBlocks = blocksPerStep * (int) std::size (steps) + 32;

    std::vector<BlockCost> costs ((size_t) numBlocks);
    std::vector<juce::AudioBuffer<float>> buffers;
    for (int t = 0; t < 8; ++t)
        buffers.emplace_back (plugin->getTotalNumInputChannels(), blockSize);
    std::atomic<bool> finite { true };

    runBlocksInTurn (8, numBlocks, [&] (int b)
    {
        auto& buffer = buffers[(size_t) (b % 8)];
        juce::Random random (b);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int s = 0; s < blockSize; ++s)
                buffer.setSample (ch, s, 0.5f * (random.nextFloat() - 0.5f));

        auto& cost = costs[(size_t) b];
        // Each step on another of the eight threads.
        const int stepIndex = b / blocksPerStep;
        if (stepIndex < (int) std::size (steps) && b % blocksPerStep == blocksPerStep / 2 + stepIndex % 8)
        {
            // Automation: the hosting hands the value to the plug-in with this block.
            const auto& step = steps[stepIndex];
            setChoice (*plugin, step.name, step.index, step.numChoices);
            cost.carriesAStep = true;
        }

        juce::MidiBuffer midi;
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        plugin->processBlock (buffer, midi);
        cost.cpuMs = threadCpuMs() - cpuStart;
        cost.wallMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - wallStart).count();

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int s = 0; s < blockSize; ++s)
                if (! std::isfinite (buffer.getSample (ch, s)))
                    finite = false;
    }, blockMs);

    EXPECT_TRUE (finite);

    double steadyCpu = 0.0, stepCpu = 0.0, steadyWall = 0.0, stepWall = 0.0;
    for (const auto& cost : costs)
    {
        auto& cpu = cost.carriesAStep ? stepCpu : steadyCpu;
        auto& wall = cost.carriesAStep ? stepWall : steadyWall;
        cpu = std::max (cpu, cost.cpuMs);
        wall = std::max (wall, cost.wallMs);
    }

    std::cout << "block of " << blockMs << " ms: steady blocks at most " << steadyCpu << " ms CPU, "
              << steadyWall << " ms wall; blocks with a step at most " << stepCpu << " ms CPU, " << stepWall << " ms wall\n";

    // Measured against the dearest steady block of the same run, not against a clock, so that
    // a slow or loaded machine passes as well as a fast one.
    EXPECT_LE (stepCpu, 2.0 * steadyCpu + 1.0) << "a block built a configuration";

    // The last step leaves Linear Phase at 1x.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    while ((HostedPlugin::latencyAskedOfPlugin (*plugin) != 2048 || plugin->getLatencySamples() != 2048)
           && juce::Time::getMillisecondCounterHiRes() < deadline)
        HostedPlugin::pumpMessages (5);
    EXPECT_EQ (HostedPlugin::latencyAskedOfPlugin (*plugin), 2048);
    EXPECT_EQ (plugin->getLatencySamples(), 2048);

    // The plug-in's threads carry their own names (at most 15 characters on Linux), not the
    // names of the host's threads that happened to cause them.
    const auto names = threadNames();
    EXPECT_TRUE (names.contains ("BRELK-Kernel")) << names.joinIntoString (", ");
    EXPECT_TRUE (names.contains ("BRELK-Reconfig")) << names.joinIntoString (", ");

    plugin->releaseResources();
}
