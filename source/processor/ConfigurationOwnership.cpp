/*
 * Hands the processor's configuration between the block thread and one builder through a single
 * atomic state. A block moves it from blocksIdle or built into inBlock and back, and a builder
 * moves released or built into building. publish, discard and handToBlocks store the end states
 * directly. A waiting builder counts itself in waitingBuilders, so blocks can see that a release
 * is wanted. It also watches blocksBegun to tell when the host has stopped calling blocks.
 */
#include "ConfigurationOwnership.h"

#include <chrono>
#include <thread>

ConfigurationOwnership::Block ConfigurationOwnership::beginBlock() noexcept
{
    // Counted before the state is checked, even for blocks that end up notOwned, so a waiting
    // builder sees that the host still runs blocks while the configuration is taken.
    blocksBegun.fetch_add (1, std::memory_order_relaxed);
    int s = state.load (std::memory_order_acquire);

    // blocksIdle means the blocks already own it.
    if (s == blocksIdle && state.compare_exchange_strong (s, inBlock, std::memory_order_acquire))
        return Block::owned;

    // built means a freshly published configuration. taken tells the caller to start using it from
    // this block on.
    if (s == built && state.compare_exchange_strong (s, inBlock, std::memory_order_acquire))
        return Block::taken;

    // released and building give notOwned, and so does a state another beginBlock left at inBlock.
    return Block::notOwned;
}

void ConfigurationOwnership::endBlock (bool lettingGo) noexcept
{
    // The release store pairs with the builder's acquire exchange, so the builder sees all the
    // block wrote into the configuration.
    state.store (lettingGo ? released : blocksIdle, std::memory_order_release);
}

bool ConfigurationOwnership::acquire (int idleMs, const std::function<bool()>& giveUp)
{
    using Clock = std::chrono::steady_clock;
    waitingBuilders.fetch_add (1);

    // Baseline for the idle clock, which restarts whenever the count moves.
    uint32_t lastCount = blocksBegun.load();
    auto lastBlock = Clock::now();
    bool owned = false;

    for (;;)
    {
        int s = state.load (std::memory_order_acquire);

        // released (let go by the blocks, or discarded) and built (published but not yet taken)
        // are taken at once.
        if ((s == released || s == built) && state.compare_exchange_strong (s, building, std::memory_order_acquire))
        {
            owned = true;
            break;
        }

        const auto count = blocksBegun.load();
        const auto now = Clock::now();

        if (count != lastCount)
        {
            lastCount = count;
            lastBlock = now;
        }
        else if (s == blocksIdle && now - lastBlock >= std::chrono::milliseconds (idleMs)
                 && state.compare_exchange_strong (s, building, std::memory_order_acquire))
        {
            // No block for a while: the host has stopped, and nothing is heard to fade.
            owned = true;
            break;
        }

        // Checked on every pass that did not take ownership. For example, with idleMs 50 and no
        // block begun for 50 ms, the idle branch wins before giveUp is asked.
        if (giveUp())
            break;

        // Polls about once a millisecond.
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // Dropped on both outcomes, so isReleaseWanted stops asking blocks to let go.
    waitingBuilders.fetch_sub (1);
    return owned;
}

void ConfigurationOwnership::takeWhileNoBlockRuns() noexcept
{
    state.store (building, std::memory_order_release);
}

void ConfigurationOwnership::publish() noexcept
{
    state.store (built, std::memory_order_release);
}

void ConfigurationOwnership::discard() noexcept
{
    state.store (released, std::memory_order_release);
}

void ConfigurationOwnership::handToBlocks() noexcept
{
    state.store (blocksIdle, std::memory_order_release);
}

bool ConfigurationOwnership::isBuilt() const noexcept
{
    const int s = state.load (std::memory_order_acquire);
    // released and building are the two states counted as not built.
    return s == blocksIdle || s == inBlock || s == built;
}
