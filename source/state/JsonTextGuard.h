#pragma once

#include <juce_core/juce_core.h>

// JUCE's JSON parser recurses once per nesting level, accumulates integer digits in an
// int64 without an overflow check and reads past the end of a text that stops after a
// minus sign. This check refuses such texts before they reach the parser.
bool isJsonTextSafeToParse (const juce::String& text, int maxNestingDepth);
