/*
 * Wraps juce::dsp::Convolution so that kernels built elsewhere reach it through a KernelSlot.
 * prepare() fixes the spec and queues a centred unit impulse before preparing the convolution.
 * process() pulls any newly published kernel at the start of each block, then convolves in pieces
 * no longer than the prepared block size. applyPendingKernelNow() loads the waiting kernel and
 * re-prepares at once. process() and applyPendingKernelNow() do nothing until prepare() has set
 * the prepared flag.
 */
#include "KernelConvolution.h"

using Convolution = juce::dsp::Convolution;

// NonUniform takes headSize as the size of the head partition of the partitioned engine.
KernelConvolution::KernelConvolution (int headSize)
    : convolution (Convolution::NonUniform { headSize })
{
}

void KernelConvolution::makeUnitImpulse (juce::AudioBuffer<float>& kernel, int length)
{
    // A length of zero or less becomes one tap, so there is always a sample to set. For example,
    // length 8 puts the 1.0 at index 4, and length 1 puts it at index 0.
    length = juce::jmax (1, length);
    kernel.setSize (1, length, false, false, true);
    // setSize is told not to keep the existing content, so the buffer is cleared before the single
    // tap is written.
    kernel.clear();
    kernel.setSample (0, length / 2, 1.0f);
}

void KernelConvolution::prepare (double sampleRate, int maxBlockSize, int numChannels, int kernelLength)
{
    // The block size is raised to at least 16 and the channels are clamped to 1–2. For example,
    // maxBlockSize 0 and numChannels 6 give a maximum block of 16 and 2 channels.
    spec = { sampleRate,
             (juce::uint32) juce::jmax (maxBlockSize, 16),
             (juce::uint32) juce::jlimit (1, 2, numChannels) };

    // Drops a kernel published for the old setup, so it cannot replace the new impulse on the
    // first block.
    slot.discardPending();
    convolution.reset();

    // Loaded before prepare(): prepare() runs the queued load at once, so the new
    // impulse (and its latency) holds from the first block instead of the old kernel.
    juce::AudioBuffer<float> impulse;
    makeUnitImpulse (impulse, kernelLength);
    load (std::move (impulse));
    convolution.prepare (spec);
    prepared = true;
}

void KernelConvolution::reset()
{
    slot.discardPending();
    convolution.reset();
}

void KernelConvolution::load (juce::AudioBuffer<float>&& kernel) noexcept
{
    // The kernel is designed at the processing rate, so the convolution neither
    // resamples nor rescales it.
    convolution.loadImpulseResponse (std::move (kernel), spec.sampleRate,
                                     Convolution::Stereo::no, Convolution::Trim::no,
                                     Convolution::Normalise::no);
}

bool KernelConvolution::applyPendingKernelNow()
{
    if (! prepared)
        return false;

    auto* kernel = slot.take();

    if (kernel == nullptr)
        return false;

    load (std::move (*kernel));
    // Re-preparing runs the queued load immediately, so the kernel is active on the next block
    // rather than after the loader thread's crossfade.
    convolution.prepare (spec);
    return true;
}

void KernelConvolution::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! prepared)
        return;

    if (auto* kernel = slot.take())
        load (std::move (*kernel));

    // Only the first spec.numChannels channels are convolved; any further channels pass through
    // unchanged.
    const auto numChannels = juce::jmin ((size_t) buffer.getNumChannels(), (size_t) spec.numChannels);
    const auto numSamples = (size_t) buffer.getNumSamples();

    if (numChannels == 0 || numSamples == 0)
        return;

    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), numChannels, numSamples);
    const auto maxPiece = (size_t) spec.maximumBlockSize;

    // For example, 1000 samples with a maximum block of 512 go through as 512 and then 488, so the
    // convolution never sees more samples than it was prepared for.
    for (size_t start = 0; start < numSamples; start += maxPiece)
    {
        auto piece = block.getSubBlock (start, juce::jmin (maxPiece, numSamples - start));
        convolution.process (juce::dsp::ProcessContextReplacing<float> (piece));
    }
}
