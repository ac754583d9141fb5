/*
 * Maps the keyboard strip's MIDI notes to frequency spans on an equal-tempered scale. A white
 * key's drawn width depends on whether its neighbours are black. It also decides whether a key
 * shows on the 20 Hz..20 kHz axis and labels each C by octave.
 */
#include "KeyboardKeys.h"

#include <cmath>

namespace KeyboardKeys
{
    double noteFrequency (double note) noexcept
    {
        // Note 69 is 440 Hz and each semitone multiplies by 2^(1/12), so note 81 gives 880 Hz and
        // note 69.5 lies a quarter-tone above 440 Hz.
        return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
    }

    Span keySpan (int note) noexcept
    {
        return { noteFrequency (note), noteFrequency (note + 1) };
    }

    Span drawnSpan (int note) noexcept
    {
        // The double modulo keeps negative notes inside 0..11, so note -1 maps to pitch class 11
        // rather than -1.
        const auto isBlackNote = [] (int n) { return isBlackKey ((n % 12 + 12) % 12); };

        if (isBlackNote (note))
            return keySpan (note);

        // There is no key below firstNote (21), so a white key there never reaches down into a
        // neighbour.
        const auto blackBelow = note - 1 >= firstNote && isBlackNote (note - 1);
        const auto blackAbove = isBlackNote (note + 1);
        // For note 60 (C), note 59 is white and note 61 black, so the span runs from note 60 to
        // note 61.5.
        return { noteFrequency (note - (blackBelow ? 0.5 : 0.0)), noteFrequency (note + (blackAbove ? 1.5 : 1.0)) };
    }

    bool isOnAxis (int note) noexcept
    {
        const auto span = keySpan (note);
        // A key only partly inside the range still counts, because only spans lying wholly below
        // 20 Hz or wholly above 20 kHz are rejected.
        return ! (span.highHz < 20.0 || span.lowHz > 20000.0);
    }

    juce::String octaveLabel (int note)
    {
        if (note < 0 || note % 12 != 0)
            return {};

        // Note 0 gives "C-1" and note 60 gives "C4".
        return "C" + juce::String (note / 12 - 1);
    }
}

bool isBlackKey (int pitchClass) noexcept
{
    switch (pitchClass)
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}
