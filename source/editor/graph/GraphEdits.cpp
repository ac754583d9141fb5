/*
 * Pure arithmetic for the graph's pointer handlers: a drag computes one ratio from the dragged
 * band's start, then applies it and a dB offset to each moved band's start values.
 */
#include "GraphEdits.h"

#include <juce_core/juce_core.h>

namespace GraphEdits
{
    bool dragMovesSelection (const bool* selectedFlags, int numBands, int dragBand) noexcept
    {
        if (dragBand < 0 || dragBand >= numBands || ! selectedFlags[dragBand])
            return false;

        int count = 0;
        for (int i = 0; i < numBands; ++i)
            count += selectedFlags[i] ? 1 : 0;

        return count >= 2;
    }

    float dragRatio (float startFrequency, float targetFrequency) noexcept
    {
        return startFrequency > 0.0f ? targetFrequency / startFrequency : 1.0f;
    }

    float draggedFrequency (float startFrequency, float ratio) noexcept
    {
        return juce::jlimit (20.0f, 20000.0f, startFrequency * ratio);
    }

    float draggedGain (float startGainDb, float offsetDb) noexcept
    {
        return juce::jlimit (-30.0f, 30.0f, startGainDb + offsetDb);
    }

    float wheelQ (float q, float wheelDeltaY) noexcept
    {
        // A delta of 0.1 scales Q by 1.15. A delta of -1 makes the product negative, which the
        // limit turns into 0.1.
        return juce::jlimit (0.1f, 30.0f, (wheelDeltaY * 1.5f + 1.0f) * q);
    }
}
