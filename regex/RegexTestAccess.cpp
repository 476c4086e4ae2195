// The test-only reads and settings that go through the searcher.
#include "RegexTestAccess.h"

namespace tregex {

TExecResult TRegexTestAccess::BacktrackRange(TRegex& re, int32_t from, int32_t lastStart,
                                             const char** resumeAt) {
  re.ResetResults();
  const char* start = re.SearchStart(from);
  if (!start) return TExecResult::kNoMatch;
  return re.Searcher().BacktrackRange(*re.program, re.inputBuffer, re.inputLength, start,
                                      re.inputBuffer + (lastStart - 1), resumeAt);
}

int32_t TRegexTestAccess::GaveUpCode(const TRegex& re) {
  return re.searcher ? re.searcher->GaveUpCode() : 0;
}

int64_t TRegexTestAccess::BacktrackSteps(const TRegex& re) {
  return re.searcher ? re.searcher->BacktrackSteps() : 0;
}

std::size_t TRegexTestAccess::ExecutorBytes(const TRegex& re) {
  return re.searcher ? re.searcher->EngineBytes() : 0;
}

void TRegexTestAccess::SetDfaCacheBytes(TRegex& re, std::size_t bytes) {
  re.Searcher().SetDfaCacheBytes(bytes);
}

const char* TRegexTestAccess::GroupBegin(const TRegex& re, int32_t n) {
  return re.searcher && n >= 0 && n < kGroupSlots ? re.searcher->Groups().begin[n] : nullptr;
}

const char* TRegexTestAccess::GroupEnd(const TRegex& re, int32_t n) {
  return re.searcher && n >= 0 && n < kGroupSlots ? re.searcher->Groups().end[n] : nullptr;
}

}  // namespace tregex
