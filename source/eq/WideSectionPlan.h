#pragma once

#include "SectionStage.h"

#include <cstdint>

// A list of stages laid out on the wide registers of one instruction-set path, kept
// from block to block: laying out copies the sections' coefficients, so it is needed
// only when the list or a section's design changes. The filter state stays in the
// sections; each block takes it from them and puts it back.
class WideSectionPlan
{
public:
    static constexpr int maxStages = 24 * 10;   // every band's every section

    virtual ~WideSectionPlan() = default;

    // channels 2: interleaved stereo frames (L0 R0 L1 R1 ...); 1: one channel with
    // state slot 0. At most maxStages stages; the sections must outlive the layout.
    virtual void layOut (const SectionStage* stages, int count, int channels) noexcept = 0;

    // Filters a block in place through the stages as laid out. False when some state
    // the block left in the sections is no longer finite.
    virtual bool run (float* samples, int numSamples) noexcept = 0;
};
