#pragma once

#include "KernelSlot.h"

#include <juce_dsp/juce_dsp.h>

#include <complex>
#include <memory>
#include <vector>

// A zero-latency, uniformly partitioned FIR convolution (overlap-save, blocks of
// 512 samples) whose kernel is built on a worker thread.
//
// The worker turns each finished kernel into partition spectra and publishes them
// through a wait-free KernelSlot; process() takes them at the next block boundary.
// Old and new kernel share the spectra of the past input, so the new kernel's
// output is complete at once and the switch is a crossfade of one block, with no
// allocation, lock or gap on the audio thread. (juce::dsp::Convolution starts each
// new kernel with an empty history and crossfades over 50 ms, which leaves a dip
// of several dB with every rebuild of a long linear-phase kernel, and it accepts
// at most one new kernel per 50 ms.)
class KernelConvolution
{
public:
    static constexpr int partitionSize = 512;

    KernelConvolution();

    // Message thread, while process() cannot run. Clears all history and resets to
    // a unit impulse of kernelLength taps centred at kernelLength / 2, in force from
    // the first block. Kernels published later are cut or padded to that length.
    void prepare (double sampleRate, int maxBlockSize, int numChannels, int kernelLength);

    // Message thread, while neither process() nor the worker can run: frees all
    // storage; process() does nothing until the next prepare().
    void release();

    // Worker thread (one at a time): write the kernel into getWriteBuffer(), then
    // publish() transforms and hands it over.
    juce::AudioBuffer<float>& getWriteBuffer() noexcept     { return workerKernel; }
    void publish();

    // Audio thread: convolves the buffer in place (up to the prepared number of
    // channels, any length), taking up a newly published kernel on the way.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // Message thread, while process() cannot run: the newest published kernel takes
    // effect at once, without a crossfade (a kernel still fading in is put in force
    // too). Returns false when neither was there.
    // For offline rendering and tests.
    bool applyPendingKernelNow();

    // A published kernel is waiting to be taken up.
    bool isKernelWaiting() const noexcept                   { return slot.hasPending(); }

    bool isPrepared() const noexcept                        { return prepared; }
    const juce::dsp::ProcessSpec& getSpec() const noexcept  { return spec; }

    static void makeUnitImpulse (juce::AudioBuffer<float>& kernel, int length);

private:
    using Bins = std::vector<std::complex<float>>;

    // Spectra of the kernel's partitions, partition after partition.
    struct Spectra
    {
        Bins bins;
    };

    void transform (const juce::AudioBuffer<float>& kernel, Spectra& out, const juce::dsp::FFT& fft,
                    std::vector<float>& scratch) const;
    void processPiece (float* const* channels, int channelsToProcess, int offset, int numSamples) noexcept;
    void filterWindow (const Spectra& kernel, const Bins& tail, std::vector<float>& out) noexcept;
    void finishBlock() noexcept;
    void computeTails (const Spectra& kernel, Bins* tails) noexcept;

    static constexpr int fftSize = 2 * partitionSize;
    static constexpr int numBins = partitionSize + 1;

    juce::dsp::ProcessSpec spec { 48000.0, 512, 2 };
    int numChannels = 2;
    int numPartitions = 1;
    bool prepared = false;

    // Worker side.
    juce::dsp::FFT workerFft { 10 };
    std::vector<float> workerScratch;
    juce::AudioBuffer<float> workerKernel;

    KernelSlot<Spectra> slot;

    // Audio side.
    juce::dsp::FFT audioFft { 10 };
    Spectra current;
    Spectra* incoming = nullptr;          // kernel being faded in over the current block
    std::vector<float> window[2];         // previous and current input block
    Bins history[2];                      // spectra of the last numPartitions windows
    Bins tail[2], incomingTail[2];        // older partitions' share of this block's output
    std::vector<float> inputSpectrum, filtered, filteredIncoming;
    int position = 0;                     // samples of the current block already in
    int newest = 0;                       // history slot of the current block

    JUCE_DECLARE_NON_COPYABLE (KernelConvolution)
};
