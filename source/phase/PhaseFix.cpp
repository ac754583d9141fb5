#include "PhaseFix.h"

#include "RealFft.h"
#include "eq/EQEngine.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
    // Phase of one section. Poles lie inside the unit circle and zeros inside or on
    // it, so numerator and denominator are each a product of two factors whose
    // phases stay within a quarter turn: their principal arguments are continuous.
    double sectionPhaseAt (const BandDesign::Coefficients& s, double omega) noexcept
    {
        const std::complex<double> z = std::polar (1.0, -omega);
        const auto num = s.b0 + z * (s.b1 + z * s.b2);
        const auto den = 1.0 + z * (s.a1 + z * s.a2);
        return std::arg (num) - std::arg (den);
    }

    // Phase of the whole equaliser (bands as in EQEngineDesign::getComplexResponseAt),
    // summed section by section. Each section's phase stays within one turn across
    // the band, so the sum is the unwrapped phase: it can be scaled by an amount or a
    // fade without the jumps a wrapped phase would put into the kernel.
    double unwrappedPhaseAt (const EQEngineDesign& eq, double frequencyHz) noexcept
    {
        if (eq.bypassed)
            return 0.0;

        const bool soloing = eq.hasSoloedBands();
        double phase = 0.0;

        for (int b = 0; b < EQEngineDesign::numBands; ++b)
        {
            const auto& band = eq.bands[b];

            if (! band.enabled || (soloing && ! eq.soloFlags[b]))
                continue;

            const auto omega = juce::MathConstants<double>::twoPi * frequencyHz / band.sampleRate;

            for (int s = 0; s < juce::jlimit (0, BandDesign::maxSections, band.numSections); ++s)
                phase += sectionPhaseAt (band.sections[s], omega);
        }

        return phase;
    }
}

PhaseFix::PhaseFix()
    : KernelWorkerThread ("BRELK-PhaseFix")
{
}

PhaseFix::~PhaseFix()
{
    stopWorker();
}

void PhaseFix::prepare (double newSampleRate, int maxBlockSize, int numChannels, int newFftOrder, bool startWorkerNow)
{
    stopWorker();

    ready = false;
    sampleRate = newSampleRate;
    fftOrder = juce::jlimit (minFftOrder, maxFftOrder, newFftOrder);
    const auto length = 1 << fftOrder;

    convolution.prepare (sampleRate, maxBlockSize, numChannels, length);
    latencySamples = latencyForOrder (fftOrder);

    requestedAmount = juce::jlimit (0.0f, 1.0f, amount.load());
    requestedMode = mode.load();

    ready = true;
    markRebuildPending();

    if (startWorkerNow)
        startWorker();
}

void PhaseFix::disable()
{
    if (! ready.load() && ! isThreadRunning())
        return;

    ready = false;
    stopWorker();
    convolution.release();
}

void PhaseFix::requestRebuild() noexcept
{
    signalRebuild();
}

void PhaseFix::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! ready.load())
        return;

    requestRebuildForNewSettings();
    convolution.process (buffer);
}

void PhaseFix::requestRebuildForNewSettings() noexcept
{
    const auto a = juce::jlimit (0.0f, 1.0f, amount.load());
    const auto m = mode.load();

    if (a != requestedAmount || m != requestedMode)
    {
        requestedAmount = a;
        requestedMode = m;
        requestRebuild();
    }
}

void PhaseFix::updateKernelNow()
{
    if (ready.load())
        requestRebuildForNewSettings();

    KernelWorkerThread::updateKernelNow();
}

void PhaseFix::buildKernel()
{
    const juce::ScopedLock sl (buildLock);
    const auto* eq = engine.load();

    if (eq == nullptr || ! ready.load())
        return;

    // Read once for the whole build; a later change requests another build.
    const auto buildMode = mode.load();
    const auto buildAmount = juce::jlimit (0.0f, 1.0f, amount.load());

    auto design = std::make_unique<EQEngineDesign>();
    readSettledDesign (*eq, *design);

    // A worker being stopped gives up between the stages.
    if (buildShouldStop())
        return;

    designKernel (*design, fftOrder, sampleRate, buildMode, buildAmount, convolution.getWriteBuffer());

    if (! buildShouldStop())
        convolution.publish();
}

void PhaseFix::readSettledDesign (const EQEngine& eq, EQEngineDesign& out)
{
    // One consistent copy of every band's settings, then each band designed afresh at
    // its targets and without dynamic gain: the same settings always give the same
    // kernel, whatever the moment of the build. Bypass crossfades around the kernel.
    eq.readDesign (out);
    out.bypassed = false;

    auto settled = std::make_unique<BandState>();

    for (auto& band : out.bands)
    {
        settled->type = band.type;
        settled->frequency = band.frequency;
        settled->gainDb = band.gainDb;
        settled->q = band.q;
        settled->slopeDbPerOct = band.slopeDbPerOct;
        settled->enabled = band.enabled;
        settled->dynamicEnabled = false;

        // prepare() puts the glided values on the targets and designs the band.
        settled->prepare (band.sampleRate, 1);

        const auto design = settled->readDesign();
        band.numSections = design.numSections;
        std::copy (std::begin (design.sections), std::end (design.sections), std::begin (band.sections));
    }
}

void PhaseFix::designKernel (const EQEngineDesign& response, int order, double fs,
                             int buildMode, float buildAmount, juce::AudioBuffer<float>& kernel)
{
    order = juce::jlimit (minFftOrder, maxFftOrder, order);
    const int n = 1 << order;
    const int half = n / 2;
    buildAmount = juce::jlimit (0.0f, 1.0f, buildAmount);

    if (buildAmount <= 0.0f)
    {
        KernelConvolution::makeUnitImpulse (kernel, n);   // exactly the delayed input
        return;
    }

    // Conjugate-symmetric spectrum: only bins 0..N/2 are stored.
    FftBins spectrum ((size_t) half + 1);
    FftFloats time ((size_t) n);

    for (int k = 0; k <= half; ++k)
    {
        double phi = 0.0;

        if (k > 0 && k < half)   // DC and Nyquist stay uncorrected
        {
            const auto f = fs * k / n;
            phi = -unwrappedPhaseAt (response, f);

            if (buildMode == 0)
                phi *= juce::jlimit (0.0, 1.0, (f - 120.0) / 230.0);

            phi *= (double) buildAmount;
        }

        spectrum[(size_t) k] = { (float) std::cos (phi), (float) std::sin (phi) };
    }

    RealFft fft (order, false);
    fft.inverse (spectrum.data(), time.data());
    const auto scale = 1.0f / (float) n;

    const int taper = n / 10 >= 2 ? n / 10 : 1;
    const auto pi = juce::MathConstants<float>::pi;

    kernel.setSize (1, n, false, false, true);
    auto* out = kernel.getWritePointer (0);

    for (int i = 0; i < n; ++i)
    {
        auto window = 1.0f;

        if (i < taper)
            window = 0.5f * (1.0f - std::cos (pi * (float) i / (float) taper));
        else if (i >= n - taper)
            window = 0.5f * (1.0f - std::cos (pi * (float) (n - 1 - i) / (float) taper));

        out[i] = window * scale * time[(size_t) ((half + i) % n)];
    }
}
