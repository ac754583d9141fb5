/*
 * Runs the Natural Phase and Linear Phase paths by convolving audio in place with a symmetric FIR
 * kernel whose magnitude follows the equaliser's curve. prepare() sizes the convolution and
 * latency before any process() call, and the engine pointer must be set first. buildKernel() runs
 * on the worker under buildLock: it designs into the convolution's write buffer and publishes only
 * a finished kernel.
 */
#include "PhaseProcessor.h"

#include "RealFft.h"
#include "eq/EQEngine.h"

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

PhaseProcessor::PhaseProcessor()
    : KernelWorkerThread ("BRELK-Kernel")
{
}

PhaseProcessor::~PhaseProcessor()
{
    stopWorker();
}

void PhaseProcessor::prepare (double newSampleRate, int maxBlockSize, int numChannels,
                              int newMode, int newFftOrder, bool startWorkerNow)
{
    // The worker is stopped first, so no build reads fftOrder or sampleRate, or writes the
    // convolution, while they change.
    stopWorker();

    ready = false;
    sampleRate = newSampleRate;
    mode = newMode;
    fftOrder = juce::jlimit (minFftOrder, maxFftOrder, newFftOrder);
    const auto length = 1 << fftOrder;

    convolution.prepare (sampleRate, maxBlockSize, numChannels, length);

    latencySamples = latencyForOrder (fftOrder);
    ready = true;
    markRebuildPending();

    // With mode 0 no worker starts, and requestRebuild() and process() also do nothing.
    if (newMode != 0 && startWorkerNow)
        startWorker();
}

void PhaseProcessor::requestRebuild() noexcept
{
    if (mode.load() == 0)
        return;

    signalRebuild();
}

void PhaseProcessor::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! ready.load() || mode.load() == 0)
        return;

    convolution.process (buffer);
}

void PhaseProcessor::buildKernel()
{
    const juce::ScopedLock sl (buildLock);
    const auto* eq = engine.load();

    if (eq == nullptr || ! ready.load())
        return;

    // Publishing only after a complete design, and only while no stop was asked for, keeps a
    // half-written kernel from reaching the audio thread.
    if (designKernel (*eq, fftOrder, sampleRate, convolution.getWriteBuffer(), &stopFlag()) && ! buildShouldStop())
        convolution.publish();
}

bool PhaseProcessor::designKernel (const EQEngine& eq, int order, double fs,
                                   juce::AudioBuffer<float>& kernel, const std::atomic<bool>* abandon)
{
    order = juce::jlimit (minFftOrder, maxFftOrder, order);
    const int n = 1 << order;
    const int half = n / 2;

    // One consistent copy of all bands, then many evaluations.
    auto design = std::make_unique<EQEngineDesign>();
    eq.readDesign (*design);
    design->bypassed = false;   // bypass crossfades around the kernel, which stays equalised

    // The spectrum is real and even (zero phase): only bins 0..N/2 are stored.
    FftBins spectrum ((size_t) half + 1);
    FftFloats time ((size_t) n);

    const auto abandoned = [abandon] { return abandon != nullptr && abandon->load (std::memory_order_relaxed); };

    for (int k = 0; k <= half; ++k)
    {
        // A long kernel takes a while: a worker being stopped gives up between stretches.
        if ((k & 1023) == 0 && abandoned())
            return false;

        double m = 0.0;

        // For example, at 48 kHz with n = 4096 the DC bin uses the gain at about 11.7 Hz.
        if (k == 0)
            m = design->getMagnitudeAt (juce::jmax (fs / n, 1.0));   // DC takes the first bin above it
        else if (k < half)
            m = design->getMagnitudeAt (fs * k / n);

        // The Nyquist bin (k == half) keeps magnitude 0. With no imaginary part, the impulse
        // response is real and even around tap 0.
        spectrum[(size_t) k] = { (float) m, 0.0f };
    }

    RealFft fft (order, false);
    fft.inverse (spectrum.data(), time.data());
    const auto scale = 1.0f / (float) n;

    kernel.setSize (1, n, false, false, true);
    auto* out = kernel.getWritePointer (0);
    const auto twoPi = juce::MathConstants<float>::twoPi;

    for (int i = 0; i < n; ++i)
    {
        // The Hann window spans n - 1, so it is 0 at both ends and about 1 at tap N / 2.
        const auto window = 0.5f * (1.0f - std::cos (twoPi * (float) i / (float) (n - 1)));
        // This rotates the impulse by half so its peak lands at tap N / 2. With n = 4096, out[0]
        // takes time[2048] and out[2048] takes time[0]. The scale undoes the unscaled inverse
        // transform.
        out[i] = window * scale * time[(size_t) ((half + i) % n)];
    }

    return true;
}
