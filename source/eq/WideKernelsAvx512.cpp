// The wide kernels built for AVX-512. Only the functions of this file use those
// instructions (everything it includes before the target switch is built as usual),
// and WideKernels::forPath hands them out only when CpuPath allows.
#include "WideKernels.h"

#if defined (__GNUC__) && defined (__x86_64__)

#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target ("avx2,fma,avx512f,avx512vl,avx512dq")
// Fused multiply-adds only where written as such: the detectors repeat the portable
// loop's roundings exactly.
#pragma GCC optimize ("fp-contract=off")

namespace
{
#include "VectorOpsCommon.h"
#include "VectorOpsAvx512.h"
#include "SectionPipeline.h"
#include "SectionPlan.h"
#include "DetectorPipeline.h"
#include "WideKernelTable.h"
}

#pragma GCC pop_options

extern const WideKernels wideKernelsAvx512;
const WideKernels wideKernelsAvx512 = WideKernelTable<VectorOpsAvx512, 6, 3>::table;

#endif
