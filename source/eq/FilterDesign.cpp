/*
 * Designs the biquad sections behind each band shape and the helpers that glide band parameters.
 * Each make function fills one BiquadSection from the corner's sine and cosine and divides by a0,
 * so only five coefficients are stored. designBandSections first resets every section to identity,
 * then picks a shape from an integer type and returns how many sections it used. For the cut
 * types, a cascade of Butterworth sections grows with the slope. interpolateLog and
 * interpolateLinear move a value one step towards its target, and clampedCornerFrequency keeps a
 * corner between 10 Hz and 0.49 of the sample rate.
 */
#include "FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double pi = 3.141592653589793;

    // Dividing through by a0 makes the leading denominator coefficient 1, so it is not stored.
    void setNormalised (BiquadSection& s, double b0, double b1, double b2,
                        double a0, double a1, double a2) noexcept
    {
        s.b0 = b0 / a0;
        s.b1 = b1 / a0;
        s.b2 = b2 / a0;
        s.a1 = a1 / a0;
        s.a2 = a2 / a0;
    }

    // 10^(gainDb / 40), the amplitude term of the peak and shelf designs. exp is a good
    // deal cheaper than pow, and a dynamic band designs its section on every block.
    double amplitudeTerm (double gainDb) noexcept
    {
        // This is ln(10)/40, so the exp equals 10^(gainDb/40); at 6 dB the result is about 1.41.
        constexpr double ln10Over40 = 0.057564627324851146;
        return std::exp (gainDb * ln10Over40);
    }
}

void makePeak (BiquadSection& section, const CornerTerms& corner, double A, double alpha) noexcept
{
    const double c = corner.cosOmega;
    // Both parts share -2c and differ only in alpha·A against alpha/A, so at A = 1 (0 dB) the
    // section is flat.
    setNormalised (section,
                   1.0 + alpha * A, -2.0 * c, 1.0 - alpha * A,
                   1.0 + alpha / A, -2.0 * c, 1.0 - alpha / A);
}

void makeLowShelf (BiquadSection& section, const CornerTerms& corner, double A, double shelfTerm) noexcept
{
    const double c = corner.cosOmega;
    // designBandSections passes alpha as shelfTerm, so the band's Q sets how steep the shelf
    // transition is.
    const double k = 2.0 * std::sqrt (A) * shelfTerm;
    setNormalised (section,
                   A * ((A + 1.0) - (A - 1.0) * c + k),
                   2.0 * A * ((A - 1.0) - (A + 1.0) * c),
                   A * ((A + 1.0) - (A - 1.0) * c - k),
                   (A + 1.0) + (A - 1.0) * c + k,
                   -2.0 * ((A - 1.0) + (A + 1.0) * c),
                   (A + 1.0) + (A - 1.0) * c - k);
}

void makeHighShelf (BiquadSection& section, const CornerTerms& corner, double A, double shelfTerm) noexcept
{
    const double c = corner.cosOmega;
    const double k = 2.0 * std::sqrt (A) * shelfTerm;
    setNormalised (section,
                   A * ((A + 1.0) + (A - 1.0) * c + k),
                   -2.0 * A * ((A - 1.0) + (A + 1.0) * c),
                   A * ((A + 1.0) + (A - 1.0) * c - k),
                   (A + 1.0) - (A - 1.0) * c + k,
                   2.0 * ((A - 1.0) - (A + 1.0) * c),
                   (A + 1.0) - (A - 1.0) * c - k);
}

