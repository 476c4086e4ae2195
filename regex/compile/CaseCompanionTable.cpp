// The case companion off Windows: what CharUpperA/CharLowerA give under code page 1252.
#include <cstdint>

#include "Regex.h"

namespace tregex {

namespace {

// Upper-case form of each code under Windows-1252; a code without one maps to itself.
struct CaseTable {
  uint8_t upper[256];
  uint8_t lower[256];
  CaseTable() {
    for (int c = 0; c < 256; ++c) upper[c] = lower[c] = static_cast<uint8_t>(c);
    auto pair = [this](int small, int capital) {
      upper[small] = static_cast<uint8_t>(capital);
      lower[capital] = static_cast<uint8_t>(small);
    };
    for (int c = 'a'; c <= 'z'; ++c) pair(c, c - 32);
    pair(0x9A, 0x8A);  // s caron
    pair(0x9C, 0x8C);  // oe ligature
    pair(0x9E, 0x8E);  // z caron
    pair(0xFF, 0x9F);  // y diaeresis
    // The Latin-1 letters; 0xF7 (division sign) and 0xD7 (multiplication sign) are no
    // letters, and sharp s (0xDF) has no single-character capital.
    for (int c = 0xE0; c <= 0xFE; ++c)
      if (c != 0xF7) pair(c, c - 32);
  }
};

}  // namespace

char SwapCaseAnsi(char c, const void*) {
  // Built on first use, so that a caller during another unit's static start-up finds it.
  static const CaseTable caseTable;
  const uint8_t code = static_cast<uint8_t>(c);
  const uint8_t u = caseTable.upper[code];
  if (u != code) return static_cast<char>(u);
  return static_cast<char>(caseTable.lower[code]);
}

}  // namespace tregex
