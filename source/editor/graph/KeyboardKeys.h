#pragma once

#include <juce_core/juce_core.h>

// The keyboard strip's keys: MIDI notes 21 to 135 on the frequency axis. A black key
// is one semitone wide, from its own pitch up to the next note's; a white key reaches
// on under half of each black neighbour, as on a piano, so the white keys meet with
// no gap: C, E, F and B are 1.5 semitones wide, D, G and A two.
namespace KeyboardKeys
{
    constexpr int firstNote = 21;
    constexpr int lastNote = 135;

    // Frequency of a MIDI note; fractional notes lie between semitones.
    double noteFrequency (double note) noexcept;

    struct Span
    {
        double lowHz, highHz;
    };

    // The semitone from the note's pitch up to the next note's.
    Span keySpan (int note) noexcept;

    // The key as drawn: keySpan for a black key; for a white key also half of each
    // black neighbour (none below the first note).
    Span drawnSpan (int note) noexcept;

    // Whether any of the key lies inside 20 Hz..20 kHz.
    bool isOnAxis (int note) noexcept;

    // "C1" for note 24 .. "C10" for note 132; empty for notes other than C.
    juce::String octaveLabel (int note);
}

// Pitch classes 1, 3, 6, 8 and 10.
bool isBlackKey (int pitchClass) noexcept;
