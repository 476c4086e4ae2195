// The prefilters' run-time view of the processor.
#include <gtest/gtest.h>

#include "prefilter/Cpu.h"

namespace {


// --- Processor features ----------------------------------------------------------------

TEST(CpuFeatures, MatchTheCompilersOwnDetection) {
  const TCpuFeatures& host = HostCpuFeatures();
#if defined(__i386__) || defined(__x86_64__)
  __builtin_cpu_init();
  EXPECT_EQ(host.sse2, __builtin_cpu_supports("sse2") != 0);
  EXPECT_EQ(host.ssse3, __builtin_cpu_supports("ssse3") != 0);
  EXPECT_EQ(host.avx2, __builtin_cpu_supports("avx2") != 0);
#endif
#if defined(__x86_64__)
  EXPECT_TRUE(host.sse2);  // part of the x86-64 base
#endif
  EXPECT_TRUE(!host.avx2 || host.ssse3);
  EXPECT_TRUE(!host.ssse3 || host.sse2);
}

TEST(CpuFeatures, UsableNeverAddsWhatTheHostLacks) {
  const TCpuFeatures& host = HostCpuFeatures();
  const TCpuFeatures all = UsableCpuFeatures(kAllCpuFeatures);
  EXPECT_EQ(all.sse2, host.sse2);
  EXPECT_EQ(all.ssse3, host.ssse3);
  EXPECT_EQ(all.avx2, host.avx2);
  const TCpuFeatures none = UsableCpuFeatures(TCpuFeatures{});
  EXPECT_FALSE(none.sse2 || none.ssse3 || none.avx2);
  const TCpuFeatures some = UsableCpuFeatures(TCpuFeatures{true, false, true});
  EXPECT_FALSE(some.ssse3);
  EXPECT_EQ(some.avx2, host.avx2);
}

}  // namespace
