#pragma once

#include "platform/CpuPath.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Runs code on each instruction-set path this processor has, to compare the paths'
// outputs in one process.
namespace CpuPathTestSupport
{
    // Portable first (the reference), up to the widest path detected: not lowered by
    // BRELK_CPU_PATH, so the comparison runs whatever path a run of the suite is on.
    inline std::vector<CpuPath::Path> availablePaths()
    {
        std::vector<CpuPath::Path> paths;

        for (auto path : { CpuPath::Path::portable, CpuPath::Path::avx2, CpuPath::Path::avx512 })
            if (static_cast<int> (path) <= static_cast<int> (CpuPath::detected()))
                paths.push_back (path);

        return paths;
    }

    // Sets the ceiling for a scope and puts the previous one back.
    class ScopedCeiling
    {
    public:
        explicit ScopedCeiling (CpuPath::Path path) : previous (CpuPath::ceiling())   { CpuPath::setCeiling (path); }
        ~ScopedCeiling()                                                               { CpuPath::setCeiling (previous); }

        ScopedCeiling (const ScopedCeiling&) = delete;
        ScopedCeiling& operator= (const ScopedCeiling&) = delete;

    private:
        CpuPath::Path previous;
    };

    // Largest difference from the reference, relative to the reference's peak.
    inline float relativeDifference (const std::vector<float>& out, const std::vector<float>& reference)
    {
        float difference = 0.0f, peak = 0.0f;

        for (size_t i = 0; i < reference.size(); ++i)
        {
            difference = std::max (difference, std::abs (out[i] - reference[i]));
            peak = std::max (peak, std::abs (reference[i]));
        }

        return peak > 0.0f ? difference / peak : difference;
    }
}
