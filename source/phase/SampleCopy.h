#pragma once

#include <cstring>

// Copies a run of samples inline, 16 at a time: for the few hundred samples of one
// audio call, a library call to memcpy costs about as much as the copy itself.
inline void copySamples (float* __restrict dest, const float* __restrict source, int count) noexcept
{
    int i = 0;

    for (; i + 16 <= count; i += 16)
    {
        float run[16];
        std::memcpy (run, source + i, sizeof (run));
        std::memcpy (dest + i, run, sizeof (run));
    }

    for (; i < count; ++i)
        dest[i] = source[i];
}
