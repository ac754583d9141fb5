#pragma once

#include "KernelConvolution.h"
#include "KernelWorkerThread.h"

#include <juce_core/juce_core.h>

#include <atomic>

class EQEngine;

// "Natural Phase" / "Linear Phase": the audio is convolved with a symmetric FIR
// kernel whose magnitude follows the equaliser's curve. The kernel is rebuilt on
// the "BRELK-Kernel" thread whenever the audio thread asks for it (Linux names a
// thread with at most 15 characters).
class PhaseProcessor  : public KernelWorkerThread
{
public:
    static constexpr int minFftOrder = 8;
    static constexpr int maxFftOrder = 16;

    PhaseProcessor();
    ~PhaseProcessor() override;

    // Message thread, while process() cannot run. mode: 0 off, 1 Natural Phase,
    // 2 Linear Phase. The kernel has 2^fftOrder taps (order clamped to 8..16);
    // until the first kernel is built the path is a pure delay of latencySamples.
    // Unless startWorker is false the worker starts and builds the first kernel; else the
    // caller builds it (updateKernelNow) and starts the worker (startRebuilding).
    void prepare (double sampleRate, int maxBlockSize, int numChannels, int mode, int fftOrder,
                  bool startWorker = true);

    // Audio thread: never blocks. Ignored while the mode is 0.
    void requestRebuild() noexcept;

    // Audio thread: convolves the buffer in place when prepared and the mode is not 0.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // One kernel rebuild from the engine's current curve; does nothing unless an
    // engine is set and the processor is prepared. Any non-audio thread.
    void buildKernel() override;

    // Message thread, while process() cannot run: the last built kernel takes
    // effect at once (offline rendering, tests).
    bool applyPendingKernelNow() override       { return convolution.applyPendingKernelNow(); }
    bool isKernelWaiting() const noexcept       { return convolution.isKernelWaiting(); }

    int getMode() const noexcept                { return mode.load(); }
    int getFftOrder() const noexcept            { return fftOrder; }
    bool isReady() const noexcept               { return ready.load(); }

    // The linear-phase kernel of 2^fftOrder taps for the engine's current curve at
    // sampleRate: zero-phase magnitude response centred at tap N / 2, Hann-windowed.
    // False when `abandon` was raised meanwhile (the kernel is then incomplete).
    static bool designKernel (const EQEngine& engine, int fftOrder, double sampleRate,
                              juce::AudioBuffer<float>& kernel, const std::atomic<bool>* abandon = nullptr);

    // Engine whose response is imitated; set before prepare().
    std::atomic<const EQEngine*> engine { nullptr };

    // N / 2 at the processing rate; valid after prepare().
    int latencySamples = 0;

    // The latency prepare() gives a kernel of 2^fftOrder taps (the order clamped as there).
    static int latencyForOrder (int fftOrder) noexcept   { return (1 << juce::jlimit (minFftOrder, maxFftOrder, fftOrder)) / 2; }

private:

    KernelConvolution convolution;
    std::atomic<int> mode { 0 };
    int fftOrder = 12;
    double sampleRate = 48000.0;
    std::atomic<bool> ready { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhaseProcessor)
};
