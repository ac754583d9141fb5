/*
 * Works out the whole equaliser's frequency response from a snapshot of the band designs.
 * EQEngineDesign multiplies together the complex or magnitude responses of the enabled bands. When
 * any solo flag is set, only soloed bands count, and a bypassed design is flat. EQEngine's
 * response calls make a fresh snapshot on each call through readDesign, which copies every band
 * design and the shared switches inside one consistent read of the publish bracket.
 */
#include "EQEngine.h"

std::complex<double> EQEngineDesign::getComplexResponseAt (double frequencyHz) const noexcept
{
    // Bypass overrides the solo flags and every band, so the result is exactly 1 + 0i.
    if (bypassed)
        return { 1.0, 0.0 };

    const bool soloing = hasSoloedBands();
    std::complex<double> h (1.0, 0.0);

    // If band 3 is the only one soloed, only band 3 enters the product; if none is soloed, every
    // enabled band does; disabled bands never count.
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
    EQEngineDesign design;
    readDesign (design);
    return design.getComplexResponseAt (frequencyHz);
}

double EQEngine::getMagnitudeAt (double frequencyHz) const noexcept
{
    EQEngineDesign design;
    readDesign (design);
    return design.getMagnitudeAt (frequencyHz);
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
    // A band counts as dynamic only while it is also enabled.
    for (const auto& band : bands)
        if (band.enabled && band.dynamicEnabled)
            return true;

    return false;
}

void EQEngine::readDesign (EQEngineDesign& out) const noexcept
{
    EQEngineSwitches switches;

    // The band designs and the switches are copied inside the same consistent read, so solo,
    // bypass and rate belong to the same publish as the designs.
    publishBracket.readConsistently ([&]
    {
        for (int b = 0; b < numBands; ++b)
            bands[b].readDesign (out.bands[b]);

        sharedSwitches.read (switches);
    });

    // The solo flags come from the published switches, not from EQEngine's own soloFlags, which
    // belong to the audio thread.
    for (int b = 0; b < numBands; ++b)
        out.soloFlags[b] = switches.soloFlags[b];

    out.bypassed = switches.bypassed;
    out.sampleRate = switches.sampleRate;
}

EQEngineSwitches EQEngine::readSwitches() const noexcept
{
    EQEngineSwitches switches;
    sharedSwitches.read (switches);
    return switches;
}
