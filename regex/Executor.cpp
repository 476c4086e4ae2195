// The engines' names: the one table LastExecutor, tvregex and the tests read.
#include "Executor.h"

#include <string>

namespace tregex {
namespace {

constexpr const char* kEngineNames[kEngineCount] = {
    "none", "literal", "literals", "inner", "dfa", "backtrack", "pikevm", "nfa-backtrack",
};

}  // namespace

const char* EngineName(TEngine engine) { return kEngineNames[static_cast<int32_t>(engine)]; }

bool EngineNamed(const std::string& name, TEngine& engine) {
  for (int32_t e = 0; e < kEngineCount; ++e) {
    if (name == kEngineNames[e]) {
      engine = static_cast<TEngine>(e);
      return true;
    }
  }
  return false;
}

}  // namespace tregex
