#pragma once

#include "platform/CpuPath.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

// --path=portable|avx2|avx512 (or BRELK_CPU_PATH) runs a benchmark on a lower
// instruction-set path; the path in use heads the output as "cpu_path". Takes the
// argument out of argv before the benchmark library reads it; false for a name that
// is no path.
inline bool applyPathArgument (int& argc, char** argv)
{
    constexpr const char* prefix = "--path=";
    int kept = 1;

    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp (argv[i], prefix, std::strlen (prefix)) != 0)
        {
            argv[kept++] = argv[i];
            continue;
        }

        CpuPath::Path path;

        if (! CpuPath::parse (argv[i] + std::strlen (prefix), path))
        {
            std::fprintf (stderr, "%s: not one of portable, avx2, avx512\n", argv[i]);
            return false;
        }

        CpuPath::setCeiling (path);
    }

    argc = kept;
    argv[argc] = nullptr;
    benchmark::AddCustomContext ("cpu_path", CpuPath::name (CpuPath::active()));
    return true;
}

// A benchmark program's main, after the path.
inline int runBenchmarks (int argc, char** argv)
{
    if (! applyPathArgument (argc, argv))
        return 2;

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
