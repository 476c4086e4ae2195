// The search driver: Exec, ExecPos, ExecFrom with its start-position shortcuts, TryMatchAt
// and ResetGroups.
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Program.h"
#include "Regex.h"

namespace {

// The default step bounds. A search whose cost is linear in the subject spends a number of
// steps per character bounded by the size of the pattern, so both bounds grow with the
// program's size; the whole search gets several times what a single attempt may spend, so
// that a linear attempt at a late start still fits after the attempts before it.
constexpr int64_t kAttemptBaseSteps = 1000000;
constexpr int64_t kSearchBaseSteps = 10000000;
constexpr int64_t kSearchStepsFactor = 8;
constexpr int64_t kMinStepsPerCharacter = 16;

// How often a byte is met in ordinary text, roughly: lower-case letters and spaces often,
// capitals, digits and punctuation seldom. Only the order matters.
int Commonness(uint8_t c) {
  if (c == ' ') return 30;
  if (c >= 'a' && c <= 'z') {
    static const char kByFrequency[] = "etaoinshrdlcumwfgypbvkjxqz";
    return 26 - static_cast<int>(std::strchr(kByFrequency, c) - kByFrequency) + 3;
  }
  return 1;
}

// How the literal is looked for: memchr on a byte seldom met, where it has one; otherwise,
// since memchr would stop at every common byte, sixteen starts at a time on the two
// seldomest bytes.
TLiteralScan PlanLiteralScan(const char* text, std::size_t n) {
  TLiteralScan scan;
  scan.text = text;
  scan.length = n;
  int bestScore = 3;  // only bytes rarer than any lower-case letter
  for (std::size_t i = 0; i < n; ++i) {
    const int score = Commonness(static_cast<uint8_t>(text[i]));
    if (score < bestScore) {
      bestScore = score;
      scan.rare = static_cast<int32_t>(i);
    }
  }
  if (n >= 2) {
    const auto score = [text](std::size_t i) { return Commonness(static_cast<uint8_t>(text[i])); };
    if (score(1) < score(0)) std::swap(scan.pick1, scan.pick2);
    for (std::size_t i = 2; i < n; ++i) {
      if (score(i) < score(scan.pick1)) {
        scan.pick2 = scan.pick1;
        scan.pick1 = i;
      } else if (score(i) < score(scan.pick2)) {
        scan.pick2 = i;
      }
    }
  }
  return scan;
}

#if defined(__SSE2__)
// The first occurrence in [scan, end) of a literal of two or more characters with no rare
// byte, or nullptr. Sixteen starts are tested at once on its two picked characters, and only
// where both stand is the whole literal compared; memmem, which stops at every place its first
// character stands, or hashes each pair of bytes, does more work per byte on ordinary text.
const char* FindCommonLiteral(const char* scan, const char* end, const TLiteralScan& literal) {
  const std::size_t n = literal.length, i1 = literal.pick1, i2 = literal.pick2;
  const __m128i c1 = _mm_set1_epi8(literal.text[i1]);
  const __m128i c2 = _mm_set1_epi8(literal.text[i2]);
  const char* last = end - n;  // the last place where the literal still fits
  // Sixteen starts from scan on all fit while scan + 15 <= last; the loads then stay inside
  // [scan, end).
  while (last - scan >= 15) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scan + i1));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scan + i2));
    auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, c1), _mm_cmpeq_epi8(b, c2))));
    while (mask != 0) {
      const char* at = scan + __builtin_ctz(mask);
      if (std::memcmp(at, literal.text, n) == 0) return at;
      mask &= mask - 1;
    }
    scan += 16;
  }
  for (; scan <= last; ++scan) {
    if (scan[i1] == literal.text[i1] && std::memcmp(scan, literal.text, n) == 0) return scan;
  }
  return nullptr;
}
#endif

// The first occurrence of the literal in [scan, end), or nullptr.
const char* FindLiteral(const char* scan, const char* end, const TLiteralScan& literal) {
  const std::size_t n = literal.length;
  const char* text = literal.text;
  if (static_cast<std::size_t>(end - scan) < n) return nullptr;
  if (n == 1)
    return static_cast<const char*>(
        std::memchr(scan, text[0], static_cast<std::size_t>(end - scan)));
#if defined(__SSE2__)
  if (literal.rare < 0) return FindCommonLiteral(scan, end, literal);
#elif defined(__GLIBC__)
  if (literal.rare < 0)
    return static_cast<const char*>(memmem(scan, static_cast<std::size_t>(end - scan), text, n));
#endif
  const std::size_t at = literal.rare < 0 ? 0 : static_cast<std::size_t>(literal.rare);
  const char* last = end - n;  // the last place where the literal still fits
  while (scan <= last) {
    const void* hit = std::memchr(scan + at, text[at], static_cast<std::size_t>(last - scan) + 1);
    if (!hit) return nullptr;
    scan = static_cast<const char*>(hit) - at;
    if (std::memcmp(scan, text, n) == 0) return scan;
    ++scan;
  }
  return nullptr;
}

