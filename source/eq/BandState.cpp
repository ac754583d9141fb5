/*
 * Implements a band's runtime state. Frequency, gain and Q glide from their smoothed values toward
 * the parameter targets, and the biquad cascade is redesigned from the smoothed values plus any
 * dynamic gain. Each design is copied into published and written through shared, and the response
 * queries read that copy rather than the live sections. A change of cascade layout, or a pending
 * jump, switches to a freshly cleared cascade through a CascadeHandover, which schedules a fade
 * once the new cascade has settled. Dynamics turn a band-pass detector's envelope into a gain
 * change smoothed once per block, and an exponent-bit scan each block finds and clears non-finite
 * state.
 */
#include "BandState.h"
#include "FilterDesign.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <thread>
#include <utility>

namespace
{
    constexpr double twoPi = 6.283185307179586;

    // Multiplies the sections' responses at one unit-delay value. Copying into a BiquadSection
    // lets any type with the five coefficient fields reuse getResponseAtDelay.
    template <typename Coefficients>
    std::complex<double> productOfSections (const Coefficients* sections, int numSections,
                                            std::complex<double> unitDelay) noexcept
    {
        std::complex<double> h (1.0, 0.0);

        for (int i = 0; i < numSections; ++i)
        {
            BiquadSection s;
            s.b0 = sections[i].b0;
            s.b1 = sections[i].b1;
            s.b2 = sections[i].b2;
            s.a1 = sections[i].a1;
            s.a2 = sections[i].a2;
            h *= s.getResponseAtDelay (unitDelay);
        }

        return h;
    }
}

//==============================================================================
std::complex<double> BandDesign::getComplexResponseAt (double frequencyHz) const noexcept
{
    // A disabled band is flat: a response of 1 + 0j, which has magnitude 1.
    if (! enabled)
        return { 1.0, 0.0 };

    return productOfSections (sections, numSections, unitDelayAt (frequencyHz, sampleRate));
}

std::complex<double> BandDesign::unitDelayAt (double frequencyHz, double rate) noexcept
{
    // For example, 1 kHz at 48 kHz gives an angle of 2π·1000/48000 ≈ 0.1309 rad.
    return BiquadSection::unitDelay (twoPi * frequencyHz / rate);
}

// Taking the unit delay as an argument lets a caller compute it once per frequency and reuse it
// for several bands.
double BandDesign::getMagnitudeAtDelay (std::complex<double> unitDelay) const noexcept
{
    if (! enabled)
        return 1.0;

    const auto h = productOfSections (sections, numSections, unitDelay);
    return std::hypot (h.real(), h.imag());
}

double BandDesign::getMagnitudeAt (double frequencyHz) const noexcept
{
    const auto h = getComplexResponseAt (frequencyHz);
    return std::hypot (h.real(), h.imag());
}

size_t BandDesign::usedBytes() const noexcept
{
    // The size covers every member laid out before sections, plus only the sections in use, with
    // the count clamped to 0..maxSections. For example, 3 sections add 3 × sizeof(Coefficients).
    return offsetof (BandDesign, sections) + sizeof (Coefficients) * (size_t) std::clamp (numSections, 0, maxSections);
}

//==============================================================================
void BandState::readDesign (BandDesign& out) const noexcept
{
    // All response queries go through a copy read from shared, so they see only what publishDesign
    // last wrote.
    shared.read (out);
}

BandDesign BandState::readDesign() const noexcept
{
    BandDesign d;
    readDesign (d);
    return d;
}

std::complex<double> BandState::getComplexResponseAt (double frequencyHz) const noexcept
{
    BandDesign d;
    readDesign (d);
    return d.getComplexResponseAt (frequencyHz);
}

//==============================================================================
void BandState::publishDesign() noexcept
{
    published.sampleRate = sampleRate;
    published.enabled = enabled;
    // The clamp keeps the copy loop and usedBytes() inside the sections array even if numSections
    // is out of range.
    published.numSections = std::clamp (numSections, 0, maxSections);

    for (int i = 0; i < published.numSections; ++i)
    {
        const auto& s = sections[i];
        published.sections[i] = { s.b0, s.b1, s.b2, s.a1, s.a2 };
    }

    published.type = type;
    published.frequency = frequency;
    published.gainDb = gainDb;
    published.q = q;
    published.slopeDbPerOct = slopeDbPerOct;
    published.channelRouting = channelRouting;
    published.dynamicEnabled = dynamicEnabled;
    published.dynThresholdDb = dynThresholdDb;
    published.dynRatio = dynRatio;
    published.dynamicGainDb = (float) dynamicGainDb;

    // Only usedBytes() of published is written, so unused section slots are not copied.
    shared.write (published, published.usedBytes());
}