void makeNotch (BiquadSection& section, const CornerTerms& corner, double alpha) noexcept
{
    const double c = corner.cosOmega;
    // The numerator 1, -2c, 1 puts zeros on the unit circle at omega, which removes the corner
    // frequency; alpha sets the notch width.
    setNormalised (section, 1.0, -2.0 * c, 1.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

void makeBandPass (BiquadSection& section, const CornerTerms& corner, double alpha) noexcept
{
    const double c = corner.cosOmega;
    // The numerator alpha, 0, -alpha has zeros at DC and at Nyquist, and the gain at the corner is
    // 1.
    setNormalised (section, alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

void makeHighPass (BiquadSection& section, const CornerTerms& corner, double Q) noexcept
{
    const double c = corner.cosOmega;
    // Q here comes from the Butterworth cascade, not from the band, so alpha is worked out
    // locally.
    const double alpha = corner.sinOmega / (2.0 * Q);
    setNormalised (section, (1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0,
                   1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

void makeLowPass (BiquadSection& section, const CornerTerms& corner, double Q) noexcept
{
    const double c = corner.cosOmega;
    const double alpha = corner.sinOmega / (2.0 * Q);
    setNormalised (section, (1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0,
                   1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

void makeFirstOrderHighPass (BiquadSection& section, double omega) noexcept
{
    // Bilinear first-order design; b2 and a2 are zeroed so the biquad behaves as a single pole and
    // zero, with a1 = (t-1)/(t+1) placing the pole.
    const double t = std::tan (omega / 2.0);
    section.b0 = 1.0 / (1.0 + t);
    section.b1 = -1.0 / (1.0 + t);
    section.b2 = 0.0;
    section.a1 = (t - 1.0) / (t + 1.0);
    section.a2 = 0.0;
}

void makeFirstOrderLowPass (BiquadSection& section, double omega) noexcept
{
    const double t = std::tan (omega / 2.0);
    section.b0 = t / (1.0 + t);
    section.b1 = t / (1.0 + t);
    section.b2 = 0.0;
    section.a1 = (t - 1.0) / (t + 1.0);
    section.a2 = 0.0;
}

double butterworthSectionQ (int k, int N) noexcept
{
    // For N = 4, k = 0 gives 1/(2cos(π/8)) ≈ 0.541 and k = 1 gives 1/(2cos(3π/8)) ≈ 1.307.
    return 1.0 / (2.0 * std::cos ((2 * k + 1) * pi / (2 * N)));
}

double interpolateLog (double a, double current, double target) noexcept
{
    if (current == target)   // a value that does not glide costs no logarithm
        return target;

    // A NaN current value floors like a tiny one, so a glide never sticks at NaN.
    const double lc = std::log (current > 0.001 ? current : 0.001);
    const double lt = std::log (target > 0.001 ? target : 0.001);

    // Within a ratio of about 1.0001 the step would be inaudible, so the glide snaps to the target
    // and ends.
    if (std::abs (lt - lc) < 1.0e-4)
        return target;

    // Stepping on logarithms moves by a fixed fraction of the ratio: from 100 to 1000 with a = 0.5
    // gives about 316.2.
    return std::exp (lc + (lt - lc) * a);
}

double interpolateLinear (double a, double current, double target) noexcept
{
    // A NaN or infinite current value would never leave; jump to the target instead.
    if (! std::isfinite (current) || std::abs (target - current) < 0.001)
        return target;

    // Going from 0 towards 6 with a = 0.25 lands at 1.5; within 0.001 the value snaps to the
    // target.
    return current + (target - current) * a;
}

double clampedCornerFrequency (float frequencyHz, double sampleRate) noexcept
{
    // Below 10 Hz the corner becomes 10 Hz; at 44100 Hz the cap is 21609 Hz, which keeps omega
    // below π.
    return frequencyHz < 10.0f ? 10.0 : std::min (0.49 * sampleRate, (double) frequencyHz);
}

CornerTerms CornerTerms::at (double fc, double sampleRate) noexcept
{
    CornerTerms t;
    // Omega is in radians per sample; 1000 Hz at 48000 Hz gives about 0.1309.
    t.omega = fc * (2.0 * pi) / sampleRate;
    t.sinOmega = std::sin (t.omega);
    t.cosOmega = std::cos (t.omega);
    return t;
}

int designBandSections (BiquadSection* sections, int maxSections, int type, double fc, double gainDb, double q,
                        int slopeDbPerOct, double sampleRate) noexcept
{
    return designBandSections (sections, maxSections, type, CornerTerms::at (fc, sampleRate), gainDb, q, slopeDbPerOct);
}

int designBandSections (BiquadSection* sections, int maxSections, int type, const CornerTerms& corner, double gainDb,
                        double q, int slopeDbPerOct) noexcept
{
    // Every section is reset, so sections past the returned count pass the signal unchanged and a
    // shorter redesign leaves no stale coefficients behind.
    for (int i = 0; i < maxSections; ++i)
        sections[i].setIdentity();

    int used = 1;
    const double omega = corner.omega;
    const double s = corner.sinOmega;
    const double g = gainDb;
    // Q is floored at 0.01 to keep alpha finite; the same alpha sets the bandwidth for peak, notch
    // and band pass and the shelf term for the shelves.
    const double alpha = s / (2.0 * std::max (q, 0.01));

    switch (type)
    {
        case 0: makePeak (sections[0], corner, amplitudeTerm (g), alpha); break;
        case 1: makeLowShelf (sections[0], corner, amplitudeTerm (g), alpha); break;
        case 2: makeHighShelf (sections[0], corner, amplitudeTerm (g), alpha); break;
        case 5: makeNotch (sections[0], corner, alpha); break;
        case 6: makeBandPass (sections[0], corner, alpha); break;

        case 7:
            // This is a tilt: a low shelf cut by g/2 and a high shelf boost by g/2 at the same
            // corner. With g = 6 the result is -3 dB at DC and +3 dB at Nyquist.
            makeLowShelf (sections[0], corner, amplitudeTerm (-g / 2.0), s / 1.414);
            makeHighShelf (sections[1], corner, amplitudeTerm (g / 2.0), s / 1.414);
            used = 2;
            break;

        case 3:
        case 4:
        {
            const bool lowCut = type == 3;
            // Slope 24 gives order 4 (two second-order sections), slope 18 gives order 3 (one
            // first-order and one second-order), and any slope under 6 still gives order 1.
            const int order = std::clamp (slopeDbPerOct / 6, 1, 20);
            const bool odd = (order % 2) != 0;
            used = 0;

            if (odd)
            {
                if (lowCut)
                    makeFirstOrderHighPass (sections[used++], omega);
                else
                    makeFirstOrderLowPass (sections[used++], omega);
            }

            // The loop also stops at maxSections, so a small section budget cuts the cascade short
            // instead of writing past it.
            for (int k = 0; k < order / 2 && used < maxSections; ++k)
            {
                // For odd orders the pole angles shift by one step; order 3 gives its single
                // section Q = 1/(2cos(π/3)) = 1.
                const double sectionQ = odd ? 1.0 / (2.0 * std::cos ((2 * k + 2) * pi / (2 * order)))
                                            : butterworthSectionQ (k, order);
                if (lowCut)
                    makeHighPass (sections[used++], corner, sectionQ);
                else
                    makeLowPass (sections[used++], corner, sectionQ);
            }

            // The caller always gets a count of at least one.
            used = std::max (used, 1);
            break;
        }

        // Unknown types leave section 0 as identity and report one section, which is a flat
        // pass-through.
        default:
            break;
    }


    return used;
}
