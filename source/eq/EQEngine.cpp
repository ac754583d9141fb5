/*
 * Runs the equaliser over each audio block. The steps are input gain, the dynamics detectors that
 * set each dynamic band's gain, the bands in glide-step-sized pieces, solo subtraction, auto gain
 * and output gain, with a 10 ms crossfade against the dry input when bypass changes. Coefficient
 * steps, redesigns and publishes for other threads happen between pieces, inside publishBracket.
 * Consecutive bands that filter both channels alike, or all bands on a mono buffer, are gathered
 * into one cascade. A band with its own routing, or one in a handover, runs alone through
 * filterChannel, which plays the old and new cascades side by side.
 */
#include "EQEngine.h"
#include "SectionKernels.h"
#include "WideKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // This grows only when too small, always to two channels and at least 32 samples, clearing the
    // contents. Because it reallocates, prepare sizes the buffers up front.
    void ensureSize (juce::AudioBuffer<float>& b, int channels, int samples)
    {
        if (b.getNumChannels() < channels || b.getNumSamples() < samples)
        {
            b.setSize (2, std::max (samples, 32));
            b.clear();
        }
    }

    // The vector only grows, and new samples are zeroed.
    void ensureSize (std::vector<float>& v, int samples)
    {
        if ((int) v.size() < samples)
            v.resize ((size_t) samples, 0.0f);
    }

    double meanSquare (const juce::AudioBuffer<float>& buffer, int nc, int n) noexcept
    {
        double sum = 0.0;

        for (int ch = 0; ch < nc; ++ch)
        {
            const float* x = buffer.getReadPointer (ch);

            for (int i = 0; i < n; ++i)
                sum += (double) x[i] * (double) x[i];
        }

        // This is the mean over every sample of every channel; process only calls it with nc and n
        // positive.
        return sum / (double) (n * nc);
    }
}

//==============================================================================
EQEngine::EQEngine() = default;
EQEngine::~EQEngine() = default;

void EQEngine::prepare (double newSampleRate, int maxBlockSize, int newNumChannels)
{
    sampleRate = newSampleRate;
    // The engine and the bands' state slots handle at most two channels.
    numChannels = std::clamp (newNumChannels, 1, 2);

    // The bands' prepare and the switch publish sit in one begin/end pair, like the publishes in
    // updateCoefficients.
    publishBracket.begin();

    for (auto& band : bands)
        band.prepare (sampleRate, numChannels);

    publishSwitchesIfChanged();
    publishBracket.end();

    // This is the per-sample factor of an exponential average with a 0.3 s time constant. At 48
    // kHz it is exp(-1 / 14400).
    autoGainCoeff = std::exp (-1.0 / (0.3 * sampleRate));
    inputMeanSquare = outputMeanSquare = 0.0;
    autoGainValue = 1.0;

    const int size = std::max (maxBlockSize, 32);

    for (auto& v : scratchBuffers)
        v.resize ((size_t) size, 0.0f);

    for (auto* b : { &soloBuffer, &dryBuffer })
    {
        if (b->getNumChannels() != 2 || b->getNumSamples() != size)
        {
            b->setSize (2, size);
            b->clear();
        }
    }

    interleaved.resize ((size_t) (2 * size), 0.0f);
    handoverInput.resize ((size_t) size, 0.0f);

    // record copies into a slot at the handover position with no bound check, so a settle length
    // must stay within this length. At 48 kHz it is 12001 samples per slot.
    const auto historyLength = (size_t) (CascadeHandover::maxSettleSeconds * sampleRate) + 1;

    for (auto& history : handoverHistories)
    {
        history.inUse = false;

        for (auto& slot : history.slots)
            slot.assign (historyLength, 0.0f);
    }

    // The glide step is at least one sample, whatever the rate.
    glideStepLength = std::max (1, juce::roundToInt (glideStepSeconds * sampleRate));
    glideCountdown = 0;
    inputGain.jumpTo (inputGainDb);
    outputGain.jumpTo (outputGainDb);
    const auto* path = WideKernels::forPath (CpuPath::active());

    // A new section plan is made only when the wide path changes, or when a path exists without a
    // plan.
    if (path != wide || (path != nullptr && sectionPlan == nullptr))
        sectionPlan = path != nullptr ? path->makeSectionPlan() : nullptr;

    wide = path;
    planLaidOut = false;
    // The bypass mix snaps to the current state, so no crossfade runs right after prepare.
    bypassMix = bypassed ? 1.0f : 0.0f;
}

