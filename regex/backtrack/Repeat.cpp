// RegRepeat: how many times a simple repeat's node matches from a place, in one scan; and the
// runs of "." under (?-s), which loops of one character count the same way.
#include <cstring>

#include "backtrack/Backtracker.h"
#include "prefilter/StartScans.h"
#include "program/ByteFormat.h"
#include "program/Program.h"

namespace tregex {

// The count is at most `max` and never reaches past the subject's end. A back-reference counts
// whole copies of its group's text (none for a group that has not taken part or an empty text,
// which the caller takes as one try).
int32_t TBacktracker::RegRepeat(const uint8_t* node, const char* from, int32_t max) {
  const char* scan = from;
  const uint8_t op = OpCode(node);
  if (op == opBackRef || op == opBackRefCI) {
    const uint8_t n = BackRefGroup(node);
    if (n > kMaxGroups) RaiseError(errCorruptNode);
    const char* textBegin = groups->begin[n];
    const char* textEnd = groups->end[n];
    if (!textBegin || !textEnd || textEnd <= textBegin) return 0;
    const std::ptrdiff_t length = textEnd - textBegin;
    int32_t copies = 0;
    while (copies < max && inputEnd - scan >= length) {
      if (op == opBackRef) {
        if (std::memcmp(scan, textBegin, static_cast<std::size_t>(length)) != 0) break;
      } else {
        std::ptrdiff_t i = 0;
        for (; i < length; ++i) {
          if (scan[i] != textBegin[i] && scan[i] != match->InvertCase(textBegin[i])) break;
        }
        if (i < length) break;
      }
      scan += length;
      ++copies;
    }
    return copies;
  }

  const std::ptrdiff_t available = inputEnd - scan;
  const int32_t limit = available < max ? static_cast<int32_t>(available) : max;
  const auto* s = reinterpret_cast<const uint8_t*>(scan);
  int32_t count = 0;
  switch (op) {
    case opAnyChar:
      count = limit;
      break;
    case opLiteral: {
      const uint8_t c = node[NodeHeaderSize];
      while (count < limit && s[count] == c) ++count;
      break;
    }
    case opLiteralCI: {
      const uint8_t c = node[NodeHeaderSize];
      while (count < limit && s[count] == c) ++count;
      if (count < limit) {
        // The other case is asked for only once, and only when the run has not ended yet.
        const uint8_t other = static_cast<uint8_t>(match->InvertCase(static_cast<char>(c)));
        while (count < limit && (s[count] == c || s[count] == other)) ++count;
      }
      break;
    }
    case opDigit:
      while (count < limit && IsDigitByte(s[count])) ++count;
      break;
    case opNotDigit:
      while (count < limit && !IsDigitByte(s[count])) ++count;
      break;
    case opAnyOfTiny: {
      const uint8_t a = node[5], b = node[6], c = node[7];
      while (count < limit && (s[count] == a || s[count] == b || s[count] == c)) ++count;
      break;
    }
    case opAnyButTiny: {
      const uint8_t a = node[5], b = node[6], c = node[7];
      while (count < limit && s[count] != a && s[count] != b && s[count] != c) ++count;
      break;
    }
    case opAnyOfSet: {
      const uint8_t* member = nodes->SetTable(static_cast<std::size_t>(node - program));
      if (member && limit == available) {
        // The subject's terminator stops the run where code 0 is no member; where it is, the
        // end must be tested as well.
        if (!member[0]) {
          while (member[s[count]]) ++count;
        } else {
          while (count < limit && member[s[count]]) ++count;
        }
        break;
      }
      const uint8_t* bits = node + NodeHeaderSize;
      while (count < limit && ((bits[s[count] >> 3] >> (s[count] & 7)) & 1)) ++count;
      break;
    }
    default:
      RaiseError(errRepeatMisplaced);
  }
  return count;
}

// The place between the pair's two characters is where a run stops although the head is no
// separator: the head is taken only when its tail does not follow.
int32_t TBacktracker::CountLineRun(const char* from, int32_t max) const {
  const std::ptrdiff_t available = inputEnd - from;
  const char* limit = from + (available < max ? available : max);
  const char* p = from;
  if (lineStopCount == 0) return static_cast<int32_t>(limit - from);
  for (;;) {
    if (lineStopCount <= 3) {
      p = FindOneOf(p, limit, lineStops[0], lineStops[1], lineStops[2]);
    } else {
      while (p < limit && !lineStopTable[static_cast<uint8_t>(*p)]) ++p;
    }
    if (p == limit) break;
    const auto c = static_cast<uint8_t>(*p);
    if (match->lineSeparatorSet.Has(c) || static_cast<uint8_t>(p[1]) == pairTail) break;
    ++p;
  }
  return static_cast<int32_t>(p - from);
}

// What opAnyCharML takes at `at`: a character that is no separator and not the head of a
// complete pair.
bool TBacktracker::IsLineChar(const char* at) const {
  const auto c = static_cast<uint8_t>(*at);
  if (at == inputEnd || match->lineSeparatorSet.Has(c)) return false;
  return !(c == pairHead && static_cast<uint8_t>(at[1]) == pairTail);
}

int32_t TBacktracker::LeadRunLength(const char* p) {
  const uint8_t* lead = plan->leadRepeat;
  if (nodes->CharLoop(static_cast<std::size_t>(lead - program))) {
    return CountLineRun(p, kRepeatUnbounded);
  }
  return RegRepeat(RepeatOperand(lead), p, kRepeatUnbounded);
}

}  // namespace tregex
