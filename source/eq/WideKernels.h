#pragma once

#include "DetectorLane.h"
#include "WideSectionPlan.h"
#include "platform/CpuPath.h"

#include <memory>

// The engine's hot loops on wide vectors: one table per instruction-set path above the
// portable one (whose loops are SectionKernels and BandState::runDetectors).
struct WideKernels
{
    // An empty plan for stage lists on this path (allocates: call while preparing).
    std::unique_ptr<WideSectionPlan> (*makeSectionPlan)();

    // Detector filter and envelope of each lane over the same input.
    void (*detectors) (DetectorLane* lanes, int count, const float* input, int numSamples) noexcept;

    // The table for `path`; null for the portable path.
    static const WideKernels* forPath (CpuPath::Path path) noexcept;
};
