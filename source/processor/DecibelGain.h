#pragma once

#include <juce_core/juce_core.h>

// A gain in dB as a factor, recomputed only when the dB value changes (the power costs
// more than the rest of a small block's bookkeeping). At -100 dB and below: silence.
class DecibelGain
{
public:
    float operator() (float db) noexcept
    {
        if (db != lastDb)
        {
            lastDb = db;
            gain = db > -100.0f ? juce::Decibels::decibelsToGain (db, -1000.0f) : 0.0f;
        }

        return gain;
    }

private:
    float lastDb = 0.0f;
    float gain = 1.0f;
};
