#include "DisplayBandDesign.h"

#include "eq/FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
    BandDesign::Coefficients toCoefficients (const BiquadSection& s) noexcept
    {
        return { s.b0, s.b1, s.b2, s.a1, s.a2 };
    }
}

void designDisplayBand (BandDesign& band) noexcept
{
    const double sampleRate = band.sampleRate > 0.0 ? band.sampleRate : 44100.0;
    BiquadSection sections[BandDesign::maxSections];

    const int used = designBandSections (sections, BandDesign::maxSections, band.type,
                                         clampedCornerFrequency (band.frequency, sampleRate),
                                         band.gainDb + (band.dynamicEnabled ? band.dynamicGainDb : 0.0),
                                         band.q, band.slopeDbPerOct, sampleRate);

    band.numSections = used;
    for (int i = 0; i < used; ++i)
        band.sections[i] = toCoefficients (sections[i]);
}
