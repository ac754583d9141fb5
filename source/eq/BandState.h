#pragma once

#include "BiquadSection.h"
#include "CascadeHandover.h"
#include "FilterDesign.h"
#include "SeqLockedCopy.h"

#include <atomic>
#include <complex>
#include <cstdint>
#include <limits>

struct DetectorLane;

// The coefficients a band was last designed with and the settings it had then,
// copied out consistently for a reader on another thread (see BandState::readDesign).
struct BandDesign
{
    static constexpr int maxSections = 10;

    struct Coefficients
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    double sampleRate = 44100.0;
    bool enabled = true;
    int numSections = 1;

    // The targets as the parameters set them (not the glided values the sections
    // are designed for), and the band's current dynamic gain.
    int type = 0;
    float frequency = 1000.0f;
    float gainDb = 0.0f;
    float q = 0.707f;
    int slopeDbPerOct = 12;
    int channelRouting = 0;
    bool dynamicEnabled = false;
    float dynThresholdDb = -24.0f;
    float dynRatio = 2.0f;
    float dynamicGainDb = 0.0f;

    // Last, so that a publish copies only the sections in use (those past numSections
    // are left over from earlier designs and read by nobody).
    Coefficients sections[maxSections];

    // Bytes from the start up to the end of the sections in use.
    size_t usedBytes() const noexcept;

    // Same arithmetic as BandState::getComplexResponseAt on the live band.
    std::complex<double> getComplexResponseAt (double frequencyHz) const noexcept;
    double getMagnitudeAt (double frequencyHz) const noexcept;

    // getMagnitudeAt in two steps, for callers that evaluate many designs at the same
    // frequencies: z^-1 at a frequency and rate, then the magnitude there.
    static std::complex<double> unitDelayAt (double frequencyHz, double rate) noexcept;
    double getMagnitudeAtDelay (std::complex<double> unitDelay) const noexcept;
};

// One equaliser band: parameter targets, the glided values the sections are
// designed for, the section cascade and the dynamics state.
//
// Threading: the audio thread owns everything. Other threads may call the const
// response functions and readDesign at any time; they see only the published copy
// (coefficients and settings, see publishDesign), taken under a per-band sequence
// counter and retried when the audio thread published meanwhile, so the audio
// thread never waits for them.
struct BandState
{
    static constexpr int maxSections = BandDesign::maxSections;

    BandState() = default;
    BandState (const BandState&) = delete;
    BandState& operator= (const BandState&) = delete;

    double sampleRate = 44100.0;
    int numChannels = 2;

    int type = 0;
    float frequency = 1000.0f;
    float gainDb = 0.0f;
    float q = 0.707f;
    int slopeDbPerOct = 12;

    float smoothedFrequency = 1000.0f;
    float smoothedGainDb = 0.0f;
    float smoothedQ = 0.707f;

    bool enabled = true;
    int channelRouting = 0;
    bool needsRedesign = true;

    BiquadSection sections[maxSections];
    int numSections = 1;
    uint32_t designCount = 0;   // +1 per design: tells a copy of the coefficients it is stale

    // While the sections change layout or jump, the old ones still sound (see
    // CascadeHandover); the engine runs both and advances or ends the handover block by block.
    CascadeHandover handover;
    static_assert (CascadeHandover::maxSections == maxSections);
    void advanceHandover (int numSamples) noexcept
    {
        if (handover.active)
        {
            handover.advance (numSamples);
            askForWaitingLayout();
        }
    }

    // The band is not filtering: the new layout sounds at once.
    void endHandover() noexcept
    {
        if (handover.active)
        {
            handover.end();
            askForWaitingLayout();
        }
    }

    bool dynamicEnabled = false;
    float dynThresholdDb = -24.0f;
    float dynRatio = 2.0f;
    float dynAttackMs = 15.0f;
    float dynReleaseMs = 150.0f;
    BiquadSection detector;
    double attackCoeff = 0.0;
    double releaseCoeff = 0.0;
    double envelope = 0.0;
    double dynamicGainDb = 0.0;
    std::atomic<float> dynamicGainDbDisplay { 0.0f };

    //==============================================================================
    void prepare (double newSampleRate, int newNumChannels) noexcept;
    void updateTimeConstants() noexcept;
    void clearState() noexcept;
    // The three run for every band on every block, mostly with nothing to do: the checks
    // are inline.
    void smoothTowardsTargets (int numSamples) noexcept
    {
        if (numSamples > 0 && isGliding())
            glideTowardsTargets (numSamples);
    }

    // Written as equalities so that a NaN on either side keeps the glide going.
    bool isGliding() const noexcept
    {
        return ! (smoothedFrequency == frequency && smoothedGainDb == gainDb && smoothedQ == q);
    }

    // The engine's step towards the targets: a glide of numSamples, unless the frequency
    // lies further from its target than a glide can follow without a transient (see
    // maxGlideOctaves). Such a jump is handed over as a change of layout is, at once or,
    // while a fade runs, when it has finished. A drag, which moves in small steps, glides.
    void followTargets (int numSamples) noexcept
    {
        if (numSamples > 0 && isGliding())
        {
            if (jumpsTooFar())
                takeJump();
            else
                glideTowardsTargets (numSamples);
        }
    }

