#pragma once

#include "KernelSlot.h"

#include <juce_dsp/juce_dsp.h>

// A zero-latency partitioned convolution whose kernel is built on a worker thread.
//
// juce::dsp::Convolution must only be given new kernels from the thread that runs
// process(), so the worker publishes each finished kernel into a KernelSlot and
// process() moves it into the convolution at the start of the next block. Moving
// the buffer in neither allocates nor locks; the convolution builds its engine on
// its own loader thread and crossfades to it.
class KernelConvolution
{
public:
    explicit KernelConvolution (int headSize);

    // Message thread, while process() cannot run. Resets to a unit impulse of
    // kernelLength taps centred at kernelLength / 2, in force from the first block.
    void prepare (double sampleRate, int maxBlockSize, int numChannels, int kernelLength);

    // Message thread, while process() cannot run: clears the convolution's state and
    // drops any kernel not yet taken.
    void reset();

    // Worker thread (one at a time): build into getWriteBuffer(), then publish().
    juce::AudioBuffer<float>& getWriteBuffer() noexcept     { return slot.getWriteBuffer(); }
    void publish() noexcept                                 { slot.publish(); }

    // Audio thread: takes a newly published kernel, then convolves the buffer in
    // place (up to the prepared number of channels), in pieces no longer than the
    // prepared maximum block size.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // Message thread, while process() cannot run: makes the newest published kernel
    // active at once, without the crossfade. Returns false when none was waiting.
    // For offline rendering and tests.
    bool applyPendingKernelNow();

    // A published kernel is waiting for the next process() call.
    bool isKernelWaiting() const noexcept                   { return slot.hasPending(); }

    bool isPrepared() const noexcept                        { return prepared; }
    const juce::dsp::ProcessSpec& getSpec() const noexcept  { return spec; }

    static void makeUnitImpulse (juce::AudioBuffer<float>& kernel, int length);

private:
    void load (juce::AudioBuffer<float>&& kernel) noexcept;

    juce::dsp::Convolution convolution;
    juce::dsp::ProcessSpec spec { 48000.0, 512, 2 };
    KernelSlot slot;
    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE (KernelConvolution)
};
