// The test-only reads and settings that go through the searcher.
#include "RegexTestAccess.h"

#include <cstring>

#include "LiteralPlan.h"

namespace tregex {

// Both bounds are 1-based: from 1 and lastStart 3 on "abcd" try the starts at "a", "b" and "c".
// The caller keeps lastStart within the subject or just past its end, since only from goes through
// SearchStart's checks.
TExecResult TRegexTestAccess::BacktrackRange(TRegex& re, int32_t from, int32_t lastStart,
                                             const char** resumeAt) {
  // Cleared before SearchStart, which may raise, so that an error leaves no groups of an earlier
  // search behind.
  re.ResetResults();
  const char* start = re.SearchStart(from);
  if (!start) return TExecResult::kNoMatch;
  return re.Searcher().BacktrackRange(*re.program, re.inputBuffer, re.inputLength, start,
                                      re.inputBuffer + (lastStart - 1), resumeAt);
}

// A const read makes no searcher, so 0 also stands for an object that has none yet.
int32_t TRegexTestAccess::GaveUpCode(const TRegex& re) {
  return re.searcher ? re.searcher->GaveUpCode() : 0;
}

int64_t TRegexTestAccess::BacktrackSteps(const TRegex& re) {
  return re.searcher ? re.searcher->BacktrackSteps() : 0;
}

int64_t TRegexTestAccess::AttemptStepBound(const TRegex& re) {
  return re.searcher ? re.searcher->BacktrackBounds().attemptSteps : 0;
}

int64_t TRegexTestAccess::SearchStepBound(const TRegex& re) {
  return re.searcher ? re.searcher->BacktrackBounds().searchSteps : 0;
}

// PlanOnly must run before the sum: it fills the plan read below, and Searcher() makes the object
// that re.searcher then reaches unguarded. Vectors count by capacity, the memory they hold; the
// pattern "abc" counts 4 bytes with its NUL.
std::size_t TRegexTestAccess::PatternBytes(TRegex& re) {
  if (!re.ProgramReady()) return 0;
  re.Searcher().PlanOnly(*re.program);
  const TProgram& p = *re.program;
  const TSearchPlan& plan = p.plan;
  return std::strlen(re.expressionBuffer) + 1 + sizeof(TProgram) +
         static_cast<std::size_t>(p.Size()) + p.nodes.MemoryBytes() + plan.startPairs.capacity() +
         plan.innerLiterals.capacity() * sizeof(int32_t) +
         (plan.literals ? plan.literals->MemoryBytes() : 0) + re.searcher->BoundBytes();
}

int64_t TRegexTestAccess::LinearWork(const TRegex& re) {
  return re.searcher ? re.searcher->LinearWork() : 0;
}

int32_t TRegexTestAccess::NfaStates(const TRegex& re) {
  return re.searcher ? re.searcher->NfaStates() : 0;
}

std::size_t TRegexTestAccess::ExecutorBytes(const TRegex& re) {
  return re.searcher ? re.searcher->EngineBytes() : 0;
}

// Goes through Searcher(), which makes one if needed, so the bound can be set before the first
// search.
void TRegexTestAccess::SetAutomatonWork(TRegex& re, int64_t units) {
  re.Searcher().SetAutomatonWork(units);
}

void TRegexTestAccess::SetDfaCacheBytes(TRegex& re, std::size_t bytes) {
  re.Searcher().SetDfaCacheBytes(bytes);
}

// Slots run 0..14, so n = 15 gives nullptr instead of reading past the array.
const char* TRegexTestAccess::GroupBegin(const TRegex& re, int32_t n) {
  return re.searcher && n >= 0 && n < kGroupSlots ? re.searcher->Groups().begin[n] : nullptr;
}

const char* TRegexTestAccess::GroupEnd(const TRegex& re, int32_t n) {
  return re.searcher && n >= 0 && n < kGroupSlots ? re.searcher->Groups().end[n] : nullptr;
}

}  // namespace tregex
