// The case companion table and the literal list the scans verify against.
#include "prefilter/Literals.h"

#include "prefilter/LiteralList.h"

namespace tregex {

TCaseCompanion::TCaseCompanion(TCaseInverter inverter, const void* context) {
  for (int c = 0; c < 256; ++c)
    other[c] = static_cast<uint8_t>(inverter(static_cast<char>(c), context));
}

TLiteralList::TLiteralList(const std::vector<TLiteral>& literals, const TCaseCompanion& companion) {
  for (const TLiteral& literal : literals) {
    if (literal.text.empty()) {
      emptyIndex = static_cast<int32_t>(texts.size());
      break;
    }
    std::string other = literal.text;
    bool differs = false;
    if (literal.caseInsensitive) {
      for (char& c : other) {
        c = static_cast<char>(companion(static_cast<uint8_t>(c)));
      }
      differs = other != literal.text;
    }
    const auto n = static_cast<int32_t>(literal.text.size());
    if (minLength == 0 || n < minLength) minLength = n;
    texts.push_back(literal.text);
    others.push_back(std::move(other));
    folded.push_back(differs);
  }
}

TLiteralHit TLiteralList::HitWithEmpty(const char* from, const char* end) const {
  for (int32_t i = 0; i < emptyIndex; ++i) {
    if (At(i, from, end)) return TLiteralHit{from, i, Length(i)};
  }
  return TLiteralHit{from, emptyIndex, 0};
}

}  // namespace tregex
