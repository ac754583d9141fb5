#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// JSON reading that cannot be driven into deep recursion or overflowing arithmetic
// by a hostile or damaged file. JUCE's parser recurses once per bracket and
// accumulates integer digits without an overflow check, so text is screened first.
namespace SafeJson
{
    inline constexpr juce::int64 maxFileBytes = 1024 * 1024;
    inline constexpr int maxNestingDepth = 32;
    inline constexpr int maxIntegerDigits = 18;
    inline constexpr int maxExponentDigits = 4;

    // True when JUCE's parser can be run on the text without risk.
    bool isSafeToParse (const juce::String& text);

    // Screens and parses; a void var when the text is refused or does not parse.
    juce::var parse (const juce::String& text);

    // Reads and parses a file; a void var for anything but an existing file of at
    // most maxFileBytes whose text passes the screen.
    juce::var parseFile (const juce::File& file);

    // A JSON value read as a number: null reads as 0, true and false as 1 and 0,
    // text as its leading number; anything that is not finite gives no value.
    std::optional<double> toNumber (const juce::var& value);

    // As toNumber, truncated toward zero; values outside the int range give no value.
    std::optional<int> toInteger (const juce::var& value);
}