// Each band steps towards its targets by numSamples, redesigns if needed and publishes changed
// settings. With 0 it takes no glide step but still redesigns and publishes.
void EQEngine::updateCoefficients (int numSamples) noexcept
{
    publishBracket.begin();
    publishSwitchesIfChanged();

    for (auto& band : bands)
    {
        band.followTargets (numSamples);
        band.redesignIfNeeded();
        band.publishIfSettingsChanged();
    }

    publishBracket.end();
}

void EQEngine::publishSwitches() noexcept
{
    publishBracket.begin();
    publishSwitchesIfChanged();
    publishBracket.end();
}

void EQEngine::publishSwitchesIfChanged() noexcept
{
    // Nothing is written to the shared copy unless bypass, rate or a solo flag changed.
    if (publishedSwitches.bypassed == bypassed && publishedSwitches.sampleRate == sampleRate
        && std::memcmp (publishedSwitches.soloFlags, soloFlags, sizeof (soloFlags)) == 0)
        return;

    for (int b = 0; b < numBands; ++b)
        publishedSwitches.soloFlags[b] = soloFlags[b];

    publishedSwitches.bypassed = bypassed;
    publishedSwitches.sampleRate = sampleRate;
    sharedSwitches.write (publishedSwitches);
}

void EQEngine::setBandSolo (int band, bool soloed) noexcept
{
    if (band >= 0 && band < numBands)
        soloFlags[band] = soloed;
}

void EQEngine::setBandUsesExternalSidechain (int band, bool on) noexcept
{
    if (band >= 0 && band < numBands)
        externalSidechainFlags[band] = on;
}

//==============================================================================
void EQEngine::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int nc = std::min (buffer.getNumChannels(), 2);
    const int n = buffer.getNumSamples();

    if (nc <= 0 || n <= 0)
        return;

    // A target mix of 1 means fully dry (bypassed), and 0 means fully processed.
    const float target = bypassed ? 1.0f : 0.0f;

    // When fully bypassed, the buffer stays untouched. Handovers end because nothing of them is
    // heard.
    if (bypassed && bypassMix >= 0.999f)
    {
        // Nothing of the bands is heard: they take the whole block's glide in one step.
        updateCoefficients (n);
        // Clearing the countdown lets the next unbypassed block take a fresh glide step at its
        // start.
        glideCountdown = 0;

        for (auto& band : bands)
            band.endHandover();

        bypassMix = 1.0f;
        return;
    }

    // A glide step is taken at the block start only when the previous step's samples are used up.
    // Otherwise the zero-length update still applies redesigns and publishes.
    if (glideCountdown == 0 && anyBandGliding())
    {
        updateCoefficients (glideStepLength);
        glideCountdown = glideStepLength;
    }
    else
    {
        updateCoefficients (0);
    }

    const bool crossfading = std::abs (bypassMix - target) > 1.0e-4f;

    if (crossfading)
    {
        // The dry copy is taken before the input gain, so the crossfade blends against the
        // unprocessed input.
        ensureSize (dryBuffer, nc, n);

        for (int ch = 0; ch < nc; ++ch)
            dryBuffer.copyFrom (ch, 0, buffer, ch, 0, n);
    }

    inputGain.apply (buffer, inputGainDb, sampleRate);

    // The mean squares are exponential averages with a 0.3 s time constant whatever
    // the block length, so the per-sample coefficient is raised to the block length.
    const double blockCoeff = autoGainEnabled ? std::pow (autoGainCoeff, n) : 0.0;

    if (autoGainEnabled)
    {
        const double m = meanSquare (buffer, nc, n);

        // A non-finite block is left out, so the average cannot stick at NaN or infinity.
        if (std::isfinite (m))
            inputMeanSquare = blockCoeff * inputMeanSquare + (1.0 - blockCoeff) * m;
    }

    // The dynamics run first, so gains from this block's input (after input gain) shape this
    // block's designs.
    if (hasDynamicBands())
        processDynamics (buffer, nc, n);

    const bool soloing = hasSoloedBands();

    // The input is kept and subtracted after the bands, so only the change made by the active,
    // soloed bands is heard.
    if (soloing)
    {
        ensureSize (soloBuffer, nc, n);

        for (int ch = 0; ch < nc; ++ch)
            soloBuffer.copyFrom (ch, 0, buffer, ch, 0, n);
    }

    processBandsGliding (buffer, nc, n, soloing);

    if (soloing)
        for (int ch = 0; ch < nc; ++ch)
            buffer.addFrom (ch, 0, soloBuffer, ch, 0, n, -1.0f);

    // Auto gain is skipped while soloing, because the output is then a difference signal.
    if (autoGainEnabled && ! soloing)
    {
        const double m = meanSquare (buffer, nc, n);

        if (std::isfinite (m))
            outputMeanSquare = blockCoeff * outputMeanSquare + (1.0 - blockCoeff) * m;

        if (outputMeanSquare > 1.0e-9)
        {
            // The correction is limited to a factor of 4 either way, about ±12 dB.
            const double r = std::clamp (std::sqrt (inputMeanSquare / outputMeanSquare), 0.25, 4.0);
            // 0.95 per 10 ms of audio, so the gain follows at the same speed at any block size.
            const double keep = std::pow (0.95, n / (0.01 * sampleRate));
            // Example: 480 samples at 48 kHz is 10 ms, so keep = 0.95 and the gain moves 5% of the
            // way to r.
            autoGainValue = keep * autoGainValue + (1.0 - keep) * r;
            buffer.applyGain ((float) autoGainValue);
        }
    }

    outputGain.apply (buffer, outputGainDb, sampleRate);

    // When not crossfading, the mix snaps to the target so that a tiny remaining difference ends
    // the fade.
    if (crossfading)
        applyCrossfade (buffer, nc, n, target);
    else
        bypassMix = target;
}

