// Run-time detection of SSE2, SSSE3 and AVX2 through cpuid and XGETBV.
#include "prefilter/Cpu.h"

#include "prefilter/Simd.h"

#if TVF_X86_SIMD
#include <cpuid.h>
#endif

namespace tregex {

namespace {

#if TVF_X86_SIMD
// The register state the system saves: bit 1 the SSE registers, bit 2 the upper halves of
// the AVX ones. Read with the instruction itself, which needs no target option; it exists
// wherever cpuid reports OSXSAVE, and only then is it executed.
unsigned long long ReadXcr0() {
  unsigned eax = 0, edx = 0;
  __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
  return (static_cast<unsigned long long>(edx) << 32) | eax;
}

TCpuFeatures DetectCpuFeatures() {
  TCpuFeatures f;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // __get_cpuid checks the highest leaf first, and answers 0 where cpuid itself is missing
  // (a 486 in 32-bit mode).
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return f;
  f.sse2 = (edx >> 26) & 1;
  f.ssse3 = f.sse2 && ((ecx >> 9) & 1);
  const bool osxsave = (ecx >> 27) & 1;
  const bool avx = (ecx >> 28) & 1;
  if (f.ssse3 && osxsave && avx && (ReadXcr0() & 6) == 6) {
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) f.avx2 = (ebx >> 5) & 1;
  }
  return f;
}
#else
TCpuFeatures DetectCpuFeatures() { return TCpuFeatures{}; }
#endif

}  // namespace

const TCpuFeatures& HostCpuFeatures() {
  static const TCpuFeatures features = DetectCpuFeatures();
  return features;
}

TCpuFeatures UsableCpuFeatures(const TCpuFeatures& wanted) {
  return wanted.Intersect(HostCpuFeatures());
}

}  // namespace tregex
