// TAnsweredBy: what answered a search, as LastExecutor says it.
#pragma once

#include <cstdint>

#include "Executor.h"

namespace tregex {

// The engine a search began on and each one it was handed to, in order: "backtrack",
// "backtrack>pikevm", "inner>dfa>nfa-backtrack"; "none" where nothing ran. A search is handed
// on at most twice (TSearcher says where), so three engines are kept.
class TAnsweredBy {
 public:
  void Clear() { code_ = 0; }
  // `engine` takes the search on from the ones before it.
  void Add(TEngine engine) {
    if (code_ < kLongest) code_ = code_ * kEngineCount + static_cast<int32_t>(engine);
  }
  // The names joined by ">", formatted once for each chain (at compile time): the same chain
  // gives the same constant string, which callers may compare by address.
  const char* Text() const;

 private:
  // Every chain is a number whose digits (base kEngineCount, never kNone) are its engines,
  // the first one highest; 0 is the empty chain. kLongest is the least of three digits.
  static constexpr int32_t kLongest = kEngineCount * kEngineCount;
  int32_t code_ = 0;
};

}  // namespace tregex