void EQEngine::processDynamics (juce::AudioBuffer<float>& buffer, int nc, int n) noexcept
{
    ensureSize (scratchBuffers[0], n);
    ensureSize (scratchBuffers[3], n);

    // This averages up to two channels into one detector signal, scaling by 1/channels.
    const auto mixDown = [n] (const juce::AudioBuffer<float>& source, int channels, float* dest)
    {
        const float scale = 1.0f / (float) channels;
        const float* a = source.getReadPointer (0);

        if (channels < 2)
        {
            for (int i = 0; i < n; ++i)
                dest[i] = a[i] * scale;
        }
        else
        {
            const float* b = source.getReadPointer (1);

            for (int i = 0; i < n; ++i)
                dest[i] = (a[i] + b[i]) * scale;
        }
    };

    mixDown (buffer, nc, scratchBuffers[0].data());

    // The sidechain is used only when it has channels and covers the whole block.
    const bool sidechainAvailable = sidechainBuffer != nullptr
                                    && sidechainBuffer->getNumChannels() > 0
                                    && sidechainBuffer->getNumSamples() >= n;

    if (sidechainAvailable)
        mixDown (*sidechainBuffer, std::min (sidechainBuffer->getNumChannels(), 2), scratchBuffers[3].data());

    // Same as updateDynamics band by band, with the detectors of each source run together.
    BandState* fromMain[numBands];
    BandState* fromSidechain[numBands];
    int numFromMain = 0, numFromSidechain = 0;

    for (int b = 0; b < numBands; ++b)
    {
        auto& band = bands[b];

        if (! (band.enabled && band.dynamicEnabled))
            continue;

        // Detectors are designed before they run, and only for enabled dynamic bands.
        band.designDetector();

        // A band that asks for the external sidechain is fed from the main mix when no sidechain
        // is available.
        if (sidechainAvailable && externalSidechainFlags[b])
            fromSidechain[numFromSidechain++] = &band;
        else
            fromMain[numFromMain++] = &band;
    }

    const auto lanes = wide != nullptr ? wide->detectors : nullptr;
    BandState::runDetectors (fromMain, numFromMain, scratchBuffers[0].data(), n, lanes);
    BandState::runDetectors (fromSidechain, numFromSidechain, scratchBuffers[3].data(), n, lanes);

    for (auto& band : bands)
        if (band.enabled && band.dynamicEnabled)
            band.applyDetectedLevel (n);

    // This lets the new dynamic gains redesign and publish the bands before they filter this
    // block.
    updateCoefficients (0);
}

bool EQEngine::anyBandGliding() const noexcept
{
    for (const auto& band : bands)
        if (band.isGliding())
            return true;

    return false;
}

