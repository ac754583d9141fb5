#pragma once

#include "BiquadSection.h"

// Runs of second-order sections, evaluated sample by sample across a few sections
// at a time (and both channels at once) so that independent recurrences overlap.
// Each section still rounds its output to float before the next one reads it, so
// the results equal running every section over the whole block in turn.
namespace SectionKernels
{
    // Interleaved stereo samples (L0 R0 L1 R1 ...): slot 0 filters L, slot 1 filters R.
    void processStereo (BiquadSection* const* sections, int numSections, float* interleaved, int numSamples) noexcept;

    // One channel through state slot `slot`.
    void processMono (BiquadSection* const* sections, int numSections, float* samples, int numSamples, int slot) noexcept;

    void interleave (const float* left, const float* right, float* interleaved, int numSamples) noexcept;
    void deinterleave (const float* interleaved, float* left, float* right, int numSamples) noexcept;
}