double BandState::getMagnitudeAt (double frequencyHz) const noexcept
{
    const auto h = getComplexResponseAt (frequencyHz);
    return std::hypot (h.real(), h.imag());
}

//==============================================================================
void BandState::prepare (double newSampleRate, int newNumChannels) noexcept
{
    // The smoothed values snap to their targets, so nothing glides after a prepare. Clearing
    // designedLayout makes the next design count as having no predecessor, so it starts no
    // handover.
    sampleRate = newSampleRate;

    numChannels = std::clamp (newNumChannels, 1, 2);
    needsRedesign = true;
    envelope = 0.0;
    dynamicGainDb = 0.0;
    dynamicGainDbDisplay.store (0.0f);
    smoothedFrequency = frequency;
    smoothedGainDb = gainDb;
    smoothedQ = q;
    // The time constants depend on sampleRate, so they are recomputed for the new rate.
    updateTimeConstants();
    handover.end();
    jumpPending = false;
    designedLayout = {};
    clearState();
    redesignIfNeeded();
}

void BandState::updateTimeConstants() noexcept
{
    // One-pole coefficient exp(−1 / (τ·fs)), with the attack floored at 0.1 ms and the release at
    // 1 ms. For example, 10 ms at 48 kHz gives exp(−1/480) ≈ 0.99792.
    attackCoeff = std::exp (-1.0 / (std::max ((double) dynAttackMs, 0.1) * 0.001 * sampleRate));
    releaseCoeff = std::exp (-1.0 / (std::max ((double) dynReleaseMs, 1.0) * 0.001 * sampleRate));
}

void BandState::clearState() noexcept
{
    for (auto& s : sections)
        s.clearState();
}

void BandState::glideTowardsTargets (int numSamples) noexcept
{
    // The engine glides in steps of one length: the factor is computed once for it.
    if (numSamples != glideStepOf || sampleRate != glideRateOf)
    {
        // A 12 ms time constant applied once per step of numSamples. For example, 32 samples at 48
        // kHz give 1 − exp(−32/576) ≈ 0.054. The exp is only recomputed when the step length or
        // the rate changes.
        glideFactor = 1.0 - std::exp (-numSamples / (0.012 * sampleRate));
        glideStepOf = numSamples;
        glideRateOf = sampleRate;
    }

    const double a = glideFactor;
    smoothedFrequency = (float) interpolateLog (a, smoothedFrequency, frequency);
    smoothedGainDb = (float) interpolateLinear (a, smoothedGainDb, gainDb);
    smoothedQ = (float) interpolateLog (a, smoothedQ, q);
    // A redesign is requested on every glide step, even when the smoothed values have already
    // reached their targets.
    needsRedesign = true;
}

double BandState::maxGlideOctaves() const noexcept
{
    // Types 3 and 4 are the cut shapes (as in layoutOf). Above 48 dB/oct their glide limit halves,
    // from a quarter to an eighth of an octave.
    const bool steepCut = (type == 3 || type == 4) && slopeDbPerOct > 48;
    return steepCut ? 0.125 : 0.25;
}

bool BandState::jumpsTooFar() const noexcept
{
    // The same floor as the glide's logarithm; a NaN glides.
    const double distance = std::abs (std::log (std::max ((double) frequency, 0.001)
                                                / std::max ((double) smoothedFrequency, 0.001)));
    // Octaves are converted to a natural-log distance. For example, 1000 to 1200 Hz is ln 1.2 ≈
    // 0.182, which exceeds 0.25 × ln 2 ≈ 0.173, so that move counts as too far.
    return distance > maxGlideOctaves() * 0.6931471805599453;
}

void BandState::takeJump() noexcept
{
    // While a fade runs, the band holds still until it has finished.
    if (handover.active && ! handover.acceptsNewDesign())
        return;

    // The jump takes effect at the next design(), through chooseDesignedShape.
    jumpPending = true;
    needsRedesign = true;
}

