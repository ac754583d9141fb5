#pragma once

#include "DetectorLane.h"
#include "SectionStage.h"
#include "platform/CpuPath.h"

// The engine's hot loops on wide vectors: one table per instruction-set path above the
// portable one (whose loops are SectionKernels and BandState::runDetectors).
struct WideKernels
{
    // Interleaved stereo frames (L0 R0 L1 R1 ...) in place through the stages in order.
    void (*stereo) (const SectionStage* stages, int count, float* interleaved, int numSamples) noexcept;

    // One channel in place through the stages, with state slot 0.
    void (*mono) (const SectionStage* stages, int count, float* samples, int numSamples) noexcept;

    // Detector filter and envelope of each lane over the same input.
    void (*detectors) (DetectorLane* lanes, int count, const float* input, int numSamples) noexcept;

    // The table for `path`; null for the portable path.
    static const WideKernels* forPath (CpuPath::Path path) noexcept;
};
