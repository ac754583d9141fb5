#pragma once

#include "CacheLineAllocator.h"
#include "ComplexFft.h"
#include "HeadTransform.h"
#include "KernelSlot.h"
#include "PartitionPlan.h"
#include "RealFft.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// A zero-latency, non-uniformly partitioned FIR convolution whose kernel is built on a
// worker thread.
//
// The kernel is cut into levels of growing partition size (overlap-save, frequency-
// domain delay lines, see PartitionPlan): the head level (partitions of 64 to 512
// samples, after the block size announced to prepare()) is computed on every call from
// the partly filled window, so it adds no latency at any call length; each later level
// of partition size B starts at tap 2B, so the work for one of its input blocks
// (forward transform, multiply-adds, inverse transform) can be spread over the B
// samples that follow it. The cost per sample does not grow as the calls shorten down
// to the head size, and there is no burst at partition boundaries.
//
// The worker turns each finished kernel into partition spectra and publishes them
// through a wait-free KernelSlot; process() takes them at a fade boundary. Old and new
// kernel share the input's spectra, so the new kernel's output is complete at once
// and the switch is a crossfade of fadeLength samples, with no allocation, lock or
// gap on the audio thread. (juce::dsp::Convolution starts each new kernel with an
// empty history and crossfades over 50 ms, which leaves a dip of several dB with
// every rebuild of a long linear-phase kernel.)
class KernelConvolution
{
public:
    static constexpr int minFadeLength = 512;

    KernelConvolution();
    ~KernelConvolution();

    // Message thread, while process() cannot run. Clears all history and resets to
    // a unit impulse of kernelLength taps centred at kernelLength / 2, in force from
    // the first block. Kernels published later are cut or padded to that length.
    // maxBlockSize sets the head partition; calls of any length are processed.
    void prepare (double sampleRate, int maxBlockSize, int numChannels, int kernelLength);

    // Message thread, while neither process() nor the worker can run: frees all
    // storage; process() does nothing until the next prepare().
    void release();

    // Any thread but the audio thread: makes the FFT planner learn every transform that a
    // prepare() with these sizes needs (it measures each new size once per process, which
    // can take a large part of a second), so that such a prepare() is quick.
    static void planTransforms (int maxBlockSize, int kernelLength);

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

    // Samples over which a new kernel is faded in (a multiple of every partition size).
    int getFadeLength() const noexcept                      { return fadeLength; }

    // Partition size of the head level (64..512).
    int getHeadSize() const noexcept                        { return headSize; }

    static void makeUnitImpulse (juce::AudioBuffer<float>& kernel, int length);

private:
    // Spectra in blocks of 16 bins: 16 real parts, then their 16 imaginary parts, for
    // every partition (or history slot) in turn, then the next 16 bins. The multiply-
    // adds over all partitions then read memory in one sequential run (and vectorise).
    using Bins = AlignedFloats;

    // Spectra of the kernel's partitions, level after level.
    struct Spectra
    {
        Bins bins;
    };

    // Both channels travel as one complex signal (the first in the real parts, the
    // second in the imaginary parts): the kernel is real, so the real and imaginary
    // parts of the product's inverse are the two channels' outputs. Spectra therefore
    // hold all 2B bins of a partition's transform.
    struct Level
    {
        int blockSize = PartitionPlan::minHeadSize;
        int offset = 0;            // first tap
        int numPartitions = 1;
        int numBins = 2 * PartitionPlan::minHeadSize;
        int binOffset = 0;         // into Spectra
        int fftIndex = 0;          // into the FFT tables
        int blockOrder = 6;        // log2 (blockSize)
        int numSlots = 2;          // input spectra kept: numPartitions + 1, up to a power of two
        bool inRegisters = false;  // 512-point transforms by HeadTransform (bit-reversed bins)

        // Blocks of bins a kernel partition keeps: with HeadTransform's spectra only the
        // first of each mirror pair (pairs non-null), else all of them.
        int numKernelBlocks = 2 * PartitionPlan::minHeadSize / 16;
        const HeadTransform::MirrorPair* pairs = nullptr;