void BandState::design() noexcept
{
    int shape = type, slope = slopeDbPerOct;
    const bool handingOver = chooseDesignedShape (shape, slope);
    // Corner terms are recomputed only when the clamped frequency or the rate changes, so a
    // gain-only glide reuses them.
    const double fc = clampedCornerFrequency (smoothedFrequency, sampleRate);

    if (! (fc == cornerFrequency && sampleRate == cornerRate))
    {
        corner = CornerTerms::at (fc, sampleRate);
        cornerFrequency = fc;
        cornerRate = sampleRate;
    }

    // The dynamic gain is added only while dynamics are enabled. For example, a 6 dB band with −2
    // dB of dynamic gain is designed at 4 dB.
    numSections = designBandSections (sections, maxSections, shape, corner,
                                      smoothedGainDb + (dynamicEnabled ? dynamicGainDb : 0.0), smoothedQ, slope);

    if (handingOver)
    {
        // The fade begins once the newest design, run from rest since the handover began,
        // has settled (see settlingSamples: 2 ms to 250 ms), and lasts 20 ms.
        handover.scheduleFade (CascadeHandover::settlingSamples (sections, numSections, (int) (0.002 * sampleRate),
                                                                 (int) (CascadeHandover::maxSettleSeconds * sampleRate)),
                               (int) (0.02 * sampleRate));
    }

    ++designCount;
    publishDesign();
}

BandState::SectionLayout BandState::layoutOf (int shape, int slope) noexcept
{
    // Only cut shapes record a slope field, slope / 6 clamped to 1..20: 48 gives 8, 3 gives 1, and
    // 200 gives 20. Other shapes record 0, so a slope change never alters their layout.
    const bool cut = shape == 3 || shape == 4;
    return { shape, cut ? std::clamp (slope / 6, 1, 20) : 0 };
}

bool BandState::chooseDesignedShape (int& shape, int& slope) noexcept
{
    const auto wanted = layoutOf (type, slopeDbPerOct);
    // Consumes the pending jump, so one takeJump() leads to at most one handover.
    const bool jump = std::exchange (jumpPending, false);

    if (wanted == designedLayout && ! jump)
        return false;

    // While the handover is not accepting a new design, the current shape and slope are still
    // designed. designedLayout stays unchanged, so the new layout is picked up on a later design.
    if (handover.active && ! handover.acceptsNewDesign())
    {
        // The fade has begun (or the new cascade runs without a history): the new layout
        // waits for the handover to finish.
        shape = designedType;
        slope = designedSlope;
        return false;
    }

    // A negative type marks that there was no earlier design. In that case the new sections are
    // simply designed, with no handover and no state clearing.
    const bool hadDesign = designedLayout.type >= 0;
    designedLayout = wanted;
    designedType = type;
    designedSlope = slopeDbPerOct;

    if (! hadDesign)
        return false;

    // The new cascade is not heard before it has settled: it takes the targets at once
    // rather than gliding towards them.
    smoothedFrequency = frequency;
    smoothedGainDb = gainDb;
    smoothedQ = q;

    // begin() is given the current sections before clearState() below zeroes them; clearing first
    // would hand over an empty state.
    if (handover.active)
        handover.replaceIncoming();
    else
        handover.begin (sections, numSections);

    clearState();
    return true;
}

void BandState::processChannel (float* samples, int numSamples, int channel) noexcept
{
    // Channels outside 0..numChannels−1 pass through unfiltered.
    if (! enabled || channel < 0 || channel >= numChannels || numSections <= 0)
        return;

    // Each section runs over the whole block before the next one starts.
    for (int i = 0; i < numSections; ++i)
        sections[i].process (samples, numSamples, channel);
}

void BandState::updateDynamics (const float* detectorSamples, int numSamples) noexcept
{
    // With dynamics off or no detector input, the dynamic gain drops to 0 at once. A redesign is
    // requested only if the gain was not already 0.
    if (! dynamicEnabled || detectorSamples == nullptr || numSamples <= 0)
    {
        if (dynamicGainDb != 0.0)
        {
            dynamicGainDb = 0.0;
            dynamicGainDbDisplay.store (0.0f, std::memory_order_relaxed);
            needsRedesign = true;
        }
        return;
    }

    designDetector();
    BandState* self = this;
    // runDetectors takes an array of band pointers, so a one-element array made from this band
    // runs just its own detector.
    runDetectors (&self, 1, detectorSamples, numSamples);
    applyDetectedLevel (numSamples);
}

void BandState::designDetector() noexcept
{
    // The detector follows the target frequency, not the smoothed one, and is redesigned only when
    // that frequency or the rate changes.
    if (frequency == detectorFrequency && sampleRate == detectorRate)
        return;

    const auto terms = CornerTerms::at (clampedCornerFrequency (frequency, sampleRate), sampleRate);
    makeBandPass (detector, terms, terms.sinOmega * 0.5);
    detectorFrequency = frequency;
    detectorRate = sampleRate;
}

