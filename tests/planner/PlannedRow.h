// One row of the planner's tables of searches: the pattern, the subject and the offset, the
// match expected with every group, and the executor expected to answer; and the backtracker's
// own answer to it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "Regex.h"
#include "RegexTestAccess.h"
#include "SearchOutcome.h"

namespace tvf_planner {

struct Row {
  const char* pattern;
  std::string subject;
  int32_t offset;
  const char* expected;            // every group
  const char* answeredBy = "dfa";  // LastExecutor of the planned search
};

inline std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << r.pattern << " from " << r.offset;
}

// The row's search on the backtracker alone, without the search shortcuts: the answer every
// strategy must give.
inline tvf_test::Outcome Backtracked(const Row& r) {
  tregex::TRegex re;
  tregex::TRegexTestAccess::SetExecutorChoice(re, tregex::TExecutorChoice::kBacktrack);
  tregex::TRegexTestAccess::SetSearchShortcuts(re, false);
  re.SetExpression(r.pattern);
  re.SetInputString(r.subject);
  return tvf_test::Run(re, r.offset, tvf_test::kSlots);
}

}  // namespace tvf_planner
