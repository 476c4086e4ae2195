// The search driver: Exec and ExecPos, the bounds of a search, and the executor that runs it.
#include "Driver.h"

#include <algorithm>

#include "Planner.h"
#include "Regex.h"
#include "RegexTestAccess.h"
#include "Scans.h"
#include "program/Program.h"

namespace {

// The default step bounds. A search whose cost is linear in the subject spends a number of
// steps per character bounded by the size of the pattern, so both bounds grow with the
// program's size; the whole search gets several times what a single attempt may spend, so
// that a linear attempt at a late start still fits after the attempts before it.
constexpr int64_t kAttemptBaseSteps = 1000000;
constexpr int64_t kSearchBaseSteps = 10000000;
constexpr int64_t kSearchStepsFactor = 8;
constexpr int64_t kMinStepsPerCharacter = 16;

}  // namespace

bool TRegex::Exec() { return ExecFrom(1); }

bool TRegex::ExecPos(int32_t offset) { return ExecFrom(offset); }

// Everything a search needs before an executor runs, in the order its errors are raised: the
// program (compiled, planned and bound), the subject and the offset. The first start, or
// nullptr when no start is left (an offset just past the end + 1).
inline const char* TRegex::SearchStart(int32_t offset) {
  if (!ProgramReady()) return nullptr;
  if (!inputBuffer) RaiseError(1005);
  if (offset < 1) RaiseError(1006);
  if (static_cast<std::size_t>(offset) > inputLength + 1) return nullptr;
  // Made at the first search: an object that only compiles needs none.
  if (!searchState) searchState = std::make_unique<TSearchState>(*this);
  if (!program->planned) {
    PlanSearch(*program, wordCharList);
    searchState->backtracker.Bind(*program);
  }
  return inputBuffer + (offset - 1);
}

inline TBacktrackBounds TRegex::SearchBounds() const {
  TBacktrackBounds bounds;
  bounds.stackBytes = backtrackLimit;
  const int64_t perCharacter = std::max<int64_t>(kMinStepsPerCharacter, program->Size());
  const auto positions = static_cast<int64_t>(inputLength + 1);
  bounds.attemptSteps = stepLimit > 0 ? stepLimit : kAttemptBaseSteps + perCharacter * positions;
  bounds.searchSteps = searchStepLimit > 0
                           ? searchStepLimit
                           : kSearchBaseSteps + kSearchStepsFactor * perCharacter * positions;
  bounds.shortcuts = searchShortcuts;
  return bounds;
}

bool TRegex::ExecFrom(int32_t offset) {
  ResetGroups();
  const char* start = SearchStart(offset);
  if (!start) return false;
  const char* end = inputBuffer + inputLength;
  const TSearchPlan& plan = program->plan;
  if (searchShortcuts && plan.mustScan.text) {
    // Every match contains the literal, so a subject without it from `start` on cannot match.
    if (!FindLiteral(start, end, plan.mustScan)) return false;
  }
  const TBacktrackBounds bounds = SearchBounds();
  TGroupSlots& groups = searchState->groups;
  if (searchShortcuts && plan.leadLiteralIsPattern && bounds.attemptSteps >= 8 &&
      bounds.searchSteps >= 8) {
    // The program is one literal: its first occurrence is the match, found by the literal's
    // scan with no executor to run. What an attempt there would find in three steps, one per
    // node, so only bounds too small for that leave it to the backtracker, to be met there.
    const char* at = FindLiteral(start, end, plan.leadScan);
    if (!at) return false;
    groups.begin[0] = at;
    groups.end[0] = at + plan.leadScan.length;
    return true;
  }
  TBacktracker& backtracker = searchState->backtracker;
  backtracker.SetBounds(bounds);
  const char* resumeAt = nullptr;
  const TExecResult result = backtracker.Search({inputBuffer, end, start, end}, groups, &resumeAt);
  // No other executor carries a search on yet: the bound the backtracker met is the error.
  if (result == TExecResult::kGaveUp) RaiseError(backtracker.GaveUpCode());
  return result == TExecResult::kMatch;
}

TExecResult TRegexTestAccess::BacktrackRange(TRegex& re, int32_t from, int32_t lastStart,
                                             const char** resumeAt) {
  re.ResetGroups();
  const char* start = re.SearchStart(from);
  if (!start) return TExecResult::kNoMatch;
  TBacktracker& backtracker = re.searchState->backtracker;
  backtracker.SetBounds(re.SearchBounds());
  const TSearchRange range{re.inputBuffer, re.inputBuffer + re.inputLength, start,
                           re.inputBuffer + (lastStart - 1)};
  return backtracker.Search(range, re.searchState->groups, resumeAt);
}

int32_t TRegexTestAccess::GaveUpCode(const TRegex& re) {
  return re.searchState ? re.searchState->backtracker.GaveUpCode() : 0;
}

const char* TRegexTestAccess::GroupBegin(const TRegex& re, int32_t n) {
  return re.searchState && n >= 0 && n < kGroupSlots ? re.searchState->groups.begin[n] : nullptr;
}

const char* TRegexTestAccess::GroupEnd(const TRegex& re, int32_t n) {
  return re.searchState && n >= 0 && n < kGroupSlots ? re.searchState->groups.end[n] : nullptr;
}
