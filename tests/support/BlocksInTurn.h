#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Runs block(0) .. block(count - 1) one at a time, block b on thread b % numThreads, as a
// host whose pool of workers takes the blocks in turn. Given a block length in ms, block b
// starts no earlier than b lengths after the first: the pace of real time. Each thread
// calls threadDone(its index) before it ends.
inline void runBlocksInTurn (int numThreads, int count, const std::function<void (int)>& block,
                             double blockMs = 0.0, const std::function<void (int)>& threadDone = {})
{
    std::mutex mutex;
    std::condition_variable turnTaken;
    int next = 0;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([&, t]
        {
            for (int b = t; b < count; b += numThreads)
            {
                {
                    std::unique_lock<std::mutex> lock (mutex);
                    turnTaken.wait (lock, [&] { return next == b; });
                }

                if (blockMs > 0.0)
                    std::this_thread::sleep_until (start + std::chrono::microseconds ((int64_t) (b * blockMs * 1000.0)));

                block (b);

                {
                    const std::lock_guard<std::mutex> lock (mutex);
                    ++next;
                }
                turnTaken.notify_all();
            }

            if (threadDone)
                threadDone (t);
        });
    }

    for (auto& thread : threads)
        thread.join();
}