// The first character in [scan, end) equal to one of a, b, c, or end.
const char* FindOneOf(const char* scan, const char* end, uint8_t a, uint8_t b, uint8_t c) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(static_cast<char>(a));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
  const __m128i vc = _mm_set1_epi8(static_cast<char>(c));
  while (end - scan >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scan));
    const __m128i eq = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)),
                                    _mm_cmpeq_epi8(x, vc));
    const int mask = _mm_movemask_epi8(eq);
    if (mask != 0) return scan + __builtin_ctz(static_cast<unsigned>(mask));
    scan += 16;
  }
#endif
  for (; scan < end; ++scan) {
    const auto x = static_cast<uint8_t>(*scan);
    if (x == a || x == b || x == c) return scan;
  }
  return end;
}

}  // namespace

bool TRegex::Exec() { return ExecFrom(1); }

bool TRegex::ExecPos(int32_t offset) { return ExecFrom(offset); }

void TRegex::ResetGroups() {
  for (int i = 0; i < 15; ++i) {
    groupBegin[i] = nullptr;
    groupEnd[i] = nullptr;
  }
}

bool TRegex::TryMatchAt(const char* position) {
  inputCursor = position;
  leadRunFrom = position;
  leadRunEnd = nullptr;
  backtrackStack.clear();
  const bool matched = MatchPrim(program + 1);
  if (matched) {
    groupBegin[0] = position;
    groupEnd[0] = inputCursor;
  }
  return matched;
}

