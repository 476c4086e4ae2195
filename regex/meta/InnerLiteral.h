// The inner literal: a literal that every match holds at one place of the program's top-level
// sequence A L B, found by its scan, with A's own automaton run backwards from it to where the
// match begins, and the program's forward automaton from there (the searcher's loop,
// InnerSearch.cpp). The nodes that can be L are the planner's (program/InnerLiterals.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Executor.h"
#include "dfa/LazyDfa.h"
#include "nfa/Nfa.h"
#include "prefilter/FoldedScan.h"
#include "prefilter/StartScans.h"
#include "program/InnerLiterals.h"

namespace tregex {

class TProgram;

class TInnerLiteral {
 public:
  // For the first of `nodes` whose A has an automaton, or nullptr with `reason`; the first
  // whose A never takes the literal's first character (in either case for a literal under
  // (?i)), where there is one: then no occurrence of the literal can begin inside A's part of a
  // match, and every match holds the first occurrence at or after its start. Otherwise an
  // occurrence may stand inside A's part (Spans), and the search must allow for a match that
  // begins before an occurrence and holds a later one.
  static std::unique_ptr<TInnerLiteral> Build(
      const TProgram& program, const std::vector<int32_t>& nodes, std::string& reason,
      std::size_t cacheBytes = TLazyDfa::kDefaultCacheBytes);
  TInnerLiteral(const TInnerLiteral&) = delete;
  TInnerLiteral& operator=(const TInnerLiteral&) = delete;

  // The first occurrence of the literal in [from, end), or nullptr.
  const char* Find(const char* from, const char* end) const {
    return folded_ ? folded_->Find(from, end) : FindExact(from, end);
  }
  // Whether A may match some [t, at) with t in [from, at], on the byte before `at` alone: a
  // cheap test that rules out most occurrences before the reverse run is asked.
  bool MayEndAt(const char* from, const char* at) const {
    return matchesEmpty_ || (at > from && lastBytes_[static_cast<uint8_t>(at[-1])]);
  }
  // The leftmost t in [range.from, at] such that A matches [t, at); kNoMatch for none, kGaveUp
  // where A's automaton thrashes.
  TExecResult PrefixStart(const TSearchRange& range, const char* at, const char** begin);
  // The work the reverse runs of a search may spend, and whether they ran out of it
  // (TLazyDfa::BeginSearch).
  void BeginSearch(int64_t* workLeft) { dfa_->BeginSearch(workLeft); }
  bool OverBudget() const { return dfa_->OverBudget(); }
  // The leftmost t in [range.from, at] from which A's automaton can read the text up to `at`
  // (a match of A there, or a way of A that goes on past it); kGaveUp where it thrashes.
  TExecResult ReadStart(const TSearchRange& range, const char* at, const char** begin);
  // The bytes the last of these two reverse runs read.
  int64_t LastScanned() const { return dfa_->LastReverseScanned(); }
  // Whether an occurrence may stand inside A's part of a match; whether the literal ends the
  // program (nothing after it but the end).
  bool Spans() const { return spans_; }
  bool Suffix() const { return suffix_; }

  int32_t Node() const { return node_; }
  std::size_t Length() const { return literal_.size(); }
  // "\"=\" (at 63; the part before it 6 states, 2 byte classes)"
  std::string Describe() const;
  std::size_t MemoryBytes() const { return dfa_->MemoryBytes(); }

 private:
  TInnerLiteral() = default;
  const char* FindExact(const char* from, const char* end) const;
  void MapLastBytes();

  int32_t node_ = 0;
  std::string literal_;
  TLiteralScan exact_;  // points into literal_
  std::unique_ptr<TFoldedLiteralScan> folded_;
  // A's program (the bytes before the literal's node, then opEnd in its place), its NFA and
  // its automaton, which reads the NFA and so is dropped first.
  std::vector<uint8_t> prefix_;
  std::unique_ptr<TNfa> nfa_;
  std::unique_ptr<TLazyDfa> dfa_;
  // What A's last character can be (every assertion after it taken as holding), and whether
  // A can match empty text (then any place may end it).
  bool lastBytes_[256] = {};
  bool matchesEmpty_ = false;
  bool spans_ = false;
  bool suffix_ = false;
};

}  // namespace tregex
