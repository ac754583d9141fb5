#pragma once

// The WideKernels table of one instruction-set path, written once over its vector
// operations V: section plans in groups of at most sectionRegisters registers,
// detectors in passes of at most detectorRegisters. Include only where V's
// instructions are enabled, after SectionPlan.h and DetectorPipeline.h, inside the
// including file's own namespace.
template <class V, int sectionRegisters, int detectorRegisters>
struct WideKernelTable
{
    static std::unique_ptr<WideSectionPlan> makeSectionPlan()
    {
        return std::make_unique<SectionPlan<V, sectionRegisters>>();
    }

    static void detectors (DetectorLane* lanes, int count, const float* input, int numSamples) noexcept
    {
        runDetectorLanes<V, detectorRegisters> (lanes, count, input, numSamples);
    }

    static constexpr WideKernels table { makeSectionPlan, detectors };
};
