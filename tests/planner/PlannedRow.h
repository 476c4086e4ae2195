// One row of the planner's tables of searches: the pattern, the subject and the offset, the
// match expected with every group, and the executor expected to answer.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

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

}  // namespace tvf_planner
