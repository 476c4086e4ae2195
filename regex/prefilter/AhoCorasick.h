// Many literals at once through an Aho-Corasick automaton over byte classes, with the
// leftmost-first answer an alternation of the literals gives.
//
// The automaton's state is the longest text behind the cursor that begins some literal, so the
// earliest start still alive is known at every step. At each place where literals end, the one
// that began first is a candidate (the first of the list among those beginning there); once a
// candidate is known, the scan goes on only while a start at or before the candidate's is still
// alive, since only such a start can still give a better one.
#pragma once

#include <algorithm>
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
  // the trie's edges and follows failure links while it scans (slower, but a few bytes a
  // character of the literals). A row costs four bytes a class, a hundred and more a state,
  // so the table is for lists of up to some ten thousand words (on English text the scan
  // without it took 1.1 to 1.5 times as long there), not for pasted lists of megabytes.
  static constexpr std::size_t kTableBudget = std::size_t{8} << 20;

  // `cpu` limits the vector path of the skip over bytes that begin no literal; `tableBudget`
  // is kTableBudget but for tests of the slower form.
  TAhoCorasick(const std::vector<TLiteral>& literals,
               const TCaseCompanion& companion = TCaseCompanion(),
               const TCpuFeatures& cpu = HostCpuFeatures(), std::size_t tableBudget = kTableBudget);
  TAhoCorasick(TLiteralList literals, const TCpuFeatures& cpu = HostCpuFeatures(),
               std::size_t tableBudget = kTableBudget);

  // The leftmost-first hit in [from, end): see TLiteralHit.
  TLiteralHit Find(const char* from, const char* end) const;

  std::string Describe() const;
  int32_t StateCount() const { return static_cast<int32_t>(fail.size()); }
  const TLiteralList& List() const { return list; }
  // What the automaton and its list hold, in bytes.
  std::size_t MemoryBytes() const;
  // The share of the bytes of a text, counted per value in `counts` out of `total`, at which
  // the automaton's search stops its skip and steps (every byte where it does not skip).
  double StopShare(const int64_t* counts, int64_t total) const;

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
  void Build(std::size_t tableBudget);
  void MakeClasses();
  void BuildTrie();
  void LinkFailures();
  void MapOutputs();
  void PlanSkip();
  void FillTable(std::size_t tableBudget);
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

  // Per state, the states numbered breadth first, so that the children of a state are
  // neighbours, in the order of their classes; state 0 is the root.
  // levelBegin[d] is the first state of depth d (the last entry is the state count).
  std::vector<int32_t> levelBegin;
  int32_t Depth(int32_t s) const {
    return static_cast<int32_t>(std::upper_bound(levelBegin.begin(), levelBegin.end(), s) -
                                levelBegin.begin()) -
           1;
  }
  std::vector<int32_t> fail;
  std::vector<uint8_t> special;  // a literal may end here (or, when skipping, the root)
  // The trie: the children of state s are the states [childBegin[s], childBegin[s + 1]), and
  // inClass[v] is the class of the edge into v.
  std::vector<int32_t> childBegin;
  std::vector<uint8_t> inClass;
  // When exact: the literal ending here that began first (its length is the list's); -1 for
  // none. Made by BuildTrie as the literal ending at the state itself.
  std::vector<int32_t> outIndex;
  // When verified: the longest state on the failure chain where literals end (-1 for none),
  // the next such state after it, and the literals of each state, ascending.
  std::vector<int32_t> dictFirst;
  std::vector<int32_t> dictNext;
  std::vector<int32_t> literalBegin;  // literals of state s: literalIds[begin[s] .. begin[s+1])
  std::vector<int32_t> literalIds;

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
