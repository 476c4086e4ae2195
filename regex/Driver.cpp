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
  // Each failed attempt hands the pass slots back as it found them, so they are cleared once
  // per search.
  MapGeneralLoops();
  wordCharSet.Clear();
  for (char w : wordCharList) {
    if (w != 0) wordCharSet.Add(static_cast<uint8_t>(w));
  }
  backtrackPushLimit = 0;  // the first push of the search checks the current bound
  attemptStepLimit = stepLimit > 0
                         ? stepLimit
                         : kBaseSteps + kStepsPerCharacter * static_cast<int64_t>(length + 1);

  // A failed attempt leaves every group slot as it found it (none), so no attempt below needs
  // ResetGroups after it.
  if (searchShortcuts && anchoredStart) return TryMatchAt(start);

  if (searchShortcuts && firstChar != 0) {
    const char* scan = start;
    while (scan < end) {
      const void* hit = std::memchr(scan, firstChar, static_cast<std::size_t>(end - scan));
      if (!hit) return false;
      scan = static_cast<const char*>(hit);
      if (TryMatchAt(scan)) return true;
      ++scan;
    }
    return false;
  }

  if (searchShortcuts) {
    for (const char* p = start;; ++p) {
      if (firstCharSet.Has(static_cast<uint8_t>(*p)) && TryMatchAt(p)) return true;
      if (p == end) return false;
    }
  }
  for (const char* p = start;; ++p) {
    if (TryMatchAt(p)) return true;
    if (p == end) return false;
  }
}
