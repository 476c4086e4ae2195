// Many literals at once through an Aho-Corasick automaton over byte classes, with the
// leftmost-first answer an alternation of the literals gives.
//
// The automaton's state is the longest text behind the cursor that begins some literal, so the
// earliest start still alive is known at every step. At each place where literals end, the one
// that began first is a candidate (the first of the list among those beginning there); once a
// candidate is known, the scan goes on only while a start at or before the candidate's is still
// alive, since only such a start can still give a better one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "prefilter/ByteScan.h"
#include "prefilter/Cpu.h"
#include "prefilter/LiteralList.h"
#include "prefilter/Literals.h"

namespace tregex {

class TAhoCorasick {
 public:
  // The most memory the table of all transitions may take; beyond it the automaton keeps only
  // the trie's edges and follows failure links while it scans (slower, but bounded by the size
  // of the literals).
  static constexpr std::size_t kTableBudget = std::size_t{32} << 20;

  // `cpu` limits the vector path of the skip over bytes that begin no literal; `tableBudget`
  // is kTableBudget but for tests of the slower form.
  TAhoCorasick(const std::vector<TLiteral>& literals,
               const TCaseCompanion& companion = TCaseCompanion(),
               const TCpuFeatures& cpu = HostCpuFeatures(), std::size_t tableBudget = kTableBudget);

  // The leftmost-first hit in [from, end): see TLiteralHit.
  TLiteralHit Find(const char* from, const char* end) const;

  std::string Describe() const;
  int32_t StateCount() const { return static_cast<int32_t>(depth.size()); }

 private:
  struct TDense;
  struct TSparse;
  template <class TStepper>
  TLiteralHit Search(const TStepper& stepper, const char* from, const char* end) const;
  // Takes the best literal ending just before `p` in state s into (bestAt, bestIndex) when it
  // is better: an earlier start, or the same start and a lower index.
  void Consider(int32_t s, const char* p, const char* end, const char*& bestAt,
                int32_t& bestIndex) const;
  // The state after state s takes a byte of class k, along failure links.
  int32_t GotoClass(int32_t s, uint8_t k) const;
  // The steps of building, in order.
  using TEdges = std::vector<std::vector<std::pair<uint8_t, int32_t>>>;
  void MakeClasses();
  void BuildTrie(TEdges& edges, std::vector<std::vector<int32_t>>& ends);
  std::vector<int32_t> LinkFailures(const TEdges& edges);
  void MapOutputs(const std::vector<std::vector<int32_t>>& ends, const std::vector<int32_t>& order);
  void PlanSkip(const std::vector<std::pair<uint8_t, int32_t>>& rootEdges);
  void FillTable(const TEdges& edges, const std::vector<int32_t>& order, std::size_t tableBudget);
  // The next place at or after p where a byte that begins some literal stands, or end.
  const char* Skip(const char* p, const char* end) const;

  TLiteralList list;
  TScanPath path = TScanPath::plain;
  // Case companions share a class, and so do all bytes no literal holds (class 0). Where every
  // literal character matches exactly the bytes of its class, an automaton state that ends a
  // literal is a hit with no check; otherwise (a case-sensitive literal beside a folded one on
  // the same letter, or a companion that is not its own inverse) each one is verified.
  uint8_t classOf[256] = {};
  int32_t classCount = 1;
  bool exact = true;

  // Per state; state 0 is the root.
  std::vector<int32_t> depth;
  std::vector<int32_t> fail;
  std::vector<uint8_t> special;  // a literal may end here (or, when skipping, the root)
  // When exact: the literal ending here that began first, and its length; -1 for none.
  std::vector<int32_t> outIndex;
  std::vector<int32_t> outLength;
  // When verified: the longest state on the failure chain where literals end (-1 for none),
  // the next such state after it, and the literals of each state, ascending.
  std::vector<int32_t> dictFirst;
  std::vector<int32_t> dictNext;
  std::vector<int32_t> literalBegin;  // literals of state s: literalIds[begin[s] .. begin[s+1])
  std::vector<int32_t> literalIds;

  // The trie's edges by class, ascending, for the sparse form: edges of state s are
  // [edgeBegin[s], edgeBegin[s+1]).
  std::vector<int32_t> edgeBegin;
  std::vector<uint8_t> edgeClass;
  std::vector<int32_t> edgeTarget;

  // The dense form: row s at s << shift; an entry is the target's row offset, with bit 0 set
  // when the target is special (rows are at least two entries apart, so bit 0 is free).
  std::vector<uint32_t> table;
  int shift = 1;

  enum class TSkip : uint8_t { none, fewBytes, table };
  TSkip skip = TSkip::none;
  uint8_t skipBytes[3] = {};
  bool startByte[256] = {};
};

}  // namespace tregex