    void redesignIfNeeded() noexcept
    {
        if (needsRedesign)
        {
            design();
            needsRedesign = false;
        }
    }

    void design() noexcept;
    void processChannel (float* samples, int numSamples, int channel) noexcept;
    void updateDynamics (const float* detectorSamples, int numSamples) noexcept;

    // The three parts of updateDynamics, for running many bands' detectors at once:
    // design the detector, filter and follow the envelope, then turn the envelope
    // into the band's dynamic gain.
    void designDetector() noexcept;
    // With a wide kernel (WideKernels::detectors) the lanes run on it, else on the portable loop.
    using DetectorLanesKernel = void (*) (DetectorLane* lanes, int count, const float* input, int numSamples) noexcept;
    static constexpr int maxDetectorLanes = 24;
    static void runDetectors (BandState* const* bands, int numBands, const float* detectorSamples, int numSamples,
                              DetectorLanesKernel wide = nullptr) noexcept;
    void applyDetectedLevel (int numSamples) noexcept;

    std::complex<double> getComplexResponseAt (double frequencyHz) const noexcept;
    double getMagnitudeAt (double frequencyHz) const noexcept;

    // Copies the current design for use on another thread; never blocks the audio thread.
    void readDesign (BandDesign& out) const noexcept;
    BandDesign readDesign() const noexcept;

    // Audio thread: publishes the coefficients and settings for readDesign. design()
    // publishes; publishIfSettingsChanged covers settings that need no redesign.
    void publishDesign() noexcept;
    void publishIfSettingsChanged() noexcept
    {
        if (settingsDifferFromPublished())
            publishDesign();
    }

    // Clears any filter state slot (and the detector and envelope) that is no
    // longer finite, so a block of NaN or infinite samples cannot stick.
    void clearNonFiniteState() noexcept;

    // Any state value (sections, detector, envelope, dynamic gain) infinite or NaN.
    bool hasNonFiniteState() const noexcept;

private:
    void glideTowardsTargets (int numSamples) noexcept;
    // How far the glide can take the frequency without a transient above the louder
    // steady state (measured with pink noise at every shape, gain and Q): a quarter of an
    // octave, an eighth for the cuts steeper than 48 dB/oct, whose many resonant sections
    // in series swing most as their coefficients move.
    double maxGlideOctaves() const noexcept;
    bool jumpsTooFar() const noexcept;
    void takeJump() noexcept;
    bool jumpPending = false;   // the next design hands over to the targets

    // The layout of the sections: the shape and, for the cuts, their order (0 for the
    // other shapes, which ignore the slope). Another layout can't reuse the filter memory.
    struct SectionLayout
    {
        int type = -1, order = 0;   // type -1: nothing designed since the last prepare
        bool operator== (const SectionLayout& o) const noexcept   { return type == o.type && order == o.order; }
    };
    static SectionLayout layoutOf (int shape, int slope) noexcept;
    // Picks the shape and slope to design and starts a handover when the layout changes
    // or the frequency jumps; true when one started (or its new cascade was replaced) and
    // the time of its fade is still to be set.
    bool chooseDesignedShape (int& shape, int& slope) noexcept;
    // A layout that waited for a handover to finish is designed with the next block (a
    // jump that waited is taken by the next step towards the targets).
    void askForWaitingLayout() noexcept
    {
        if (! handover.active && ! (layoutOf (type, slopeDbPerOct) == designedLayout))
            needsRedesign = true;
    }

    SectionLayout designedLayout;
    int designedType = 0, designedSlope = 12;

    bool settingsDifferFromPublished() const noexcept
    {
        // Written as equalities so that a NaN counts as a change.
        return ! (published.enabled == enabled
                  && published.type == type
                  && published.frequency == frequency
                  && published.gainDb == gainDb
                  && published.q == q
                  && published.slopeDbPerOct == slopeDbPerOct
                  && published.channelRouting == channelRouting
                  && published.dynamicEnabled == dynamicEnabled
                  && published.dynThresholdDb == dynThresholdDb
                  && published.dynRatio == dynRatio
                  && published.dynamicGainDb == (float) dynamicGainDb
                  && published.sampleRate == sampleRate);
    }

    // What the last designs were computed from, so that a redesign at an unchanged
    // frequency (the dynamics move only the gain) reuses its frequency terms, the
    // detector is designed again only for a new frequency, the envelope's per-block
    // factors are raised to the block length only for a new length or time constant, and
    // the glide's factor is computed only for a new step length or rate.
    // NaN: nothing designed yet.
    double cornerFrequency = std::numeric_limits<double>::quiet_NaN(), cornerRate = 0.0;
    CornerTerms corner;
    float detectorFrequency = std::numeric_limits<float>::quiet_NaN();
    double detectorRate = 0.0;
    int glideStepOf = -1;
    double glideRateOf = 0.0, glideFactor = 0.0;
    int perBlockLength = -1;
    double perBlockAttackOf = 0.0, perBlockReleaseOf = 0.0, attackPerBlock = 1.0, releasePerBlock = 1.0;

    BandDesign published;              // audio thread's own copy of what it last published
    SeqLockedCopy<BandDesign> shared;
};
