#pragma once

// The instruction-set paths that the hot loops are built for, chosen at run time.
//
// Every dispatch point asks `CpuPath::active()` which path to take. That is the widest
// path the processor has, unless a ceiling lowers it: the environment variable
// BRELK_CPU_PATH (portable, avx2 or avx512), read once at the first call, or
// `setCeiling`. Tests and benchmarks use the ceiling to run the lower paths on a
// machine that has the wider ones; the product never sets it.
namespace CpuPath
{
    enum class Path
    {
        portable = 0,   // x86-64 baseline (SSE2); the reference every other path is tested against
        avx2 = 1,       // x86-64-v3: AVX2, FMA, BMI1/2, F16C, LZCNT, MOVBE
        avx512 = 2      // x86-64-v4: v3 plus AVX-512 F, VL, BW, DQ, CD
    };

    // The widest path this processor runs.
    Path detected() noexcept;

    // The path the dispatch points take: the detected one, lowered to the ceiling.
    Path active() noexcept;

    // Lowers (or, with `Path::avx512`, lifts) the ceiling for the whole process.
    // Objects that pick their path when they are prepared keep the one they picked.
    void setCeiling (Path ceiling) noexcept;

    // The ceiling in force (`Path::avx512` when none was set).
    Path ceiling() noexcept;

    // "portable", "avx2", "avx512".
    const char* name (Path path) noexcept;

    // Reads one of the names above; false for anything else.
    bool parse (const char* text, Path& path) noexcept;

    // True when the active path is at least `path`.
    inline bool allows (Path path) noexcept     { return static_cast<int> (active()) >= static_cast<int> (path); }
}
