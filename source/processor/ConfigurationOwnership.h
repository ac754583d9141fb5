#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

// Who may use the processor's configuration (its oversampler, engine, convolutions and
// their buffers): the thread that runs blocks, or the one thread building a new one.
// Ownership passes through one atomic, so neither side ever takes a lock the other holds.
// A block that finds the configuration taken passes its input on, delayed; a builder asks
// the blocks to let go, which they do once their output has faded to the delayed input,
// and takes it itself only when no block has begun for a while (the host stopped).
class ConfigurationOwnership
{
public:
    enum class Block { notOwned, owned, taken };   // taken: freshly built, owned from now on

    // The thread that runs blocks -------------------------------------------------
    Block beginBlock() noexcept;
    // After a block that owned it: lettingGo once its output has faded to the delayed
    // input for a builder that waits.
    void endBlock (bool lettingGo) noexcept;
    bool isReleaseWanted() const noexcept   { return waitingBuilders.load (std::memory_order_relaxed) > 0; }

    // Builders (one at a time) ------------------------------------------------------
    // Waits until it owns the configuration: the blocks let it go, or none began for
    // idleMs. False, owning nothing, as soon as giveUp() says so.
    bool acquire (int idleMs, const std::function<bool()>& giveUp);
    // While no block can run (prepare, an offline block's own build): owned at once.
    void takeWhileNoBlockRuns() noexcept;
    // Built: the next block takes it.
    void publish() noexcept;
    // A build that was given up: nobody uses the configuration until it is built again.
    void discard() noexcept;
    // While no block can run: the blocks own it from their next one, as it is.
    void handToBlocks() noexcept;

    // A configuration is in force or waits for the next block: not released or being built.
    bool isBuilt() const noexcept;

private:
    enum State : int { blocksIdle, inBlock, released, building, built };
    std::atomic<int> state { released };
    std::atomic<int> waitingBuilders { 0 };
    std::atomic<uint32_t> blocksBegun { 0 };
};
