/*
 * Turns one band's settings into biquad coefficients for drawing its response. It picks the
 * sections by filter type from the FilterDesign builders, then copies their coefficients and count
 * into the band.
 */
#include "DisplayBandDesign.h"

#include "eq/FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double pi = 3.141592653589793;

    BandDesign::Coefficients toCoefficients (const BiquadSection& s) noexcept
    {
        return { s.b0, s.b1, s.b2, s.a1, s.a2 };
    }
}

void designDisplayBand (BandDesign& band) noexcept
{
    // A band with no sample rate yet is drawn as if at 44.1 kHz.
    const double sampleRate = band.sampleRate > 0.0 ? band.sampleRate : 44100.0;
    BiquadSection sections[BandDesign::maxSections];
    int used = 1;

    // Keeps the corner between 10 Hz and just under Nyquist: at 44100 Hz the top is 21609 Hz.
    const double fc = band.frequency < 10.0f ? 10.0 : std::min (0.49 * sampleRate, (double) band.frequency);
    const double omega = fc * 2.0 * pi / sampleRate;
    const double s = std::sin (omega);
    // The display includes the dynamic gain only while dynamics are on.
    const double g = band.gainDb + (band.dynamicEnabled ? band.dynamicGainDb : 0.0);
    // The Q floor of 0.01 keeps alpha finite for a zero or negative Q.
    const double alpha = s / (2.0 * std::max ((double) band.q, 0.01));

    switch (band.type)
    {
        // pow (10, g / 40) is the square root of the linear gain: 6 dB gives about 1.413.
        case 0: makePeak (sections[0], omega, std::pow (10.0, g / 40.0), alpha); break;
        case 1: makeLowShelf (sections[0], omega, std::pow (10.0, g / 40.0), alpha); break;
        case 2: makeHighShelf (sections[0], omega, std::pow (10.0, g / 40.0), alpha); break;
        case 5: makeNotch (sections[0], omega, alpha); break;
        case 6: makeBandPass (sections[0], omega, alpha); break;

        case 7:
            // Two shelves at the same corner with opposite halves of the gain, each with alpha for
            // a Q of about 0.707: +6 dB gives -3 dB below and +3 dB above.
            makeLowShelf (sections[0], omega, std::pow (10.0, (-g / 2.0) / 40.0), s / 1.414);
            makeHighShelf (sections[1], omega, std::pow (10.0, (g / 2.0) / 40.0), s / 1.414);
            used = 2;
            break;

        case 3:
        case 4:
        {
            const bool lowCut = band.type == 3;
            // Each order adds 6 dB per octave: 24 gives order 4 and two second-order sections,
            // while a slope under 12 gives order 1 and one first-order section.
            const int order = std::clamp (band.slopeDbPerOct / 6, 1, 20);
            const bool odd = (order % 2) != 0;
            used = 0;

            if (odd)
            {
                if (lowCut)
                    makeFirstOrderHighPass (sections[used++], omega);
                else
                    makeFirstOrderLowPass (sections[used++], omega);
            }

            // The cap on used keeps the sections within maxSections, since order 20 would ask for
            // 1 + 10.
            for (int k = 0; k < order / 2 && used < BandDesign::maxSections; ++k)
            {
                // For odd orders the first-order section takes the real pole, and the rest take Q
                // = 1 / (2 cos ((2k + 2) pi / (2 order))): order 3 gives 1 / (2 x 0.5) = 1.0.
                const double sectionQ = odd ? 1.0 / (2.0 * std::cos ((2 * k + 2) * pi / (2 * order)))
                                            : butterworthSectionQ (k, order);
                if (lowCut)
                    makeHighPass (sections[used++], omega, sectionQ);
                else
                    makeLowPass (sections[used++], omega, sectionQ);
            }

            used = std::max (used, 1);
            break;
        }

        default:
            break;
    }

    band.numSections = used;
    for (int i = 0; i < used; ++i)
        band.sections[i] = toCoefficients (sections[i]);
}
