#pragma once

#include "KernelConvolution.h"
#include "KernelWorkerThread.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <complex>

class EQEngine;
struct EQEngineDesign;

// "Phase Fix" for the zero-latency mode: the equalised signal is convolved with an
// all-pass FIR kernel whose phase is the negated phase of the equaliser, scaled by
// `amount`. The kernel is rebuilt on the "BRELK-PhaseFix" thread.
//
// The amount is applied inside the kernel (phase x amount) rather than by mixing a
// delayed dry copy with the corrected signal: such a mix comb-filters wherever the
// equaliser's phase nears 180 degrees. Amount 0 is the input delayed by N / 2, 1 the
// full correction; a change of amount or mode costs one rebuild.
class PhaseFix  : public KernelWorkerThread
{
public:
    static constexpr int minFftOrder = 8;
    static constexpr int maxFftOrder = 14;

    PhaseFix();
    ~PhaseFix() override;

    // Message thread, while process() cannot run. Kernel of 2^fftOrder taps (order
    // clamped to 8..14); until the first kernel is built the output is the input
    // delayed by latencySamples. Starts the worker unless startWorker is false (the
    // caller then builds the first kernel, updateKernelNow, and starts it, startRebuilding).
    void prepare (double sampleRate, int maxBlockSize, int numChannels, int fftOrder, bool startWorker = true);

    // Message thread, while process() cannot run: stops the worker and frees the
    // convolution's storage; process() leaves buffers untouched until the next prepare().
    void disable();

    // Audio thread: never blocks.
    void requestRebuild() noexcept;

    // Audio thread: convolves the buffer in place with the current correction kernel.
    // Requests a rebuild by itself when `amount` or `mode` changed since the last request.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // One kernel rebuild from the bands' settled curve; does nothing unless an engine
    // is set and the object is prepared. Any non-audio thread.
    void buildKernel() override;

    // Offline: also sees a change of `amount` or `mode` made before this block.
    void updateKernelNow() override;

    // Message thread, while process() cannot run: the last built kernel takes
    // effect at once (offline rendering, tests).
    bool applyPendingKernelNow() override       { return convolution.applyPendingKernelNow(); }
    bool isKernelWaiting() const noexcept       { return convolution.isKernelWaiting(); }

    int getFftOrder() const noexcept            { return fftOrder; }
    bool isReady() const noexcept               { return ready.load(); }

    // The correction kernel of 2^fftOrder taps for the given response at sampleRate:
    // unit magnitude, phase -arg H(f) x amount (faded in from 120 to 350 Hz in Safe
    // mode), centred at tap N / 2 under a Tukey window with flanks of N / 10.
    static void designKernel (const EQEngineDesign& response, int fftOrder, double sampleRate,
                              int mode, float amount, juce::AudioBuffer<float>& kernel);

    // The curve the bands are heading for: every band designed at its targets from one
    // consistent copy of the settings, without dynamic gain and never bypassed, so a
    // kernel built during a glide already matches the curve the glide settles on and
    // the same settings always give the same kernel.
    static void readSettledDesign (const EQEngine& engine, EQEngineDesign& out);

    // Engine whose phase is corrected; set before prepare().
    std::atomic<const EQEngine*> engine { nullptr };

    // Share of the correction, 0..1 (clamped when read). Written by the audio thread.
    std::atomic<float> amount { 0.5f };

    // 0 Safe, 1 Balanced, 2 Strong. Written by the audio thread.
    std::atomic<int> mode { 1 };

    // N / 2 at the processing rate; valid after prepare().
    int latencySamples = 0;

    // The latency prepare() gives a kernel of 2^fftOrder taps (the order clamped as there).
    static int latencyForOrder (int fftOrder) noexcept   { return (1 << juce::jlimit (minFftOrder, maxFftOrder, fftOrder)) / 2; }

private:

    KernelConvolution convolution;
    int fftOrder = 10;
    double sampleRate = 48000.0;
    std::atomic<bool> ready { false };

    // Audio thread only: what the last request was for.
    float requestedAmount = -1.0f;
    int requestedMode = -1;

    void requestRebuildForNewSettings() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhaseFix)
};