void BandState::applyDetectedLevel (int numSamples) noexcept
{
    // The envelope is a mean square, so the square root and 20·log10 give an RMS level in dB. The
    // 1e−12 floor sets the lowest level at −120 dB.
    const double level = 20.0 * std::log10 (std::sqrt (std::max (envelope, 1.0e-12)));
    const double over = level - dynThresholdDb;
    // Only the level above the threshold is reduced. For example, a level of −10 dB, a threshold
    // of −20 dB and a ratio of 4 give d = −0.75 × 10 = −7.5 dB.
    double d = over > 0.0 ? -(1.0 - 1.0 / dynRatio) * over : 0.0;

    // A boosting band is never cut below 0 dB overall. For example, a 6 dB band with d = −7.5 is
    // limited to −6.
    if (gainDb > 0.0f)
        d = std::max (d, -(double) gainDb);

    // The dynamic gain always stays within ±24 dB.
    d = std::clamp (d, -24.0, 24.0);

    if (numSamples != perBlockLength || attackCoeff != perBlockAttackOf || releaseCoeff != perBlockReleaseOf)
    {
        // The per-sample coefficient raised to the block length gives the same time constant at
        // block rate; it is cached until the block length or the coefficients change.
        attackPerBlock = std::pow (attackCoeff, numSamples);
        releasePerBlock = std::pow (releaseCoeff, numSamples);
        perBlockLength = numSamples;
        perBlockAttackOf = attackCoeff;
        perBlockReleaseOf = releaseCoeff;
    }

    // The attack coefficient applies when the gain must fall, meaning more reduction; the release
    // applies when it rises back toward d.
    const double k = dynamicGainDb > d ? attackPerBlock : releasePerBlock;
    dynamicGainDb = (1.0 - k) * d + k * dynamicGainDb;
    dynamicGainDbDisplay.store ((float) dynamicGainDb, std::memory_order_relaxed);
    needsRedesign = true;
}

bool BandState::hasNonFiniteState() const noexcept
{
    // A double is infinite or NaN when all its exponent bits are set; adding one to the
    // exponent field then carries into the sign bit. Integer arithmetic, so it vectorises.
    constexpr uint64_t exponent = 0x7ff0000000000000ull, one = 0x0010000000000000ull;
    uint64_t carries = 0;

    const auto add = [&carries] (double v)
    {
        uint64_t bits;
        std::memcpy (&bits, &v, sizeof (bits));
        // An all-ones exponent plus one reaches the sign bit: 0x7ff0… + 0x0010… = 0x8000…. The
        // largest finite exponent gives only 0x7ff0…, so the sign bit appears only for infinities
        // and NaNs, and ORing keeps any hit.
        carries |= (bits & exponent) + one;
    };

    // Sections beyond numSections are not run, so their state can only have gone bad
    // while they were, and was cleared then.
    const auto addSections = [&add] (const BiquadSection* first, int count)
    {
        for (int i = 0; i < std::clamp (count, 0, maxSections); ++i)
        {
            add (first[i].z1[0]);
            add (first[i].z1[1]);
            add (first[i].z2[0]);
            add (first[i].z2[1]);
        }
    };

    addSections (sections, numSections);

    // Outgoing sections are scanned only while a handover is active.
    if (handover.active)
        addSections (handover.outgoing, handover.numOutgoing);

    // The detector uses only state slot 0.
    add (detector.z1[0]);
    add (detector.z2[0]);
    add (envelope);
    add (dynamicGainDb);
    return (carries & 0x8000000000000000ull) != 0;
}

void BandState::clearNonFiniteState() noexcept
{
    // Every block: one pass over the exponent bits finds whether anything needs clearing.
    if (! hasNonFiniteState())
        return;

    // Both section groups are cleared across all maxSections slots, not just the ones in use.
    for (auto* group : { sections, handover.outgoing })
    {
        for (int i = 0; i < maxSections; ++i)
        {
            group[i].clearNonFiniteState (0);
            group[i].clearNonFiniteState (1);
        }
    }

    // When the detector's slot-0 state had to be cleared, or the envelope is non-finite, the
    // detector and the envelope restart from zero together.
    if (detector.clearNonFiniteState (0) || ! std::isfinite (envelope))
    {
        detector.clearState();
        envelope = 0.0;
    }

    if (! std::isfinite (dynamicGainDb))
    {
        dynamicGainDb = 0.0;
        dynamicGainDbDisplay.store (0.0f, std::memory_order_relaxed);
        // The redesign lets the cascade drop the non-finite dynamic gain it was designed with.
        needsRedesign = true;
    }
}
