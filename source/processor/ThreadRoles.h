#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>

// Which threads the host uses for what, as far as the processor has seen: the threads that
// create, prepare or save and restore it (the host's control threads), and the threads
// that run its blocks. A parameter changed on a control thread can be applied there and
// then; one changed on any other thread (automation on the audio thread, or a thread not
// seen before) must not make that thread wait.
class ThreadRoles
{
public:
    void noteControlThread() noexcept   { control.add(); }
    void noteAudioThread() noexcept     { audio.add(); }   // cheap once the thread is known

    bool isControlThread() const noexcept
    {
        if (audio.containsCurrent())
            return false;

        return control.containsCurrent() || juce::MessageManager::existsAndIsCurrentThread();
    }

private:
    // The last few threads seen (hosts may spread blocks over a few workers).
    class RecentThreads
    {
    public:
        void add() noexcept
        {
            if (! containsCurrent())
                slots[next.fetch_add (1, std::memory_order_relaxed) % numSlots].store (juce::Thread::getCurrentThreadId(),
                                                                                       std::memory_order_relaxed);
        }

        bool containsCurrent() const noexcept
        {
            const auto self = juce::Thread::getCurrentThreadId();

            for (auto& slot : slots)
                if (slot.load (std::memory_order_relaxed) == self)
                    return true;

            return false;
        }

    private:
        static constexpr unsigned numSlots = 4;
        std::atomic<juce::Thread::ThreadID> slots[numSlots] {};
        std::atomic<unsigned> next { 0 };
    };

    RecentThreads control, audio;
};
