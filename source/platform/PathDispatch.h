#pragma once

#include "CpuPath.h"

// A hot loop built once per instruction-set path, in the file that holds it.
//
// The loop is written once, as a function marked BRELK_PATH_BODY (always inlined);
// `PathVariants<body>` compiles it for each path's target, and `run` calls the one
// of `CpuPath::active()`. `PathVariants<body, avx2Body, avx512Body>` takes another
// body for a path where the loop must be shaped otherwise (another vector width).
// The variants live in one translation unit, so no inline function compiled for a
// wide target can stand in for the portable one at link time (as with files built
// with wider -march flags). `target_clones` is not used: its resolver picks once,
// by the processor alone, and the ceiling cannot steer it.
//
// Not under ThreadSanitizer or off x86-64: every variant is then the portable build.
#if defined (__GNUC__) && ! defined (__clang__) && defined (__x86_64__) && ! defined (__SANITIZE_THREAD__)
 #define BRELK_PATH_VARIANTS 1
 #define BRELK_TARGET_AVX2   __attribute__ ((target ("arch=x86-64-v3")))
 #define BRELK_TARGET_AVX512 __attribute__ ((target ("arch=x86-64-v4")))
#else
 #define BRELK_PATH_VARIANTS 0
 #define BRELK_TARGET_AVX2
 #define BRELK_TARGET_AVX512
#endif

#define BRELK_PATH_BODY inline __attribute__ ((always_inline))

template <auto body, auto avx2Body = body, auto avx512Body = body>
struct PathVariants;

template <typename Result, typename... Args, Result (*body) (Args...) noexcept,
          Result (*avx2Body) (Args...) noexcept, Result (*avx512Body) (Args...) noexcept>
struct PathVariants<body, avx2Body, avx512Body>
{
    static Result portable (Args... args) noexcept                       { return body (args...); }
    BRELK_TARGET_AVX2 static Result avx2 (Args... args) noexcept         { return avx2Body (args...); }
    BRELK_TARGET_AVX512 static Result avx512 (Args... args) noexcept     { return avx512Body (args...); }

    using Function = Result (*) (Args...) noexcept;

    static Function on (CpuPath::Path path) noexcept
    {
        switch (path)
        {
            case CpuPath::Path::avx512: return &avx512;
            case CpuPath::Path::avx2:   return &avx2;
            case CpuPath::Path::portable: break;
        }
        return &portable;
    }

    static Result run (Args... args) noexcept           { return on (CpuPath::active()) (args...); }
};
