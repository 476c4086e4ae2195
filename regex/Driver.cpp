// The search driver: Exec, ExecPos, ExecFrom with its start-position shortcuts, TryMatchAt
// and ResetGroups.
#include <cstring>

#include "Program.h"
#include "Regex.h"

namespace {

// The default step bound of one attempt. A search whose cost is linear in the subject spends
// a number of steps per character bounded by the size of the pattern, far below the factor
// here; a pattern that backtracks exponentially reaches the bound after a few milliseconds.
constexpr int64_t kBaseSteps = 1000000;
constexpr int64_t kStepsPerCharacter = 1000;

constexpr int32_t kRunUnbounded = 2147483647;

// The first node of the program's only alternative, or nullptr when it has several.
const uint8_t* LeadingNode(const uint8_t* program) {
  const uint8_t* node = program + 1;
  if (OpCode(node) != opBranch) return nullptr;
  const int32_t link = NodeLink(node);
  if (link != 0 && OpCode(node + link) == opBranch) return nullptr;
  return node + NodeHeaderSize;
}

const uint8_t* NextNodeOf(const uint8_t* node) {
  const int32_t link = NodeLink(node);
  return link == 0 ? nullptr : node + link;
}

// The same past no-op nodes (an inline modifier group leaves an opComment).
const uint8_t* LeadingWorkNode(const uint8_t* program) {
  const uint8_t* first = LeadingNode(program);
  while (first && (OpCode(first) == opComment || OpCode(first) == opEmpty)) first = NextNodeOf(first);
  return first;
}

// The literal that every match begins with, when the only alternative opens with an opLiteral
// of two or more characters; nullptr otherwise.
const char* LeadingLiteral(const uint8_t* program, std::size_t& length) {
  const uint8_t* first = LeadingNode(program);
  if (!first || OpCode(first) != opLiteral) return nullptr;
  const char* literal = LiteralString(first);
  length = std::strlen(literal);
  return length >= 2 ? literal : nullptr;
}

// The repeated node, when every match begins with an unbounded greedy repeat ("x*", "x+") of
// a node that takes one character; nullptr otherwise.
uint8_t* LeadingRun(uint8_t* program) {
  auto* first = const_cast<uint8_t*>(LeadingWorkNode(program));
  if (!first || (OpCode(first) != opStar && OpCode(first) != opPlus)) return nullptr;
  uint8_t* repeated = first + NodeHeaderSize;
  switch (OpCode(repeated)) {
    case opAnyChar:
    case opLiteral:
    case opLiteralCI:
    case opDigit:
    case opNotDigit:
    case opAnyOfTiny:
    case opAnyButTiny:
    case opAnyOfSet:
      return repeated;
    default:
      return nullptr;  // a back-reference repeats a text whose length may vary
  }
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
  backtrackStack.clear();
  const bool matched = MatchPrim(program + 1);
  if (matched) {
    groupBegin[0] = position;
    groupEnd[0] = inputCursor;
  }
  return matched;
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

  if (searchShortcuts && mustLiteral && mustLiteralLength > 0) {
    // Every match contains the literal, so a subject without it from `start` on cannot match.
    const auto need = static_cast<std::size_t>(mustLiteralLength);
    const char* scan = start;
    bool found = false;
    while (static_cast<std::size_t>(end - scan) >= need) {
      const void* hit = std::memchr(scan, mustLiteral[0], static_cast<std::size_t>(end - scan));
      if (!hit) break;
      scan = static_cast<const char*>(hit);
      if (static_cast<std::size_t>(end - scan) < need) break;
      if (std::memcmp(scan, mustLiteral, need) == 0) {
        found = true;
        break;
      }
      ++scan;
    }
    if (!found) return false;
  }

  inputStart = inputBuffer;
  inputEnd = end;
  loopDepth = 0;
  for (auto& p : loopPassStart) p = nullptr;
  if (searchShortcuts && !anchoredStart && firstChar != 0) {
    std::size_t leadLength = 0;
    const char* lead = LeadingLiteral(program, leadLength);
    const uint8_t* afterLead = lead ? NextNodeOf(LeadingNode(program)) : nullptr;
    if (afterLead && OpCode(afterLead) == opEnd) {
      // The program is one literal and nothing else: it matches exactly where the literal
      // stands, so the scan is the whole search and none of the matcher's state is needed.
      for (const char* scan = start; static_cast<std::size_t>(end - scan) >= leadLength;) {
        const void* hit = std::memchr(scan, firstChar, static_cast<std::size_t>(end - scan));
        if (!hit) return false;
        scan = static_cast<const char*>(hit);
        if (static_cast<std::size_t>(end - scan) < leadLength) return false;
        if (std::memcmp(scan, lead, leadLength) == 0) {
          inputCursor = scan + leadLength;
          groupBegin[0] = scan;
          groupEnd[0] = inputCursor;
          return true;
        }
        ++scan;
      }
      return false;
    }
  }
  // Each failed attempt hands the pass slots back as it found them, so they are cleared once
  // per search.
  MapGeneralLoops();
  // Rebuilt only when the list differs from the one it was built from: a find-all makes one
  // search per match, and building the set costs more than many a whole search.
  if (wordCharSetSource != wordCharList) {
    wordCharSet.Clear();
    for (char w : wordCharList) {
      if (w != 0) wordCharSet.Add(static_cast<uint8_t>(w));
    }
    wordCharSetSource = wordCharList;
  }
  backtrackPushLimit = 0;  // the first push of the search checks the current bound
  attemptStepLimit = stepLimit > 0
                         ? stepLimit
                         : kBaseSteps + kStepsPerCharacter * static_cast<int64_t>(length + 1);

  // A failed attempt leaves every group slot as it found it (none), so no attempt below needs
  // ResetGroups after it.
  if (searchShortcuts && anchoredStart) return TryMatchAt(start);

  if (searchShortcuts && firstChar != 0) {
    // When the only alternative opens with a literal, a position is worth an attempt only
    // where the whole literal stands.
    std::size_t leadLength = 0;
    const char* lead = LeadingLiteral(program, leadLength);
    const char* scan = start;
    while (scan < end) {
      const void* hit = std::memchr(scan, firstChar, static_cast<std::size_t>(end - scan));
      if (!hit) return false;
      scan = static_cast<const char*>(hit);
      if (lead) {
        if (static_cast<std::size_t>(end - scan) < leadLength) return false;
        if (std::memcmp(scan, lead, leadLength) != 0) {
          ++scan;
          continue;
        }
      }
      if (TryMatchAt(scan)) return true;
      ++scan;
    }
    return false;
  }

  if (searchShortcuts) {
    const TCharSet& set = firstCharSet;
    if (set.Count() == 1 && !set.Has(0)) {
      // One character can begin a match: memchr finds the candidates, as for firstChar.
      int only = 1;
      while (!set.Has(static_cast<uint8_t>(only))) ++only;
      const char* scan = start;
      while (scan < end) {
        const void* hit = std::memchr(scan, only, static_cast<std::size_t>(end - scan));
        if (!hit) return false;
        scan = static_cast<const char*>(hit);
        if (TryMatchAt(scan)) return true;
        ++scan;
      }
      return false;
    }
    uint8_t* run = LeadingRun(program);
    const uint8_t* firstWork = LeadingWorkNode(program);
    const bool boundaryFirst = firstWork && OpCode(firstWork) == opWordBoundary;
    // A case-insensitive literal that opens the only alternative: its first characters, in
    // both cases, are compared here before an attempt is made.
    constexpr std::size_t kFoldedHead = 4;
    uint8_t foldedA[kFoldedHead] = {}, foldedB[kFoldedHead] = {};
    std::size_t foldedLength = 0, ciLength = 0;
    if (firstWork && OpCode(firstWork) == opLiteralCI) {
      const char* literal = LiteralString(firstWork);
      ciLength = std::strlen(literal);
      for (; foldedLength < kFoldedHead && foldedLength < ciLength; ++foldedLength) {
        foldedA[foldedLength] = static_cast<uint8_t>(literal[foldedLength]);
        foldedB[foldedLength] = static_cast<uint8_t>(InvertCase(literal[foldedLength]));
      }
    }
    if (!startTableReady || std::memcmp(startTableSource.bits, set.bits, sizeof set.bits) != 0) {
      for (int c = 0; c < 256; ++c) startTable[c] = set.Has(static_cast<uint8_t>(c)) ? 1 : 0;
      startTableSource = set;
      startTableReady = true;
    }
    const uint8_t* table = startTable;
    for (const char* p = start;; ++p) {
      // Characters that cannot begin a match are passed four at a time; the end is reached one
      // by one, since code 0 there may be in the set.
      const auto* u = reinterpret_cast<const uint8_t*>(p);
      while (end - p >= 4 && (table[u[0]] | table[u[1]] | table[u[2]] | table[u[3]]) == 0) {
        p += 4;
        u += 4;
      }
      if (table[static_cast<uint8_t>(*p)]) {
        bool attempt = true;
        if (boundaryFirst) {
          // The attempt's first test, made here without the cost of an attempt.
          const bool before = p > inputStart && wordCharSet.Has(static_cast<uint8_t>(p[-1]));
          const bool after = p != end && wordCharSet.Has(static_cast<uint8_t>(*p));
          attempt = before != after;
        } else if (foldedLength > 0) {
          // The literal's own test of its first characters; too short a rest cannot match.
          if (static_cast<std::size_t>(end - p) < ciLength) return false;
          for (std::size_t i = 0; i < foldedLength && attempt; ++i) {
            const auto x = static_cast<uint8_t>(p[i]);
            attempt = x == foldedA[i] || x == foldedB[i];
          }
        }
        if (attempt) {
          if (TryMatchAt(p)) return true;
          if (run && p != end) {
            // The attempt at p tried the rest of the pattern after every count of the run it
            // took. A start further inside that run ends its run at the same place, so it
            // would try the rest at some of the same positions only, in the same state, and
            // fail as well: the next start worth an attempt is the run's end.
            inputCursor = p;
            const int32_t taken = RegRepeat(run, kRunUnbounded);
            if (taken > 1) p += taken - 1;
          }
        }
      }
      if (p == end) return false;
    }
  }
  for (const char* p = start;; ++p) {
    if (TryMatchAt(p)) return true;
    if (p == end) return false;
  }
}