        Bins history;              // numSlots spectra of numBins

        // Offsets into history by partition: slot (s - i) at [numSlots - s + i], so a
        // run of partitions from any slot is read without arithmetic (2 x numSlots).
        std::vector<int> slotOffsets;

        // Spread levels: the kernel blocks of each multiply-add step, [shareStart[t],
        // shareStart[t + 1]) for t < numPartitions, cut so that every step reads about
        // as many input blocks (a mirror pair reads two, a block alone one).
        std::vector<int> shareStart;

        // Spread levels: the job for one input block, and its output.
        std::array<Bins, 2> accumulated;                                // [kernel]
        std::array<std::array<AlignedFloats, 2>, 2> ready, next;  // [kernel][channel], blockSize samples
        int64_t rangeStart = 0;    // time of ready[.][.][0]
        int64_t jobBlock = -1;     // input block of the job under way, -1 for none
        int64_t jobStart = 0;
        int jobKernels[2] {};
        int jobNumKernels = 0;
        int unitsDone = 0, numUnits = 0;
        int transformUnits = 1;    // units a forward or inverse transform counts for

        // Head level: older partitions' share of the current block, per kernel.
        std::array<Bins, 2> tail;
        int tailMask = 0;
    };

    void transform (const juce::AudioBuffer<float>& kernel, Spectra& out);
    void processPiece (float* const* channels, int channelsToProcess, int offset, int numSamples) noexcept;
    void atBoundary() noexcept;
    void computeHeadTail (int mask) noexcept;
    void startJob (Level& level) noexcept;
    void runUnits (Level& level, int target) noexcept;
    void runUnit (Level& level, int unit) noexcept;
    void convolveJob (Level& level, int kernel, int64_t block, float* out0, float* out1) noexcept;
    void readWindow (int64_t start, int length) noexcept;

    // y = sum of input block (block - p) x kernel partition p for p in [firstPartition,
    // endPartition), over the kernel's blocks of bins [from, to) (zero for no partition).
    void accumulate (const Level& level, int kernel, int64_t block, int firstPartition, int endPartition,
                     int from, int to, Bins& y) noexcept;
    int maskFor (int64_t rangeStart) const noexcept;

    // The level's spectra of kernel 0 or 1: numPartitions x 32 floats per kernel block.
    const float* kernelBins (int kernel, const Level& level) const noexcept;

    static int slotOf (int64_t block, int numSlots) noexcept;

    juce::dsp::ProcessSpec spec { 48000.0, 512, 2 };
    int numChannels = 2;
    int kernelLength = 1;
    int headSize = PartitionPlan::minHeadSize;
    int headOrder = 6;                // log2 (headSize)
    int fadeLength = minFadeLength;
    int totalBins = 0;
    bool prepared = false;
    bool headInRegisters = false;     // the head's transforms by HeadTransform (bit-reversed bins)
    std::vector<Level> levels;

    // One transform per partition size (index = log2 (2B) - 7), on each side.
    std::vector<std::unique_ptr<ComplexFft>> audioFfts;
    std::vector<std::unique_ptr<RealFft>> workerFfts;

    // Worker side.
    FftFloats workerTime;
    FftBins workerBins;
    juce::AudioBuffer<float> workerKernel;

    KernelSlot<Spectra> slot;

    // Audio side.
    Spectra kernels[2];
    int active = 0;                   // index of the kernel in force
    bool fading = false;              // kernels[1 - active] is faded in over [fadeStart, fadeStart + fadeLength)
    int64_t fadeStart = 0;
    int64_t now = 0;                  // samples processed since prepare()
    AlignedFloats ring[2];       // recent input per channel (the second stays silent in mono)
    int ringMask = 0;
    FftBins time, bins;               // packed signal and its spectrum
    AlignedFloats headOut[2][2]; // output per kernel and channel for the current piece
    AlignedFloats headTime[2];   // HeadTransform's output: the second half of the window, per channel
    AlignedFloats silence;

    JUCE_DECLARE_NON_COPYABLE (KernelConvolution)
};