void EQEngine::processBandsGliding (juce::AudioBuffer<float>& buffer, int nc, int n, bool soloing) noexcept
{
    float* const channels[2] = { buffer.getWritePointer (0), nc > 1 ? buffer.getWritePointer (1) : nullptr };

    // The step due at the start of the block was taken with the block's other updates.
    for (int done = 0; done < n;)
    {
        // The step for done == 0 was already taken in process, so only steps due later in the
        // block are taken here.
        if (glideCountdown == 0 && done > 0 && anyBandGliding())
        {
            updateCoefficients (glideStepLength);
            glideCountdown = glideStepLength;
        }

        // Pieces end where a glide step falls due. Example: n = 512 with 100 samples left on the
        // countdown gives a piece of 100 and then a new step. With no glide pending, the rest of
        // the block is one piece.
        const int length = glideCountdown > 0 ? std::min (n - done, glideCountdown) : n - done;
        float* const piece[2] = { channels[0] + done, channels[1] != nullptr ? channels[1] + done : nullptr };
        processBands (piece, nc, length, soloing);
        // The min keeps the countdown at zero or above when a piece runs past it.
        glideCountdown -= std::min (glideCountdown, length);
        done += length;
    }
}

void EQEngine::processBands (float* const* channels, int nc, int n, bool soloing) noexcept
{
    ensureSize (scratchBuffers[1], n);
    ensureSize (scratchBuffers[2], n);
    ensureSize (interleaved, 2 * n);
    ensureSize (handoverInput, n);

    // A band handing over runs two cascades side by side, which the portable loops do;
    // the handover lasts a fraction of a second.
    const bool handingOver = settleHandovers (soloing);

    if (wide != nullptr && ! handingOver)
    {
        processBandsWide (channels, nc, n, soloing);
        return;
    }

    // Histories go only to handovers that have not run, the condition attach requires.
    lendHandoverHistories();

    float* left = channels[0];
    float* right = nc > 1 ? channels[1] : nullptr;

    // Consecutive bands that filter every channel alike are run as one cascade.
    const bool stereoRuns = nc == 2 && numChannels == 2;
    // With stereo runs, the cascade filters an interleaved copy through the stereo kernel in one
    // pass.
    int runLength = 0;

    const auto flushRun = [&]
    {
        if (runLength == 0)
            return;

        if (stereoRuns)
        {
            SectionKernels::interleave (left, right, interleaved.data(), n);
            SectionKernels::processStereo (runSections, runLength, interleaved.data(), n);
            SectionKernels::deinterleave (interleaved.data(), left, right, n);
        }
        else
        {
            SectionKernels::processMono (runSections, runLength, left, n, 0);
        }

        runLength = 0;
    };

    for (int b = 0; b < numBands; ++b)
    {
        if (! isBandActive (b, soloing))
            continue;

        auto& band = bands[b];
        const int routing = band.channelRouting;

        // On a mono buffer every band joins the run on slot 0, matching processBandAlone's mapping
        // of mono to the left channel.
        if (! band.handover.active && (nc < 2 || (routing == 0 && stereoRuns)))
        {
            for (int k = 0; k < band.numSections; ++k)
                runSections[runLength++] = &band.sections[k];
            continue;
        }

        // The run is flushed first so bands still filter in their order.
        flushRun();
        processBandAlone (band, left, right, nc, n);
        // The handover advances once per block, after all of the band's channels were filtered.
        band.advanceHandover (n);
    }

    flushRun();

    // This runs after the whole block, so non-finite state left by this block does not carry into
    // the next.
    for (auto& band : bands)
        band.clearNonFiniteState();
}

bool EQEngine::settleHandovers (bool soloing) noexcept
{
    bool any = false;

    for (int b = 0; b < numBands; ++b)
    {
        if (! isBandActive (b, soloing))
            bands[b].endHandover();

        any = any || bands[b].handover.active;
    }

    return any;
}

void EQEngine::lendHandoverHistories() noexcept
{
    for (auto& band : bands)
    {
        auto& handover = band.handover;

        if (! handover.active || handover.history != nullptr || handover.position > 0)
            continue;

        for (auto& history : handoverHistories)
        {
            if (! history.inUse)
            {
                handover.attach (history);
                break;
            }
        }
    }
}

