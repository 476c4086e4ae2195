// TLazyEngine: an engine the searcher builds the first time a search needs it.
#pragma once

#include <memory>
#include <new>
#include <string>

namespace tregex {

// One engine of a program, in the states the searcher needs to know: not tried yet; built
// (at the first search that needs it) and kept for the program's life; refused by its builder,
// with the builder's reason, for good (out of memory is such a refusal); or given up on after
// it thrashed, so that the program's later searches run as they would without it. Reset forgets
// all of it with the program. Every engine the searcher keeps is one of these, so that the
// composing code never repeats these states, and one Reset each drops them.
template <typename T>
class TLazyEngine {
 public:
  // The engine, built at the first call by `build(reason)`, which gives it or nullptr with the
  // reason; nullptr for a refused one.
  template <typename TBuild>
  T* Get(TBuild&& build) {
    if (!tried_) Build(build);
    return engine_.get();
  }
  // The engine once built, without building it.
  T* Built() const { return engine_.get(); }
  bool Refused() const { return tried_ && !engine_; }
  const std::string& Refusal() const { return refusal_; }
  // Whether it thrashed on an earlier search of the program: a search planned on it then
  // begins on what comes after it, since it would thrash again before handing over.
  bool GaveUp() const { return gaveUp_; }
  void GiveUp() { gaveUp_ = true; }
  void Reset() {
    engine_.reset();
    tried_ = false;
    gaveUp_ = false;
    refusal_.clear();
  }

 private:
  // Out of line and cold: a search asks for each engine every time, and builds it once.
  template <typename TBuild>
#if defined(__GNUC__)
  __attribute__((noinline, cold))
#endif
  void
  Build(TBuild& build) {
    tried_ = true;
    try {
      engine_ = build(refusal_);
    } catch (const std::bad_alloc&) {
      engine_.reset();
      refusal_ = "out of memory";
    }
  }

  std::unique_ptr<T> engine_;
  bool tried_ = false;
  bool gaveUp_ = false;
  std::string refusal_;
};

}  // namespace tregex
