/*
 * Stores up to two channels of input as atomic floats in a power-of-two ring, indexed by absolute
 * sample position. Two counters track the writer: claimed is raised before a block overwrites
 * anything, and written after. read checks written before it copies and claimed after, to detect
 * an overwrite made while it copied. copyOrSilence runs on the writing thread and needs only
 * written.
 */
#include "InputHistory.h"

void InputHistory::prepare (double sampleRate, double seconds, int numChannels)
{
    // For example, 48000 Hz and 0.5 s want 24000 samples, rounded up to 32768. The ring is never
    // smaller than 1024.
    const int wanted = (int) std::ceil (juce::jmax (1.0, sampleRate) * juce::jmax (0.0, seconds));
    const int size = juce::nextPowerOfTwo (juce::jmax (1024, wanted));
    channels = juce::jlimit (1, 2, numChannels);

    for (int ch = 0; ch < 2; ++ch)
        samples[ch] = ch < channels ? std::make_unique<std::atomic<float>[]> ((size_t) size) : nullptr;

    mask = size - 1;
    clear();
}

void InputHistory::clear() noexcept
{
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i <= mask; ++i)
            samples[ch][(size_t) i].store (0.0f, std::memory_order_relaxed);

    claimed.store (0);
    written.store (0);
}

void InputHistory::write (const juce::AudioBuffer<float>& block) noexcept
{
    const int n = block.getNumSamples();
    // An empty block, or a history never prepared, leaves the position unchanged.
    if (n <= 0 || channels == 0)
        return;

    const int64_t start = written.load (std::memory_order_relaxed);
    // Only the newest samples fit; older ones of the same block would be overwritten at once.
    const int kept = juce::jmin (n, mask + 1);
    // For example, with capacity 1024 and a block of 1500, kept is 1024 and first is start + 476.
    // The earlier 476 samples advance the position but are never stored.
    const int64_t first = start + (n - kept);

    // A reader that finds the claim past its stretch knows the stretch may be overwritten.
    claimed.store (start + n, std::memory_order_relaxed);
    // Makes the claim visible before any sample store. A reader whose acquire fence follows a load
    // of a new sample then sees the claim.
    std::atomic_thread_fence (std::memory_order_release);

    const int sourceChannels = block.getNumChannels();

    for (int ch = 0; ch < channels; ++ch)
    {
        auto* line = samples[ch].get();

        if (ch < sourceChannels)
        {
            const float* in = block.getReadPointer (ch, n - kept);
            for (int i = 0; i < kept; ++i)
                line[(size_t) ((first + i) & mask)].store (in[i], std::memory_order_relaxed);
        }
        else
        {
            // Source channels that are missing store silence, so every channel stays aligned in
            // time.
            for (int i = 0; i < kept; ++i)
                line[(size_t) ((first + i) & mask)].store (0.0f, std::memory_order_relaxed);
        }
    }

    // Pairs with the acquire load in read and end, publishing the samples stored above.
    written.store (start + n, std::memory_order_release);
}

bool InputHistory::read (int64_t from, int numSamples, juce::AudioBuffer<float>& dest) const noexcept
{
    if (numSamples <= 0)
        return true;

    const int64_t available = written.load (std::memory_order_acquire);
    // Rejects stretches that start before 0, are not fully written, or have already fallen more
    // than a capacity behind.
    if (from < 0 || from + numSamples > available || from < available - capacity())
        return false;

    const int destChannels = juce::jmin (dest.getNumChannels(), 2);

    for (int ch = 0; ch < destChannels; ++ch)
    {
        float* out = dest.getWritePointer (ch);

        if (ch >= channels)
        {
            // dest channels beyond the history's channels are cleared.
            juce::FloatVectorOperations::clear (out, numSamples);
            continue;
        }

        const auto* line = samples[ch].get();
        for (int i = 0; i < numSamples; ++i)
            out[i] = line[(size_t) ((from + i) & mask)].load (std::memory_order_relaxed);
    }

    // The writer claims a stretch before it overwrites the one a capacity earlier.
    std::atomic_thread_fence (std::memory_order_acquire);
    // A sample at `from` shares its slot with from + capacity. For example, with capacity 1024 and
    // from 5000, the copy holds while claimed ≤ 6024.
    return claimed.load (std::memory_order_relaxed) <= from + capacity();
}

void InputHistory::copyOrSilence (int channel, int64_t from, int numSamples, float* out) const noexcept
{
    // Relaxed is enough, since this runs on the thread that writes.
    const int64_t end = written.load (std::memory_order_relaxed);
    const int64_t oldest = juce::jmax ((int64_t) 0, end - capacity());
    const auto* line = channel >= 0 && channel < channels ? samples[channel].get() : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        const int64_t position = from + i;
        // Positions outside [oldest, end), or a channel the history lacks, give 0.
        out[i] = line != nullptr && position >= oldest && position < end
                     ? line[(size_t) (position & mask)].load (std::memory_order_relaxed)
                     : 0.0f;
    }
}
