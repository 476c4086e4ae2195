// What the prefilter sources need for their vector paths: whether they exist on this target,
// and the target attributes that let one function use instructions the build does not assume.
//
// Every function carrying one of these attributes is called only after HostCpuFeatures said
// its instructions are there. A vector value never crosses a call between functions of
// different targets (their calling conventions for it may differ on i686); helpers taking
// vectors carry the same attribute as their callers and are inlined into them.
#pragma once

#if (defined(__i386__) || defined(__x86_64__)) && (defined(__GNUC__) || defined(__clang__))
#define TVF_X86_SIMD 1
#include <immintrin.h>

namespace tregex {
#define TVF_TARGET_SSE2 __attribute__((target("sse2")))
#define TVF_TARGET_SSSE3 __attribute__((target("ssse3")))
#define TVF_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define TVF_X86_SIMD 0
#endif

}  // namespace tregex
