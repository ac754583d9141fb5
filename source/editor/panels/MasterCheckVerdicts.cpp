/*
 * Turns integrated loudness and true peak into a pass or fail verdict against a target, and
 * formats the headroom and target figures for display. judge passes only when both the loudness
 * and the peak condition hold.
 */
#include "MasterCheckVerdicts.h"
#include "MeterText.h"

#include <cmath>

namespace MasterCheck
{
    Verdict judge (float integratedLufs, float truePeakDb, float targetLufs)
    {
        const bool loudnessMet = std::abs (integratedLufs - targetLufs) <= toleranceLu;
        const bool peakMet = truePeakDb <= ceilingDbTP;

        if (loudnessMet && peakMet)
            return { true, passColour, "PASS" };

        // One condition met gives the half colour. For example, -14.5 LUFS against -14 (0.5 LU
        // off) with a true peak of 0 dBTP (above -1) fails in halfColour.
        return { false, (loudnessMet || peakMet) ? halfColour : failColour, "FAIL" };
    }

    juce::Colour truePeakColour (float truePeakDb) noexcept
    {
        return truePeakDb > ceilingDbTP ? failColour : passColour;
    }

    juce::String headroomText (float truePeakDb)
    {
        return "Headroom to -1 dBTP ceiling: " + MeterText::oneDecimal (ceilingDbTP - truePeakDb) + " dB";
    }

    juce::String targetText (float targetLufs)
    {
        return juce::String (juce::roundToInt (targetLufs)) + " LUFS";
    }
}
