// The quick scans of one literal: the next place of one of its bytes, as memchr finds it, and the
// next start at which up to four of its bytes all stand, sixteen or thirty-two starts at a time.
// Both on the widest vector path the processor has, so that a plain Find runs at memory speed
// where the C library's memchr does not (the DLL's, under Wine or on Windows).
#pragma once

#include <cstdint>

#include "prefilter/ByteScan.h"

namespace tregex {

// The bytes a scan tests at each start: `count` (1 to 4) of them, at their offsets in the
// literal.
struct TByteTest {
  int32_t count = 0;
  int32_t offset[4] = {};
  uint8_t byte[4] = {};
};

// The first place in [from, end) holding `c`, or nullptr.
const char* FindByte(const char* from, const char* end, uint8_t c, TScanPath path);

// The first start s in [from, last] with s[test.offset[i]] == test.byte[i] for every i, or
// nullptr; every offset read must lie inside the subject for every start up to `last`.
const char* FindTested(const char* from, const char* last, const TByteTest& test, TScanPath path);

}  // namespace tregex
