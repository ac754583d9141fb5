#include "EQEngine.h"

std::complex<double> EQEngineDesign::getComplexResponseAt (double frequencyHz) const noexcept
{
    if (bypassed)
        return { 1.0, 0.0 };

    const bool soloing = hasSoloedBands();
    std::complex<double> h (1.0, 0.0);

    for (int b = 0; b < numBands; ++b)
        if (bands[b].enabled && (! soloing || soloFlags[b]))
            h *= bands[b].getComplexResponseAt (frequencyHz);

    return h;
}

double EQEngineDesign::getMagnitudeAt (double frequencyHz) const noexcept
{
    if (bypassed)
        return 1.0;

    const bool soloing = hasSoloedBands();
    double m = 1.0;

    for (int b = 0; b < numBands; ++b)
        if (bands[b].enabled && (! soloing || soloFlags[b]))
            m *= bands[b].getMagnitudeAt (frequencyHz);

    return m;
}

bool EQEngineDesign::hasSoloedBands() const noexcept
{
    for (bool s : soloFlags)
        if (s)
            return true;

    return false;
}

//==============================================================================
std::complex<double> EQEngine::getComplexResponseAt (double frequencyHz) const noexcept
{
    if (bypassed)
        return { 1.0, 0.0 };

    const bool soloing = hasSoloedBands();
    std::complex<double> h (1.0, 0.0);

    for (int b = 0; b < numBands; ++b)
        if (isBandActive (b, soloing))
            h *= bands[b].getComplexResponseAt (frequencyHz);

    return h;
}

double EQEngine::getMagnitudeAt (double frequencyHz) const noexcept
{
    if (bypassed)
        return 1.0;

    const bool soloing = hasSoloedBands();
    double m = 1.0;

    for (int b = 0; b < numBands; ++b)
        if (isBandActive (b, soloing))
            m *= bands[b].getMagnitudeAt (frequencyHz);

    return m;
}

bool EQEngine::hasSoloedBands() const noexcept
{
    for (bool s : soloFlags)
        if (s)
            return true;

    return false;
}

bool EQEngine::hasDynamicBands() const noexcept
{
    for (const auto& band : bands)
        if (band.enabled && band.dynamicEnabled)
            return true;

    return false;
}

bool EQEngine::isBandActive (int band, bool soloing) const noexcept
{
    return bands[band].enabled && (! soloing || soloFlags[band]);
}

void EQEngine::readDesign (EQEngineDesign& out) const noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        bands[b].readDesign (out.bands[b]);
        out.soloFlags[b] = soloFlags[b];
    }

    out.bypassed = bypassed;
}
