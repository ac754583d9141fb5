#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cmath>

// Host automation and saved states can carry NaN or infinite parameter values. The
// processor reads every raw value through these, so a value that is not finite
// reads as the parameter's default and is never converted to an integer.

inline float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

inline float loadFinite (const std::atomic<float>* raw, float fallback) noexcept
{
    return raw != nullptr ? finiteOr (raw->load (std::memory_order_relaxed), fallback) : fallback;
}

// A choice parameter's index, 0..maxIndex.
inline int loadIndex (const std::atomic<float>* raw, float fallback, int maxIndex) noexcept
{
    return (int) juce::jlimit (0.0f, (float) maxIndex, loadFinite (raw, fallback));
}

inline bool loadSwitch (const std::atomic<float>* raw, float fallback) noexcept
{
    return loadFinite (raw, fallback) > 0.5f;
}