void TRegex::PlanSearch() {
  MapGeneralLoops();
  passSlotsDirty = false;
  wordCharSet.Clear();
  for (char w : wordCharList) {
    if (w != 0) wordCharSet.Add(static_cast<uint8_t>(w));
  }

  // The first node of the only alternative, or nullptr when the pattern has several. Every
  // operand is read only after the node is known to lie inside the program: a damaged program
  // must reach the matcher's own checks, not a wrong plan.
  uint8_t* first = nullptr;
  if (programSize >= 1 + 2 * NodeHeaderSize && OpCode(program + 1) == opBranch) {
    const int32_t link = NodeLink(program + 1);
    const int32_t next = 1 + link;
    if (link > 0 && next < programSize && OpCode(program + next) != opBranch)
      first = program + 1 + NodeHeaderSize;
  }
  // Offsets, not pointers, are checked: a damaged link may lead anywhere.
  const auto fits = [&](int64_t offset, int64_t bytes) {
    return offset >= 1 && offset + bytes <= programSize;
  };
  const auto inside = [&](const uint8_t* node, int64_t bytes) {
    return fits(node - program, bytes);
  };

  mustScan = mustLiteral && mustLiteralLength > 0
                 ? PlanLiteralScan(mustLiteral, static_cast<std::size_t>(mustLiteralLength))
                 : TLiteralScan{};
  startKind = kStartEveryPosition;
  leadLiteralIsPattern = false;
  leadScan = TLiteralScan{};
  leadRepeat = nullptr;
  if (first && OpCode(first) == opLiteral && inside(first, NodeHeaderSize + 1)) {
    const auto* text = reinterpret_cast<const char*>(first + NodeHeaderSize);
    const void* nul = std::memchr(
        text, 0, static_cast<std::size_t>(program + programSize - first) - NodeHeaderSize);
    const std::size_t n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : 0;
    if (n >= 2) {
      startKind = kStartLiteral;
      leadScan = PlanLiteralScan(text, n);
      // The literal and then the end: an occurrence is the match, with no attempt to run.
      const int32_t link = NodeLink(first);
      leadLiteralIsPattern =
          link > 0 && fits((first - program) + int64_t{link}, 1) && OpCode(first + link) == opEnd &&
          NodeLink(program + 1) == static_cast<int32_t>(first + link - (program + 1));
    }
  }
  startAtEnd = firstCharSet.Has(0);
  if (startKind == kStartEveryPosition && firstChar != 0) {
    // The program's first character: the set, if it says more, is not needed.
    startKind = kStartOneChar;
    startChars[0] = startChars[1] = startChars[2] = static_cast<uint8_t>(firstChar);
    startAtEnd = false;
  } else if (startKind == kStartEveryPosition) {
    const int count = firstCharSet.Count();
    if (count >= 1 && count <= 3) {
      startCharCount = 0;
      for (int c = 0; c < 256; ++c) {
        if (firstCharSet.Has(static_cast<uint8_t>(c)))
          startChars[startCharCount++] = static_cast<uint8_t>(c);
      }
      for (int32_t i = startCharCount; i < 3; ++i) startChars[i] = startChars[0];
      startKind = count == 1 ? kStartOneChar : kStartFewChars;
    } else if (count > 3) {
      startKind = kStartSet;
    }
  }
  for (int c = 0; c < 256; ++c) startTable[c] = firstCharSet.Has(static_cast<uint8_t>(c));
  leadWordStart = false;
  if (first && OpCode(first) == opWordBoundary && startKind != kStartEveryPosition && !startAtEnd) {
    // With a word character at p, "\b" holds at p exactly where the character before is
    // none (or p is the subject's start).
    leadWordStart = true;
    for (int i = 0; i < 32; ++i) {
      if (firstCharSet.bits[i] & ~wordCharSet.bits[i]) leadWordStart = false;
    }
  }
  startPairs.clear();
  if (startKind == kStartSet) {
    // An alternation of literals ("Sherlock|Holmes|..."): the second character rules out
    // most of the places where a first one stands, which are common when the names are many
    // or of either case.
    std::vector<uint8_t> pairs(256 * 256 / 8, 0);
    bool every = true;
    int64_t at = 1;
    for (int32_t alternatives = 0; every && alternatives < 4096; ++alternatives) {
      if (!fits(at, NodeHeaderSize) || OpCode(program + at) != opBranch ||
          loopPassNode[static_cast<std::size_t>(at)] >= 0) {
        every = false;
        break;
      }
      const int64_t lit = LeadLiteralAt(at + NodeHeaderSize, 2);
      if (lit < 0) {
        every = false;
        break;
      }
      const uint8_t a = program[lit + NodeHeaderSize];
      const uint8_t b = program[lit + NodeHeaderSize + 1];
      const bool ci = OpCode(program + lit) == opLiteralCI;
      const uint8_t firsts[2] = {a,
                                 ci ? static_cast<uint8_t>(InvertCase(static_cast<char>(a))) : a};
      const uint8_t seconds[2] = {b,
                                  ci ? static_cast<uint8_t>(InvertCase(static_cast<char>(b))) : b};
      for (const uint8_t x : firsts) {
        for (const uint8_t y : seconds) {
          const unsigned bit = unsigned{x} << 8 | y;
          pairs[bit >> 3] = static_cast<uint8_t>(pairs[bit >> 3] | 1u << (bit & 7));
        }
      }
      const int32_t link = NodeLink(program + at);
      if (link <= 0 || !fits(at + int64_t{link}, 1)) {
        every = false;
        break;
      }
      if (OpCode(program + at + link) != opBranch) break;  // the last alternative
      at += link;
    }
    if (every) {
      startPairs = std::move(pairs);
      startKind = kStartPairs;
    }
  }

  // A literal behind nodes of a fixed width: where the first-character set is large, the
  // literal, found by a scan at its offset, stops at far fewer places.
  anchorScan = TLiteralScan{};
  if (first && (startKind == kStartSet || startKind == kStartEveryPosition)) {
    int64_t offset = 0;
    uint8_t* at = first;
    for (int32_t hops = 0; hops < 64 && inside(at, NodeHeaderSize) && offset < (1 << 20); ++hops) {
      if (loopPassNode[static_cast<std::size_t>(at - program)] >= 0) break;
      const uint8_t op = OpCode(at);
      int64_t width = -1;  // what the node consumes, or -1 where that is not one fixed number
      if (op == opLiteral || op == opLiteralCI) {
        const int64_t lit = LeadLiteralAt(at - program, 1);
        if (lit != at - program) break;
        const auto* text = reinterpret_cast<const char*>(at + NodeHeaderSize);
        const void* nul = std::memchr(
            text, 0, static_cast<std::size_t>(program + programSize - at) - NodeHeaderSize);
        if (!nul) break;
        const auto n = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
        if (op == opLiteral && offset >= 1) {
          anchorScan = PlanLiteralScan(text, n);
          anchorOffset = static_cast<int32_t>(offset);
          anchorCheckFirst = startKind == kStartSet;
          startKind = kStartOffsetLiteral;
          break;
        }
        width = static_cast<int64_t>(n);
      } else if (op == opAnyChar || op == opAnyCharML || op == opDigit || op == opNotDigit) {
        width = 1;
      } else if (op == opAnyOfTiny || op == opAnyButTiny) {
        if (inside(at, NodeHeaderSize + TinySetSize)) width = 1;
      } else if (op == opAnyOfSet) {
        if (inside(at, NodeHeaderSize + FullSetSize)) width = 1;
      } else if (op == opBraces || op == opBracesLazy) {
        if (inside(at, BracesHeaderSize + NodeHeaderSize) && RepeatMin(at) == RepeatMax(at) &&
            IsOneCharRepeatOperand(OpCode(RepeatOperand(at))))
          width = RepeatMin(at);
      } else if (op == opComment || op == opEmpty || op == opWordBoundary ||
                 op == opNotWordBoundary || op == opLineStart || op == opLineEnd ||
                 op == opLineStartML || op == opLineEndML || IsOpOpen(op) || IsOpClose(op)) {
        width = 0;
      }
      if (width < 0) break;
      offset += width;
      const int32_t link = NodeLink(at);
      if (link <= 0 || !fits((at - program) + int64_t{link}, NodeHeaderSize)) break;
      at += link;
    }
  }

  // The leading repeat: the first node that consumes, reached from the start along one way
  // only, through nodes that consume nothing and whose effects cannot tell two starts apart.
  // A group's begin differs between starts, which matters only to a back-reference; a loop
  // pass's start differs too, which matters only where a pass may end where it began, so a
  // loop on the way must make at least one pass and the repeat must take a character. A node
  // where a pass of a general loop begins is met again with other pass slots: the walk stops.
  uint8_t* node = program + 1;
  bool mustConsume = false;
  for (int32_t hops = 0; hops < 64 && inside(node, NodeHeaderSize); ++hops) {
    const uint8_t op = OpCode(node);
    if (loopPassNode[static_cast<std::size_t>(node - program)] >= 0) break;
    if (op == opBranch) {
      const int32_t link = NodeLink(node);
      if (link != 0 && (!fits((node - program) + int64_t{link}, NodeHeaderSize) ||
                        OpCode(node + link) == opBranch))
        break;
      node += NodeHeaderSize;
      continue;
    }
    if (op == opComment || op == opEmpty || (IsOpOpen(op) && !hasBackReferences)) {
      const int32_t link = NodeLink(node);
      if (link <= 0 || !fits((node - program) + int64_t{link}, NodeHeaderSize)) break;
      node += link;
      continue;
    }
    if (op == opLoopEntry) {
      const int32_t link = NodeLink(node);
      if (link <= 0 || !fits((node - program) + int64_t{link}, NodeHeaderSize + LoopOperandSize))
        break;
      uint8_t* loop = node + link;
      if ((OpCode(loop) != opLoop && OpCode(loop) != opLoopLazy) || RepeatMin(loop) < 1) break;
      const int64_t body = (loop - program) + int64_t{LoopBodyOffset(loop)};
      if (body <= node - program || body >= loop - program) break;
      node = program + body;
      mustConsume = true;
      continue;
    }
    if (!inside(node, BracesHeaderSize + NodeHeaderSize)) break;
    const bool braces = op == opBraces || op == opBracesLazy;
    const bool unbounded = op == opStar || op == opPlus || op == opStarLazy || op == opPlusLazy ||
                           (braces && RepeatMax(node) >= UnboundedMax);
    const int32_t least = braces ? RepeatMin(node) : (op == opPlus || op == opPlusLazy);
    if (!unbounded || (mustConsume && least < 1)) break;
    // Back-references count copies of a text that an attempt sets.
    if (IsOneCharRepeatOperand(OpCode(RepeatOperand(node)))) leadRepeat = node;
    break;
  }
  searchPlanReady = true;
}