void EQEngine::processBandAlone (BandState& band, float* left, float* right, int nc, int n) noexcept
{
    // Routing 0 is both channels, 1 is left, 2 is right, 3 is mid and 4 is side. Mono input is
    // always treated as left.
    const int routing = nc < 2 ? 1 : band.channelRouting;

    if (routing == 0)
    {
        filterChannel (band, left, n, 0);
        filterChannel (band, right, n, 1);
    }
    else if (routing == 1)
    {
        filterChannel (band, left, n, 0);
    }
    else if (routing == 2)
    {
        filterChannel (band, right, n, 1);
    }
    else
    {
        processMidSideBand (band, left, right, n, routing == 4);
    }
}

void EQEngine::filterChannel (BandState& band, float* samples, int n, int slot) noexcept
{
    // A band prepared for fewer channels leaves the extra slot's samples as they are.
    if (! band.enabled || slot >= band.numChannels || band.numSections <= 0)
        return;

    // The sections are passed as an array of pointers, as processMono takes them.
    const auto run = [slot] (BiquadSection* first, int count, float* io, int length)
    {
        BiquadSection* sections[BandState::maxSections];

        for (int k = 0; k < count; ++k)
            sections[k] = first + k;

        SectionKernels::processMono (sections, count, io, length, slot);
    };

    auto& handover = band.handover;

    if (! handover.active)
    {
        run (band.sections, band.numSections, samples, n);
        return;
    }

    // Before the fade, the band's input is recorded and the new cascade runs over the
    // recording (catching up after a newer design); from the fade on it runs live.
    if (! handover.incomingRuns)
    {
        // The block is recorded before catchUpRange, because the range's lag counts the coming
        // block.
        if (handover.onlyRecords (n))
            handover.record (samples, n, slot);

        int from, to;
        handover.catchUpRange (n, from, to);
        float* scratch = handoverInput.data();
        const int chunk = (int) handoverInput.size();

        // The recording is run in chunks the size of the scratch buffer, since a catch-up can span
        // several blocks.
        for (int start = from; start < to; start += chunk)
        {
            const int length = std::min (chunk, to - start);
            std::copy_n (handover.recording (slot) + start, length, scratch);
            run (band.sections, band.numSections, scratch, length);
        }

        // While still recording, only the old cascade shapes the samples; the new one ran on
        // copies.
        if (handover.onlyRecords (n))
        {
            run (handover.outgoing, handover.numOutgoing, samples, n);
            return;
        }
    }

    // From the fade on, or without a history, both cascades run on the live input, the old one on
    // a copy, and mix blends them.
    float* old = handoverInput.data();
    std::copy (samples, samples + n, old);
    run (handover.outgoing, handover.numOutgoing, old, n);
    run (band.sections, band.numSections, samples, n);
    handover.mix (samples, old, n);
}

void EQEngine::processMidSideBand (BandState& band, float* left, float* right, int n, bool side) noexcept
{
    float* mid = scratchBuffers[1].data();
    float* sideSignal = scratchBuffers[2].data();

    for (int i = 0; i < n; ++i)
    {
        // Halving both parts makes mid + side and mid - side restore the channels exactly.
        // Example: L = 1, R = 0 gives mid = side = 0.5, which restores 1 and 0.
        mid[i] = (left[i] + right[i]) * 0.5f;
        sideSignal[i] = (left[i] - right[i]) * 0.5f;
    }

    // Side uses state slot 1 and mid uses slot 0, so each keeps its own filter memory.
    if (side)
        filterChannel (band, sideSignal, n, 1);
    else
        filterChannel (band, mid, n, 0);

    for (int i = 0; i < n; ++i)
    {
        left[i] = mid[i] + sideSignal[i];
        right[i] = mid[i] - sideSignal[i];
    }
}

void EQEngine::applyCrossfade (juce::AudioBuffer<float>& buffer, int nc, int n, float target) noexcept
{
    // A full swing takes 10 ms; at 48 kHz the step is 1/480 per sample.
    const float step = (float) (1.0 / (0.01 * sampleRate));
    float mix = bypassMix;

    float* out[2] = { buffer.getWritePointer (0), nc > 1 ? buffer.getWritePointer (1) : nullptr };
    const float* dry[2] = { dryBuffer.getReadPointer (0), dryBuffer.getReadPointer (1) };

    for (int i = 0; i < n; ++i)
    {
        // The mix moves towards the target by one step per sample and stops exactly on it.
        mix = mix < target ? std::min (mix + step, target) : std::max (mix - step, target);

        for (int ch = 0; ch < nc; ++ch)
            out[ch][i] = mix * dry[ch][i] + (1.0f - mix) * out[ch][i];
    }

    bypassMix = mix;
}
