// The texts of the answered-by chains, made once for every chain.
#include "meta/AnsweredBy.h"

#include <string>
#include <vector>

namespace tregex {
namespace {

constexpr int32_t kChains = kEngineCount * kEngineCount * kEngineCount;

std::vector<std::string> ChainTexts() {
  std::vector<std::string> texts(kChains);
  for (int32_t code = 0; code < kChains; ++code) {
    std::string text;
    for (int32_t rest = code; rest != 0; rest /= kEngineCount) {
      const std::string name = EngineName(static_cast<TEngine>(rest % kEngineCount));
      text = text.empty() ? name : name + ">" + text;
    }
    texts[static_cast<std::size_t>(code)] = text.empty() ? EngineName(TEngine::kNone) : text;
  }
  return texts;
}

}  // namespace

const char* TAnsweredBy::Text() const {
  static const std::vector<std::string> texts = ChainTexts();
  return texts[static_cast<std::size_t>(code_)].c_str();
}

}  // namespace tregex
