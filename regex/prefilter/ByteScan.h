// Vector paths a scan takes, chosen from the processor's features, and the search for the next
// place where one of a few bytes stands.
#pragma once

#include <cstdint>

#include "prefilter/Cpu.h"

namespace tregex {

// The widest way a scan may compare bytes, in increasing order.
enum class TScanPath : uint8_t {
  plain,  // one byte at a time
  sse2,   // sixteen bytes at a time
  ssse3,  // sixteen, with byte shuffles
  avx2,   // thirty-two
};

// The widest path `cpu` allows (after UsableCpuFeatures: never one the processor lacks).
TScanPath WidestPath(const TCpuFeatures& cpu);
const char* PathName(TScanPath path);

// The first byte in [from, end) equal to a, b or c, or end when there is none. Repeat a byte
// to look for fewer. `path` is at most sse2 or avx2 here; ssse3 adds nothing and runs as sse2.
const char* FindByteOf(const char* from, const char* end, uint8_t a, uint8_t b, uint8_t c,
                       TScanPath path);

}  // namespace tregex
