#pragma once

#include "eq/EQEngine.h"

#include <array>

// What an engine has measured of the signal: the automatic gain's averages and gain, and
// each band's dynamics envelope and gain. None of it depends on the sample rate, so an
// engine rebuilt for another configuration takes it over and goes on at the same levels.
struct EngineLevels
{
    double inputMeanSquare = 0.0, outputMeanSquare = 0.0, autoGainValue = 1.0;
    std::array<double, EQEngine::numBands> envelopes {}, dynamicGainsDb {};

    static EngineLevels capture (const EQEngine& engine) noexcept
    {
        EngineLevels levels;
        levels.inputMeanSquare = engine.inputMeanSquare;
        levels.outputMeanSquare = engine.outputMeanSquare;
        levels.autoGainValue = engine.autoGainValue;

        for (int b = 0; b < EQEngine::numBands; ++b)
        {
            levels.envelopes[(size_t) b] = engine.bands[b].envelope;
            levels.dynamicGainsDb[(size_t) b] = engine.bands[b].dynamicGainDb;
        }

        return levels;
    }

    void restore (EQEngine& engine) const noexcept
    {
        engine.inputMeanSquare = inputMeanSquare;
        engine.outputMeanSquare = outputMeanSquare;
        engine.autoGainValue = autoGainValue;

        for (int b = 0; b < EQEngine::numBands; ++b)
        {
            auto& band = engine.bands[b];
            band.envelope = envelopes[(size_t) b];
            band.dynamicGainDb = dynamicGainsDb[(size_t) b];
            band.dynamicGainDbDisplay.store ((float) band.dynamicGainDb, std::memory_order_relaxed);
            band.needsRedesign = true;
        }

        engine.updateCoefficients (0);
    }
};
