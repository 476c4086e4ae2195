// One case-insensitive literal, found on its seldomest bytes in both cases and then verified.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "prefilter/ByteScan.h"
#include "prefilter/Cpu.h"
#include "prefilter/LiteralList.h"
#include "prefilter/Literals.h"

namespace tregex {

class TFoldedLiteralScan {
 public:
  // Each character c of `literal` matches c or companion(c). `cpu` limits the vector paths
  // (it is narrowed to what the processor has).
  explicit TFoldedLiteralScan(const std::string& literal,
                              const TCaseCompanion& companion = TCaseCompanion(),
                              const TCpuFeatures& cpu = HostCpuFeatures());

  // The first place in [from, end) where the literal occurs whole, or nullptr. An empty
  // literal occurs at `from`.
  const char* Find(const char* from, const char* end) const;

  // How it looks: "rare byte" (memchr on one byte, or on a byte and its companion) or "pair"
  // (a start tested on two bytes, sixteen or thirty-two starts at a time), with the path.
  std::string Describe() const;
  const TLiteralList& List() const { return list; }

 private:
  TLiteralList list;
  std::size_t length = 0;
  TScanPath path = TScanPath::plain;
  bool onRareByte = true;
  std::size_t rare = 0;              // the offset anchored on, when onRareByte
  std::size_t pick1 = 0, pick2 = 0;  // the two offsets tested, otherwise
};

}  // namespace tregex
