// Up to a few dozen literals at once: each start tested on the literals' leading bytes through
// nibble tables (16 or 32 starts per step with byte shuffles), then verified.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "prefilter/ByteScan.h"
#include "prefilter/Cpu.h"
#include "prefilter/LiteralList.h"
#include "prefilter/Literals.h"

namespace tregex {

class TPackedLiteralScan {
 public:
  // Beyond this many literals the buckets are shared by so many that most starts pass the
  // tables, whatever the literals.
  static constexpr int32_t kMaxLiterals = 64;
  static constexpr int kBuckets = 8;

  // Any number of literals is taken (the answers stay exact); `cpu` limits the paths, and
  // without SSSE3 the tables are looked up one start at a time.
  TPackedLiteralScan(const std::vector<TLiteral>& literals,
                     const TCaseCompanion& companion = TCaseCompanion(),
                     const TCpuFeatures& cpu = HostCpuFeatures());
  TPackedLiteralScan(TLiteralList literals, const TCpuFeatures& cpu = HostCpuFeatures());

  // The leftmost-first hit in [from, end): see TLiteralHit.
  TLiteralHit Find(const char* from, const char* end) const;

  std::string Describe() const;

  // The share of starts in ordinary text (by ByteCommonness) expected to pass the tables and
  // be verified: what the scan costs beyond its vector steps.
  double EstimatedPassRate() const;
  // The same share for a text whose bytes were counted, `counts` per value out of `total`.
  double PassRate(const int64_t* counts, int64_t total) const;

  // What the vector paths read. Bit b of the byte a table gives stands for bucket b: a start
  // whose byte at offset j has low nibble x and high nibble y may begin a literal of bucket b
  // only where bit b is set in both low[j][x] and high[j][y].
  struct TTables {
    alignas(16) uint8_t low[3][16];
    alignas(16) uint8_t high[3][16];
  };

  // The lowest index of a literal of the buckets in `bits` that occurs at `at`, or -1.
  int32_t Verify(unsigned bits, const char* at, const char* end) const;
  const TTables& Tables() const { return tables; }
  const TLiteralList& List() const { return list; }

 private:
  TLiteralList list;
  int width = 1;  // leading bytes in the tables: 1 to 3, at most the shortest literal's length
  TTables tables = {};
  std::vector<int32_t> buckets[kBuckets];  // literal indices, ascending
  TScanPath path = TScanPath::plain;
};

}  // namespace tregex
