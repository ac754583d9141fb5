#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The loudness targets of the master check and the verdict on each: the loudness
// within 1 LU of the target and the true peak at or below -1 dBTP.
namespace MasterCheck
{
    struct Target
    {
        const char* name;
        float lufs;
    };

    inline constexpr std::array<Target, 4> targets { { { "Spotify", -14.0f },
                                                       { "Apple Music", -16.0f },
                                                       { "YouTube", -14.0f },
                                                       { "Club / DJ", -8.0f } } };

    inline constexpr float ceilingDbTP = -1.0f;
    inline constexpr float toleranceLu = 1.0f;

    const juce::Colour passColour { 0xff7bd88f };
    const juce::Colour halfColour { 0xffffc24b };   // one of the two conditions met
    const juce::Colour failColour { 0xffff6b35 };

    struct Verdict
    {
        bool passed = false;
        juce::Colour colour;
        juce::String status;
    };

    Verdict judge (float integratedLufs, float truePeakDb, float targetLufs);

    // The true-peak figure turns orange above the ceiling.
    juce::Colour truePeakColour (float truePeakDb) noexcept;

    juce::String headroomText (float truePeakDb);
    juce::String targetText (float targetLufs);
}
