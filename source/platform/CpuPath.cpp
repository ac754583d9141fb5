/*
 * Picks the widest SIMD path the CPU supports, capped by a ceiling. The ceiling comes from
 * BRELK_CPU_PATH at first use or from setCeiling(). Detection and the initial ceiling are computed
 * once, in function statics.
 */
#include "CpuPath.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace CpuPath
{
namespace
{
    Path detectWidest() noexcept
    {
       #if defined (__GNUC__) && defined (__x86_64__)
        __builtin_cpu_init();
        // The AVX2 path needs all six of these features. The AVX-512 path also needs these five
        // AVX-512 subsets.
        const bool v3 = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma")
                     && __builtin_cpu_supports ("bmi") && __builtin_cpu_supports ("bmi2")
                     && __builtin_cpu_supports ("f16c") && __builtin_cpu_supports ("movbe");
        const bool v4 = v3 && __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl")
                     && __builtin_cpu_supports ("avx512bw") && __builtin_cpu_supports ("avx512dq")
                     && __builtin_cpu_supports ("avx512cd");
        return v4 ? Path::avx512 : (v3 ? Path::avx2 : Path::portable);
       #else
        return Path::portable;
       #endif
    }

    Path ceilingFromEnvironment() noexcept
    {
        // The default ceiling is the widest path. An absent or unrecognised value leaves it there,
        // because parse() touches path only on a match, so the detected path stands.
        Path path = Path::avx512;
        if (const char* text = std::getenv ("BRELK_CPU_PATH"))
            parse (text, path);
        return path;
    }

    std::atomic<int>& ceilingValue() noexcept
    {
        static std::atomic<int> value { static_cast<int> (ceilingFromEnvironment()) };
        return value;
    }

    // Both statics made before main(), so no dispatch on the audio thread initialises them.
    [[maybe_unused]] const Path pathAtStart = active();
}

Path detected() noexcept
{
    static const Path widest = detectWidest();
    return widest;
}

Path active() noexcept
{
    const int widest = static_cast<int> (detected());
    const int limit = ceilingValue().load (std::memory_order_relaxed);
    // This compares the enum values as ints and takes the lower one. For example, detected avx2
    // under ceiling avx512 gives avx2.
    return static_cast<Path> (limit < widest ? limit : widest);
}

Path ceiling() noexcept
{
    return static_cast<Path> (ceilingValue().load (std::memory_order_relaxed));
}

void setCeiling (Path path) noexcept
{
    // The value is not checked against detected(); active() applies the limit.
    ceilingValue().store (static_cast<int> (path), std::memory_order_relaxed);
}

const char* name (Path path) noexcept
{
    switch (path)
    {
        case Path::portable: return "portable";
        case Path::avx2:     return "avx2";
        case Path::avx512:   return "avx512";
    }
    // Reached only for a value outside the three enumerators.
    return "portable";
}

bool parse (const char* text, Path& path) noexcept
{
    // The match is exact and case-sensitive: "AVX2" fails and returns false.
    for (auto candidate : { Path::portable, Path::avx2, Path::avx512 })
    {
        if (std::strcmp (text, name (candidate)) == 0)
        {
            path = candidate;
            return true;
        }
    }
    return false;
}
}
