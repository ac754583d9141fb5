#pragma once

#include <juce_core/juce_core.h>

// What the instance scan needs to know about a file, from one status query.
struct FileStatus
{
    bool exists = false;
    bool isRegularFile = false;     // not a folder, pipe, socket or device
    juce::int64 size = 0;
    juce::int64 modificationMs = 0; // milliseconds since 1970; 0 when unknown
};

// Follows symbolic links. JUCE 7 reports modification times in whole seconds on
// Linux; this keeps the milliseconds.
FileStatus readFileStatus (const juce::File& file);
