#pragma once

#include <atomic>

// Hands finished kernels from one worker thread to the audio thread.
//
// A triple buffer: the worker writes into its own buffer and swaps it with the
// shared middle one; the audio thread swaps its buffer with the middle one when a
// fresh kernel is there. Both sides are wait-free and the audio thread neither
// allocates nor frees: it may swap a taken kernel's storage with storage of its
// own, which then travels back to the worker. A kernel that is replaced before the
// audio thread took it is simply overwritten by the worker.
template <typename Kernel>
class KernelSlot
{
public:
    // Worker side -----------------------------------------------------------
    // The buffer to build the next kernel into; owned by the worker until publish().
    Kernel& getWriteBuffer() noexcept     { return buffers[writeIndex]; }

    void publish() noexcept
    {
        writeIndex = middle.exchange (writeIndex | freshFlag, std::memory_order_acq_rel) & indexMask;
    }

    // Audio side ------------------------------------------------------------
    // The newest published kernel, or nullptr when none arrived since the last call.
    // The buffer belongs to the audio thread until the next call.
    Kernel* take() noexcept
    {
        if ((middle.load (std::memory_order_acquire) & freshFlag) == 0)
            return nullptr;

        readIndex = middle.exchange (readIndex, std::memory_order_acq_rel) & indexMask;
        return &buffers[readIndex];
    }

    bool hasPending() const noexcept
    {
        return (middle.load (std::memory_order_acquire) & freshFlag) != 0;
    }

    // Neither side active (preparation): forget a kernel that was not taken yet.
    void discardPending() noexcept
    {
        middle.store (middle.load() & indexMask);
    }

    // Neither side active: forget everything and free the buffers' storage.
    void release()
    {
        discardPending();

        for (auto& b : buffers)
            b = Kernel();
    }

private:
    static constexpr int indexMask = 3;
    static constexpr int freshFlag = 4;

    Kernel buffers[3];
    int writeIndex = 0;
    int readIndex = 1;
    std::atomic<int> middle { 2 };
};
