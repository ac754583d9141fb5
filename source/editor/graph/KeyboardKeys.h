#pragma once

#include <juce_core/juce_core.h>

// The keyboard strip's keys: MIDI notes 21 to 135, each one semitone wide on the
// frequency axis, from its own pitch up to the next note's.
namespace KeyboardKeys
{
    constexpr int firstNote = 21;
    constexpr int lastNote = 135;

    double noteFrequency (int note) noexcept;

    struct Span
    {
        double lowHz, highHz;
    };

    Span keySpan (int note) noexcept;

    // Whether any of the key lies inside 20 Hz..20 kHz.
    bool isOnAxis (int note) noexcept;

    // "C1" for note 24 .. "C10" for note 132; empty for notes other than C.
    juce::String octaveLabel (int note);
}

// Pitch classes 1, 3, 6, 8 and 10.
bool isBlackKey (int pitchClass) noexcept;
