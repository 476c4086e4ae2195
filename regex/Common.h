// What every part of the engine's inside shares, below all of them: the public vocabulary
// (RegexBase.h) and the set of 8-bit codes.
#pragma once

#include <cstdint>

#include "RegexBase.h"

namespace tregex {

// A set of 8-bit codes: code c is bit (c mod 8) of byte (c div 8), bit 0 the least significant.
struct TCharSet {
  uint8_t bits[32] = {};
  bool Has(uint8_t c) const { return (bits[c >> 3] >> (c & 7)) & 1; }
  void Add(uint8_t c) { bits[c >> 3] = static_cast<uint8_t>(bits[c >> 3] | (1u << (c & 7))); }
  void Clear() {
    for (auto& b : bits) b = 0;
  }
  void Fill() {
    for (auto& b : bits) b = 0xFF;
  }
  void AddAll(const TCharSet& other) {
    for (int i = 0; i < 32; ++i) bits[i] = static_cast<uint8_t>(bits[i] | other.bits[i]);
  }
  int Count() const;
};

}  // namespace tregex
