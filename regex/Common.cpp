// The shared pieces' out-of-line parts.
#include "Common.h"

namespace tregex {

int TCharSet::Count() const {
  int n = 0;
  for (uint8_t b : bits) {
    for (; b; b = static_cast<uint8_t>(b & (b - 1))) ++n;
  }
  return n;
}

}  // namespace tregex
