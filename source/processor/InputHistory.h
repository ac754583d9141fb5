#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>

// The main input's recent past, each sample at its place in time (samples since the last
// clear). The thread that runs blocks writes every block into it before processing; the
// input is read back from it a given delay later while a configuration is being built
// elsewhere, and the thread that builds one reads the latest stretch to bring the new
// configuration up to date before it is heard.
//
// The samples are atomics, stored and loaded relaxed (plain moves on x86): a reader on
// another thread never races the writer. A reader that took too long finds the stretch
// overwritten and is told so.
class InputHistory
{
public:
    // Allocates; call while no block runs. Keeps at least `seconds` of input at
    // sampleRate, and starts empty.
    void prepare (double sampleRate, double seconds, int numChannels);

    // No block runs: forgets everything written (the position starts again at 0).
    void clear() noexcept;

    // The thread that runs blocks: appends the block's first channels.
    void write (const juce::AudioBuffer<float>& block) noexcept;

    // Samples written since the last clear (any thread).
    int64_t end() const noexcept     { return written.load (std::memory_order_acquire); }

    // Any thread: copies the `numSamples` samples from `from` into the first channels of
    // `dest` (from its sample 0; channels the history lacks are cleared). False when part
    // of the stretch is not written yet, or was overwritten before the copy was done.
    bool read (int64_t from, int numSamples, juce::AudioBuffer<float>& dest) const noexcept;

    // The thread that writes: channel `channel` from `from` into out, 0 where nothing
    // is kept (before the first sample, or overwritten).
    void copyOrSilence (int channel, int64_t from, int numSamples, float* out) const noexcept;

    int capacity() const noexcept        { return mask + 1; }
    int numChannels() const noexcept     { return channels; }

private:
    std::unique_ptr<std::atomic<float>[]> samples[2];
    int mask = 0;
    int channels = 0;
    // Where the writer is about to write up to, published before it overwrites anything,
    // and how far it has written.
    std::atomic<int64_t> claimed { 0 };
    std::atomic<int64_t> written { 0 };
};