bool TRegex::ExecFrom(int32_t offset) {
  ResetGroups();
  if (!ProgramReady()) return false;
  if (!inputBuffer) RaiseError(1005);
  const std::size_t length = inputLength;
  if (offset < 1) RaiseError(1006);
  if (static_cast<std::size_t>(offset) > length + 1) return false;
  const char* start = inputBuffer + (offset - 1);
  const char* end = inputBuffer + length;
  if (!searchPlanReady) PlanSearch();

  if (searchShortcuts && mustScan.text) {
    // Every match contains the literal, so a subject without it from `start` on cannot match.
    if (!FindLiteral(start, end, mustScan)) return false;
  }

  inputStart = inputBuffer;
  inputEnd = end;
  loopDepth = 0;
  for (auto& p : loopPassStart) p = nullptr;
  // A failed attempt hands the pass slots back as it found them; a match or an error may
  // leave some set, and only then are they cleared.
  if (passSlotsDirty) std::fill(backPassSlot.begin(), backPassSlot.end(), nullptr);
  passSlotsDirty = hasGeneralLoops;
  backtrackPushLimit = 0;  // the first push of the search checks the current bound
  const int64_t perCharacter = std::max<int64_t>(kMinStepsPerCharacter, programSize);
  const auto positions = static_cast<int64_t>(length + 1);
  attemptStepLimit = stepLimit > 0 ? stepLimit : kAttemptBaseSteps + perCharacter * positions;
  searchStepsLeft = searchStepLimit > 0
                        ? searchStepLimit
                        : kSearchBaseSteps + kSearchStepsFactor * perCharacter * positions;

  // A failed attempt leaves every group slot as it found it (none), so no attempt below needs
  // ResetGroups after it.
  if (!searchShortcuts) {
    for (const char* p = start;; ++p) {
      if (TryMatchAt(p)) return true;
      if (p == end) break;
    }
    passSlotsDirty = false;
    return false;
  }
  if (anchoredStart) return TryMatchAt(start);

  const char* p = start;
  for (;;) {
    // The next start worth an attempt at or after p, or end + 1 for none. The subject's end
    // itself is a candidate only where firstCharSet allows code 0 (which also stands for
    // the end) or where no set limits the starts.
    switch (startKind) {
      case kStartLiteral:
        p = FindLiteral(p, end, leadScan);
        if (!p) p = end + 1;
        break;
      case kStartOneChar:
        if (p < end) {
          const void* hit = std::memchr(p, startChars[0], static_cast<std::size_t>(end - p));
          p = hit ? static_cast<const char*>(hit) : end;
        }
        if (p == end && !startAtEnd) p = end + 1;
        break;
      case kStartFewChars:
        p = FindOneOf(p, end, startChars[0], startChars[1], startChars[2]);
        if (p == end && !startAtEnd) p = end + 1;
        break;
      case kStartSet:
        while (p < end && !startTable[static_cast<uint8_t>(*p)]) ++p;
        if (p == end && !startAtEnd) p = end + 1;
        break;
      case kStartPairs: {
        // The terminator behind the last character is no literal's second character, so
        // p[1] is read safely and a start one before the end is ruled out with the rest.
        const uint8_t* pairs = startPairs.data();
        for (; p < end; ++p) {
          const auto x = static_cast<uint8_t>(p[0]);
          if (!startTable[x]) continue;
          const unsigned bit = unsigned{x} << 8 | static_cast<uint8_t>(p[1]);
          if ((pairs[bit >> 3] >> (bit & 7)) & 1) break;
        }
        if (p == end) p = end + 1;  // every alternative needs two characters
        break;
      }
      case kStartOffsetLiteral:
        for (;;) {
          if (end - p <= anchorOffset) {
            p = end + 1;  // the literal no longer fits behind a start
            break;
          }
          const char* hit = FindLiteral(p + anchorOffset, end, anchorScan);
          if (!hit) {
            p = end + 1;
            break;
          }
          p = hit - anchorOffset;
          if (!anchorCheckFirst || startTable[static_cast<uint8_t>(*p)]) break;
          ++p;
        }
        break;
      default:
        break;
    }
    if (p > end) break;
    if (leadWordStart && p > inputStart && p < end &&
        wordCharSet.Has(static_cast<uint8_t>(p[-1]))) {
      // Inside a run of word characters (p, a start the scan found, is one of them): none
      // of its places can begin a match.
      do ++p;
      while (p < end && wordCharSet.Has(static_cast<uint8_t>(*p)));
      continue;
    }
    if (leadLiteralIsPattern && attemptStepLimit >= 8 && searchStepsLeft >= 8) {
      // What the attempt would find: the literal's three nodes matched, each a step.
      searchStepsLeft -= 3;
      groupBegin[0] = p;
      groupEnd[0] = p + leadScan.length;
      return true;
    }
    if (TryMatchAt(p)) return true;
    if (leadRepeat && p < end) {
      // Every way from a start inside the run counted from p ends at a place that the failed
      // attempt at p already tried with the same state, so none can match.
      if (leadRunEnd) {
        p = leadRunEnd;
      } else {
        inputCursor = p;
        p += RegRepeat(RepeatOperand(leadRepeat), 2147483647);
      }
    }
    if (p == end) break;
    ++p;
  }
  passSlotsDirty = false;
  return false;
}
