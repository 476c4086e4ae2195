// An engine by its name, as tvregex and the tests give it.
#include "Executor.h"

#include <string>

namespace tregex {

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
