// The case companion table and the literal list the scans verify against.
#include "prefilter/Literals.h"

#include "prefilter/LiteralList.h"

namespace tregex {

// Fills the companion table by asking the inverter about each byte value, and builds the literal
// list on it. Append only adds characters; Close makes one literal of those added since the last
// boundary in `begin`.
TCaseCompanion::TCaseCompanion(TCaseInverter inverter, const void* context) {
  for (int c = 0; c < 256; ++c)
    other[c] = static_cast<uint8_t>(inverter(static_cast<char>(c), context));
}

TLiteralList::TLiteralList(const std::vector<TLiteral>& literals, const TCaseCompanion& companion)
    : companion(companion) {
  for (const TLiteral& literal : literals) {
    Append(literal.text.data(), literal.text.size());
    Close(literal.caseInsensitive);
  }
  Shrink();
}

void TLiteralList::Close(bool caseInsensitive) {
  const uint32_t from = begin.back();
  const auto n = static_cast<uint32_t>(chars.size() - from);
  bool differs = false;
  if (caseInsensitive) {
    for (std::size_t j = from; j < chars.size() && !differs; ++j) {
      const auto c = static_cast<uint8_t>(chars[j]);
      differs = companion(c) != c;
    }
  }
  // The first differing companion creates the second block. Earlier literals are copied as they
  // are, so that the offsets in `begin` serve both blocks.
  if (differs && !hasOthers) {
    others.assign(chars, 0, from);
    hasOthers = true;
  }
  if (hasOthers) {
    for (std::size_t j = from; j < chars.size(); ++j) {
      const auto c = static_cast<uint8_t>(chars[j]);
      others.push_back(static_cast<char>(caseInsensitive ? companion(c) : c));
    }
  }
  // Taken before the push, while Closed() still equals the new literal's index.
  const int32_t index = Closed();
  begin.push_back(static_cast<uint32_t>(chars.size()));
  folded.push_back(differs);
  caseless.push_back(caseInsensitive);
  // Literals after the first empty one are stored but leave minLength alone.
  if (emptyIndex >= 0) return;
  if (n == 0) {
    emptyIndex = index;
  } else if (minLength == 0 || static_cast<int32_t>(n) < minLength) {
    minLength = static_cast<int32_t>(n);
  }
}

void TLiteralList::Shrink() {
  chars.shrink_to_fit();
  others.shrink_to_fit();
  begin.shrink_to_fit();
  folded.shrink_to_fit();
  caseless.shrink_to_fit();
}

TLiteralHit TLiteralList::HitWithEmpty(const char* from, const char* end) const {
  // Needs an empty literal: with emptyIndex at -1 the loop is skipped and the hit would carry
  // index -1.
  for (int32_t i = 0; i < emptyIndex; ++i) {
    if (At(i, from, end)) return TLiteralHit{from, i, Length(i)};
  }
  return TLiteralHit{from, emptyIndex, 0};
}

}  // namespace tregex
