#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <type_traits>

// A value written by one thread and copied out whole by others without the writer
// ever waiting: a sequence counter, odd while a write is under way, and the value
// kept in atomic words so that a reader overlapping a write is a retry, not a race.
template <typename T>
class SeqLockedCopy
{
    static_assert (std::is_trivially_copyable_v<T>, "copied bytewise");
    static constexpr size_t numWords = (sizeof (T) + sizeof (uint64_t) - 1) / sizeof (uint64_t);

public:
    SeqLockedCopy() noexcept { write (T {}); }

    // One writing thread at a time (it alone stores into the words, so it may read them
    // without the sequence). With `bytes`, only the value's first bytes are written; the
    // rest keeps what earlier writes left there.
    void write (const T& value, size_t bytes = sizeof (T)) noexcept
    {
        const auto s = sequence.load (std::memory_order_relaxed);
        sequence.store (s + 1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);

        // Only the words that changed: a band redesigned for a new gain changes a few.
        const auto* source = reinterpret_cast<const unsigned char*> (&value);

        const size_t used = (std::min (bytes, sizeof (T)) + sizeof (uint64_t) - 1) / sizeof (uint64_t);

        for (size_t i = 0; i < used; ++i)
        {
            uint64_t word = 0;
            std::memcpy (&word, source + i * sizeof (word), std::min (sizeof (word), sizeof (T) - i * sizeof (word)));

            if (data[i].load (std::memory_order_relaxed) != word)
                data[i].store (word, std::memory_order_relaxed);
        }

        sequence.store (s + 2, std::memory_order_release);
    }

    // Any thread; retries while a write overlaps.
    void read (T& out) const noexcept
    {
        uint64_t words[numWords];

        for (int attempt = 0;; ++attempt)
        {
            const auto before = sequence.load (std::memory_order_acquire);

            if ((before & 1u) == 0)
            {
                for (size_t i = 0; i < numWords; ++i)
                    words[i] = data[i].load (std::memory_order_relaxed);

                std::atomic_thread_fence (std::memory_order_acquire);

                if (sequence.load (std::memory_order_relaxed) == before)
                    break;
            }

            // A write takes well under a microsecond unless the writer was
            // preempted, so back off after a short spin.
            if (attempt > 64)
                std::this_thread::yield();
        }

        std::memcpy (static_cast<void*> (&out), words, sizeof (T));
    }

private:
    std::atomic<uint32_t> sequence { 0 };
    std::atomic<uint64_t> data[numWords];
};

// Brackets a group of SeqLockedCopy writes so that a reader can take copies of
// several values from the same moment (see SequenceBracket::readConsistently).
class SequenceBracket
{
public:
    void begin() noexcept
    {
        sequence.store (sequence.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);
    }

    void end() noexcept
    {
        sequence.store (sequence.load (std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    // Calls readAll until no bracket was open or closed while it ran.
    template <typename Fn>
    void readConsistently (Fn&& readAll) const noexcept
    {
        for (int attempt = 0;; ++attempt)
        {
            const auto before = sequence.load (std::memory_order_acquire);

            if ((before & 1u) == 0)
            {
                readAll();
                std::atomic_thread_fence (std::memory_order_acquire);

                if (sequence.load (std::memory_order_relaxed) == before)
                    return;
            }

            if (attempt > 64)
                std::this_thread::yield();
        }
    }

private:
    std::atomic<uint32_t> sequence { 0 };
};
