#pragma once

#include <juce_core/juce_core.h>

// Replaces a file with text (UTF-8, no byte-order mark, CR LF line ends) through a
// hidden temporary file beside it. Every write is checked: on any failure the
// target keeps its old content and the result is false.
bool replaceFileWithCrLfText (const juce::File& target, const juce::String& text);

// Turns every lone LF into CR LF, leaving CR LF pairs as they are.
juce::String withCrLfLineEnds (const juce::String& text);
