/*
 * Maps a CPU path to its wide-kernel table, each declared extern here and defined where its
 * instructions are enabled.
 */
#include "WideKernels.h"

extern const WideKernels wideKernelsAvx2;
extern const WideKernels wideKernelsAvx512;

const WideKernels* WideKernels::forPath (CpuPath::Path path) noexcept
{
   #if defined (__GNUC__) && defined (__x86_64__)
    switch (path)
    {
        case CpuPath::Path::avx512:   return &wideKernelsAvx512;
        case CpuPath::Path::avx2:     return &wideKernelsAvx2;
        case CpuPath::Path::portable: break;
    }
   #else
    (void) path;
   #endif
    // Portable path, or a non-GCC or non-x86-64 build: no table.
    return nullptr;
}
