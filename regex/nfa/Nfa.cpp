// The automaton: its assertions and its dump (the builder is NfaBuilder.cpp).
#include "Nfa.h"

#include <cstdio>

#include "program/Dump.h"

namespace tregex {

bool TNfa::Holds(uint8_t a, const char* at, const char* start, const char* end) const {
  const auto c = static_cast<uint8_t>(*at);  // 0 exactly at the end
  switch (a) {
    case kTextStart:
      return at == start;
    case kTextEnd:
      return at == end;
    case kLineStartML: {
      // The order of the tests is the matcher's: a complete pair before, then the middle of
      // a pair, then the separator set.
      if (at == start) return true;
      const auto before = static_cast<uint8_t>(at[-1]);
      if (before == pairTail_ && at - start >= 2 && static_cast<uint8_t>(at[-2]) == pairHead_)
        return true;
      if (before == pairHead_ && c == pairTail_) return false;
      return lineSeparators_.Has(before);
    }
    case kLineEndML:
      if (at == end) return true;
      if (c == pairHead_ && static_cast<uint8_t>(at[1]) == pairTail_) return true;
      if (c == pairTail_ && at > start && static_cast<uint8_t>(at[-1]) == pairHead_) return false;
      return lineSeparators_.Has(c);
    case kWordBoundary:
    case kNotWordBoundary: {
      const bool before = at > start && wordChars_.Has(static_cast<uint8_t>(at[-1]));
      const bool after = at != end && wordChars_.Has(c);
      return (before != after) == (a == kWordBoundary);
    }
    default:
      return false;
  }
}

// The walk. A key is what the matcher knows at a node apart from the cursor and the groups:
// which node (or which later alternative it resumes, or how far into a literal or a simple
// repeat it is), the pass count of each active complex loop with whether its pass has
// consumed anything, and which general loops are in a pass that has consumed nothing. Every
// key becomes one state; keys of nodes that test nothing become jumps, removed at the end.
std::string TNfa::Dump() const {
  static const char* const kAssertionNames[] = {"text-start", "text-end",      "line-start",
                                                "line-end",   "word-boundary", "not-word-boundary"};
  std::string out;
  char line[64];
  for (std::size_t i = 0; i < states_.size(); ++i) {
    const TState& s = states_[i];
    std::snprintf(line, sizeof line, "%4d  ", static_cast<int>(i));
    out += line;
    switch (s.kind) {
      case kByte:
        out += "byte " + DescribeCharSet(sets_[static_cast<std::size_t>(s.alt)].bits);
        if (s.arg) out += " not-pair-head";
        out += " -> " + std::to_string(s.next);
        break;
      case kSplit:
        out += "split " + std::to_string(s.next) + ", " + std::to_string(s.alt);
        break;
      case kSave:
        out += "save " + std::to_string(s.arg) + " -> " + std::to_string(s.next);
        break;
      case kAssert:
        out += std::string("assert ") + kAssertionNames[s.arg] + " -> " + std::to_string(s.next);
        break;
      case kMatch:
        out += "match";
        break;
    }
    out += "\n";
  }
  return out;
}

}  // namespace tregex
