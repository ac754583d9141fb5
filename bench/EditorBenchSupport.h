#pragma once

// What the editor CPU benchmarks share: CPU clocks, the noise fed to a processor at
// real-time pace from a thread of its own, and a list of steps run one after the other
// inside JUCE's blocking message loop.

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace EditorBench
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    inline double seconds (const timespec& t) { return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9; }

    inline double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return seconds (t);
    }

    inline double processCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
        return seconds (t);
    }

    inline double wallSeconds()
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    // "WIDTHxHEIGHT" as given on the command line; false (and a message) for anything else.
    inline bool parseSize (const juce::String& text, int& width, int& height)
    {
        width = text.upToFirstOccurrenceOf ("x", false, true).getIntValue();
        height = text.fromFirstOccurrenceOf ("x", false, true).getIntValue();

        if (width > 0 && height > 0)
            return true;

        std::printf ("not a size: %s\n", text.toRawUTF8());
        return false;
    }

    // CPU seconds of each of the process's threads, by thread id, with their names: the
    // scheduler's own count of the time each ran (Linux: /proc/self/task/ID/schedstat),
    // not the timer-tick samples of /proc/.../stat, which miss most of a thread that
    // runs for short bursts.
    struct ThreadTimes
    {
        struct Thread
        {
            std::string name;
            double seconds = 0;
        };

        std::map<int, Thread> threads;

        static ThreadTimes now()
        {
            ThreadTimes times;

            for (const auto& entry : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            {
                const auto nanoseconds = entry.getChildFile ("schedstat").loadFileAsString().upToFirstOccurrenceOf (" ", false, false);

                if (nanoseconds.isNotEmpty())
                    times.threads[entry.getFileName().getIntValue()]
                        = { entry.getChildFile ("comm").loadFileAsString().trim().toStdString(), (double) nanoseconds.getLargeIntValue() * 1.0e-9 };
            }

            return times;
        }

        // Each thread's share of one core between `before` and now, over `seconds`.
        std::map<int, Thread> sharesSince (const ThreadTimes& before, double seconds) const
        {
            auto shares = threads;

            for (auto& [id, thread] : shares)
            {
                const auto earlier = before.threads.find (id);
                thread.seconds = 100.0 * (thread.seconds - (earlier != before.threads.end() ? earlier->second.seconds : 0.0)) / seconds;
            }

            return shares;
        }
    };

    // Feeds fresh stereo noise to the processor every block, at the pace of a real
    // device, and checks every output block is finite.
    class NoiseFeeder
    {
    public:
        explicit NoiseFeeder (juce::AudioProcessor& p) : processor (p) {}
        ~NoiseFeeder() { stop(); }

        void start()
        {
            running = true;
            thread = std::thread ([this] { run(); });
        }

        void stop()
        {
            running = false;

            if (thread.joinable())
                thread.join();
        }

        double cpuSeconds() const { return cpu.load(); }
        bool outputFinite() const { return finite.load(); }
        int blocks() const { return blockCount.load(); }
        int threadId() const { return tid.load(); }

    private:
        void run()
        {
            tid = (int) syscall (SYS_gettid);
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (7);
            const auto start = threadCpuSeconds();
            const auto period = std::chrono::duration<double> (blockSize / sampleRate);
            auto next = std::chrono::steady_clock::now();

            while (running)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (c, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f));

                processor.processBlock (buffer, midi);

                for (int c = 0; c < 2; ++c)
                    if (! std::isfinite (buffer.getMagnitude (c, 0, blockSize)))
                        finite = false;

                ++blockCount;
                cpu = threadCpuSeconds() - start;
                next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
                std::this_thread::sleep_until (next);
            }
        }

        juce::AudioProcessor& processor;
        std::thread thread;
        std::atomic<bool> running { false }, finite { true };
        std::atomic<double> cpu { 0.0 };
        std::atomic<int> blockCount { 0 }, tid { 0 };
    };

    // Steps run one after the other on the message thread, each after its delay, inside
    // the ordinary blocking message loop (runDispatchLoopUntil polls every millisecond,
    // which would cost more than an idle editor).
    class Steps : private juce::Timer
    {
    public:
        void add (int delayMs, std::function<void()> step) { steps.push_back ({ delayMs, std::move (step) }); }

        // A step that waits, checking every 50 ms, until `done` holds or a minute has passed.
        void waitFor (std::function<bool()> done)
        {
            add (1, [this, done = std::move (done)]
            {
                waitDeadline = juce::Time::getMillisecondCounter() + 60000;
                waiting = done;
            });
        }

        void run()
        {
            next();
            juce::MessageManager::getInstance()->runDispatchLoop();
        }

    private:
        void next()
        {
            if (index >= steps.size())
            {
                juce::MessageManager::getInstance()->stopDispatchLoop();
                return;
            }

            startTimer (std::max (1, steps[index].first));
        }

        void timerCallback() override
        {
            if (waiting)
            {
                if (! waiting() && juce::Time::getMillisecondCounter() < waitDeadline)
                    return;

                waiting = nullptr;
                next();
                return;
            }

            stopTimer();
            steps[index++].second();

            if (waiting)
                startTimer (50);
            else
                next();
        }

        std::vector<std::pair<int, std::function<void()>>> steps;
        size_t index = 0;
        std::function<bool()> waiting;
        juce::uint32 waitDeadline = 0;
    };
}
