#pragma once

#include "BiquadSection.h"

// The terms of a design that depend only on its corner frequency and sample rate,
// kept by a band so that a redesign at the same frequency (a gain that moves, as
// dynamics move it every block) skips the trigonometry.
struct CornerTerms
{
    double omega = 0.0, sinOmega = 0.0, cosOmega = 1.0;

    static CornerTerms at (double fc, double sampleRate) noexcept;
};

// Coefficient design of one second-order section per call. Each function
// overwrites the five coefficients of `section` (normalised by a0) and leaves
// its filter state alone.

void makePeak (BiquadSection& section, const CornerTerms& corner, double A, double alpha) noexcept;
void makeLowShelf (BiquadSection& section, const CornerTerms& corner, double A, double shelfTerm) noexcept;
void makeHighShelf (BiquadSection& section, const CornerTerms& corner, double A, double shelfTerm) noexcept;
void makeNotch (BiquadSection& section, const CornerTerms& corner, double alpha) noexcept;
void makeBandPass (BiquadSection& section, const CornerTerms& corner, double alpha) noexcept;

// Second-order Butterworth sections; alpha = sin omega / (2 Q).
void makeHighPass (BiquadSection& section, const CornerTerms& corner, double Q) noexcept;
void makeLowPass (BiquadSection& section, const CornerTerms& corner, double Q) noexcept;

// First-order sections (b2 = a2 = 0) for odd Butterworth orders.
void makeFirstOrderHighPass (BiquadSection& section, double omega) noexcept;
void makeFirstOrderLowPass (BiquadSection& section, double omega) noexcept;

// Q of section k of an even Butterworth order N: 1 / (2 cos ((2k + 1) pi / (2N))).
double butterworthSectionQ (int k, int N) noexcept;

// A band's frequency as its filters use it: 10 Hz at the least, 0.49 of the sample
// rate at the most.
double clampedCornerFrequency (float frequencyHz, double sampleRate) noexcept;

// The sections of one band shape (type 0 to 7, as the "type" parameter counts them) at
// corner frequency fc, which the caller keeps within the audio band. Unused sections
// are left as identities. Returns how many sections the shape uses (1 to maxSections).
int designBandSections (BiquadSection* sections, int maxSections, int type, double fc, double gainDb, double q,
                        int slopeDbPerOct, double sampleRate) noexcept;
// The same with the corner's terms already at hand (CornerTerms::at (fc, sampleRate)).
int designBandSections (BiquadSection* sections, int maxSections, int type, const CornerTerms& corner, double gainDb,
                        double q, int slopeDbPerOct) noexcept;

// One glide step covering the fraction a of the remaining distance, in the log
// domain or linearly; both snap to the target once close enough.
double interpolateLog (double a, double current, double target) noexcept;
double interpolateLinear (double a, double current, double target) noexcept;
