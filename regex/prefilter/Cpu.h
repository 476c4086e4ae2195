// What the processor can do beyond what the build assumes, read once at run time.
//
// The engine is built for a plain target (i686 for the Windows DLL, x86-64 for Linux), so a
// scan that uses SSSE3 or AVX2 is compiled with a target attribute and taken only when
// HostCpuFeatures says so. SSE2 is treated the same way where the compiler does not assume it.
#pragma once

namespace tregex {

struct TCpuFeatures {
  bool sse2 = false;   // 16-byte integer compares
  bool ssse3 = false;  // byte shuffles (PSHUFB), which the packed literal scan's tables need
  bool avx2 = false;   // 32-byte integer operations, with the system saving the wide registers

  // Only what both allow.
  TCpuFeatures Intersect(const TCpuFeatures& other) const {
    return TCpuFeatures{sse2 && other.sse2, ssse3 && other.ssse3, avx2 && other.avx2};
  }
};

// Everything a scan may use.
constexpr TCpuFeatures kAllCpuFeatures{true, true, true};

// This processor's features: cpuid, and for AVX2 also XGETBV, since a processor that has the
// instructions is of no use when the system does not save their registers on a switch.
// Detected on the first call; later calls return the same value.
const TCpuFeatures& HostCpuFeatures();

// `wanted` limited to what this processor has. Every scan passes the features it is given
// through here, so that a caller (a test forcing the plain paths, say) can switch paths off but
// never on.
TCpuFeatures UsableCpuFeatures(const TCpuFeatures& wanted);

}  // namespace tregex
