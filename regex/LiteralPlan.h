// The literal plans: a program that is an alternation of literals answered by a literal-set scan
// alone; and for the backtracker's start loop, the case-insensitive literal a program's every
// match begins with, found by the case-folded scan, or the literals an alternation's
// alternatives begin with, found by the literal-set scan.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common.h"
#include "Executor.h"
#include "prefilter/FoldedScan.h"
#include "prefilter/LiteralList.h"
#include "prefilter/Literals.h"
#include "prefilter/MultiLiteral.h"

namespace tregex {

class TProgram;

class TLiteralPlan {
 public:
  // The whole search on the scan, answering as the backtracker does: the leftmost start in
  // [from, lastStart] where an alternative matches, and there the first alternative in pattern
  // order that does (not the longest), with every group around the alternation set to it.
  // Only for a plan whose program is such an alternation (TStrategy::kLiterals).
  TExecResult Search(const TSearchRange& range, TGroupSlots& groups) const;

  // The first place in [from, end) where the leading case-insensitive literal, or one of the
  // literals the alternatives begin with, stands; nullptr for none
  // (TSearchPlan::kStartLeadLiterals).
  const char* FindLead(const char* from, const char* end) const {
    return one ? one->Find(from, end) : many->Find(from, end).at;
  }

  std::string Describe() const;
  // What the scans and their tables hold, in bytes.
  std::size_t MemoryBytes() const;

  // The literals in pattern order, as the scan verifies them.
  const TLiteralList& List() const { return one ? one->List() : many->List(); }

  // Everything below is made by PlanLiterals and only read after.
  TCaseCompanion companion;
  // One case-insensitive literal is found by the folded scan, every other set by the
  // multi-literal scan.
  std::unique_ptr<TFoldedLiteralScan> one;
  std::unique_ptr<TMultiLiteralScan> many;
  // The groups around the alternation, innermost first: each spans exactly the literal.
  std::vector<int32_t> groups;
  // "\b" before the literal, after it; the word characters they read.
  bool wordBefore = false;
  bool wordAfter = false;
  TCharSet words;
  // With wordAfter: the literals by the byte they may begin with (both cases), ascending, for
  // the place where the first literal found ends inside a word and a later one may still end
  // at a boundary. Those of byte c are byFirstByte[firstByteBegin[c] .. firstByteBegin[c + 1]).
  std::vector<int32_t> firstByteBegin;
  std::vector<int32_t> byFirstByte;

 private:
  bool Boundary(const TSearchRange& range, const char* at) const;
  // The lowest literal after `index` that stands at `at` and ends at a word boundary, or -1.
  int32_t LaterEndingAtBoundary(const TSearchRange& range, const char* at, int32_t index) const;
};

// Called by the planner after the rest of the plan: sets `plan.literals` where the program has
// one of the shapes above (and the start kind kStartLeadLiterals for the leading literals),
// and leaves the plan as it is otherwise. True where the scan answers the search alone: the
// program is an alternation of literals.
bool PlanLiterals(TProgram& program);

}  // namespace tregex
