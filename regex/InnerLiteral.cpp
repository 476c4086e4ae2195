// The inner literal: the nodes that can drive a search, the automaton of the part before one,
// and the search loop that finds the literal, runs that part backwards and the program forwards.
#include "InnerLiteral.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Driver.h"
#include "Regex.h"
#include "Scans.h"
#include "prefilter/Literals.h"
#include "program/ByteFormat.h"
#include "program/Program.h"

namespace tregex {

namespace {

// The bytes the anchored forward runs of one search may read, beyond what the search has
// advanced, before the rest of it goes to the plain forward DFA: each failed run may read far
// past its literal (".*X" behind it), and a run per occurrence would then be quadratic.
constexpr int64_t kForwardReadFactor = 4;
constexpr int64_t kForwardReadBase = 64 << 10;

// The name of a search the loop handed on, by what answered it then.
const char* AfterInner(const char* by) {
  static const char* const kNames[][2] = {{"dfa", "inner>dfa"},
                                          {"dfa>pikevm", "inner>dfa>pikevm"},
                                          {"dfa>nfa-backtrack", "inner>dfa>nfa-backtrack"},
                                          {"pikevm", "inner>pikevm"},
                                          {"nfa-backtrack", "inner>nfa-backtrack"}};
  for (const auto& name : kNames) {
    if (std::strcmp(name[0], by) == 0) return name[1];
  }
  return by;
}

}  // namespace

std::vector<int32_t> InnerLiteralNodes(const uint8_t* bytes, int32_t size) {
  std::vector<int32_t> found;
  if (!bytes || size < 1 + 3 * NodeHeaderSize || bytes[0] != ProgramMagic ||
      OpCode(bytes + 1) != opBranch)
    return found;
  // One alternative, whose chain ends at the final opEnd that byte 1 also leads to.
  const int32_t top = NodeLink(bytes + 1);
  if (top <= 0 || int64_t{1} + top + NodeHeaderSize != size || OpCode(bytes + 1 + top) != opEnd ||
      NodeLink(bytes + 1 + top) != 0)
    return found;
  // Per node, in address order: its offset, the highest place it leads to (a link's target
  // counts as itself, an operand behind its header as one past itself: the literal may be
  // linked to, never be another node's operand) and the lowest place it leads to.
  std::vector<int32_t> offsets;
  std::vector<int64_t> highest, lowest;
  for (int32_t at = 1; at < size;) {
    if (size - at < NodeHeaderSize) return {};
    const uint8_t* node = bytes + at;
    const uint8_t op = OpCode(node);
    const int32_t nodeSize = NodeSize(node, bytes + size);
    if (!IsKnownOpcode(op) || nodeSize > size - at) return {};
    int64_t high = -1, low = size;
    const auto leads = [&](int64_t target, bool operand) {
      high = std::max(high, operand ? target + 1 : target);
      low = std::min(low, target);
    };
    if (NodeLink(node) != 0 && at != 1) leads(int64_t{at} + NodeLink(node), false);
    if (op == opBranch || op == opLoopEntry) leads(int64_t{at} + NodeHeaderSize, true);
    if (IsSimpleRepeat(op)) leads(RepeatOperand(node) - bytes, true);
    if (op == opLoop || op == opLoopLazy) leads(int64_t{at} + LoopBodyOffset(node), false);
    offsets.push_back(at);
    highest.push_back(high);
    lowest.push_back(low);
    at += nodeSize;
  }
  const std::size_t count = offsets.size();
  std::vector<int64_t> lowestFrom(count + 1, size);
  for (std::size_t k = count; k-- > 0;) lowestFrom[k] = std::min(lowestFrom[k + 1], lowest[k]);
  int64_t highestBefore = -1;
  for (std::size_t k = 0; k < count && found.size() < kMaxInnerCandidates; ++k) {
    const int32_t at = offsets[k];
    const uint8_t op = OpCode(bytes + at);
    if ((op == opLiteral || op == opLiteralCI) && at != 1 + NodeHeaderSize &&
        bytes[at + NodeHeaderSize] != 0 && NodeLink(bytes + at) > 0 && highestBefore <= at &&
        lowestFrom[k] > at)
      found.push_back(at);
    highestBefore = std::max(highestBefore, highest[k]);
  }
  return found;
}

std::unique_ptr<TInnerLiteral> TInnerLiteral::Build(const TProgram& program,
                                                    const std::vector<int32_t>& nodes,
                                                    std::string& reason, std::size_t cacheBytes) {
  const uint8_t* bytes = program.Bytes();
  const TMatchSettings& match = program.match;
  reason = "no literal cuts the program in two";
  for (const int32_t node : nodes) {
    std::unique_ptr<TInnerLiteral> inner(new TInnerLiteral());
    inner->node_ = node;
    // The nodes before the literal are self-contained, and their links are relative: copied
    // at the same offsets, with opEnd where the literal stood, they are A's program, whose
    // ways end where they reached the literal.
    inner->prefix_.assign(bytes, bytes + node);
    inner->prefix_.insert(inner->prefix_.end(), {opEnd, 0, 0, 0, 0});
    SetNodeLink(inner->prefix_.data() + 1, node - 1);
    std::string why;
    inner->nfa_ =
        TNfa::Build(inner->prefix_.data(), static_cast<int32_t>(inner->prefix_.size()), match, why);
    if (!inner->nfa_) {
      reason = "the part before the literal has no automaton (" + why + ")";
      continue;
    }
    inner->literal_ = LiteralString(bytes + node);
    const bool folded = OpCode(bytes + node) == opLiteralCI;
    const auto first = static_cast<uint8_t>(inner->literal_[0]);
    const auto other =
        folded ? static_cast<uint8_t>(match.InvertCase(static_cast<char>(first))) : first;
    bool takesFirst = false;
    for (int32_t s = 0; s < inner->nfa_->StateCount() && !takesFirst; ++s) {
      const TNfa::TState& state = inner->nfa_->State(s);
      takesFirst = inner->nfa_->TakesCode(state, first) || inner->nfa_->TakesCode(state, other);
    }
    if (takesFirst) {
      // An occurrence could then begin inside A's part of a match, and a match that holds a
      // later occurrence could begin before the first one's start.
      reason = "the part before the literal can take its first character";
      continue;
    }
    inner->dfa_ = TLazyDfa::Build(*inner->nfa_, why, cacheBytes);
    if (!inner->dfa_) {
      reason = "the part before the literal has no DFA (" + why + ")";
      continue;
    }
    bool folds = false;
    const TCaseCompanion companion(match.caseInverter, match.caseInverterContext);
    for (const char c : inner->literal_)
      folds = folds || (folded && companion(static_cast<uint8_t>(c)) != static_cast<uint8_t>(c));
    if (folds)
      inner->folded_ = std::make_unique<TFoldedLiteralScan>(inner->literal_, companion);
    else
      inner->exact_ = PlanLiteralScan(inner->literal_.data(), inner->literal_.size());
    inner->MapLastBytes();
    reason.clear();
    return inner;
  }
  return nullptr;
}

void TInnerLiteral::MapLastBytes() {
  const TNfa& nfa = *nfa_;
  const int32_t count = nfa.StateCount();
  // The states that reach the match without consuming, found backwards from it over the ways
  // that consume nothing.
  std::vector<std::vector<int32_t>> into(static_cast<std::size_t>(count));
  std::vector<int32_t> todo;
  for (int32_t s = 0; s < count; ++s) {
    const TNfa::TState& state = nfa.State(s);
    if (state.kind == TNfa::kMatch) todo.push_back(s);
    if (state.kind == TNfa::kSplit) into[static_cast<std::size_t>(state.alt)].push_back(s);
    if (state.kind == TNfa::kSplit || state.kind == TNfa::kSave || state.kind == TNfa::kAssert)
      into[static_cast<std::size_t>(state.next)].push_back(s);
  }
  std::vector<uint8_t> ends(static_cast<std::size_t>(count), 0);
  for (const int32_t s : todo) ends[static_cast<std::size_t>(s)] = 1;
  while (!todo.empty()) {
    const int32_t s = todo.back();
    todo.pop_back();
    for (const int32_t from : into[static_cast<std::size_t>(s)]) {
      if (ends[static_cast<std::size_t>(from)]) continue;
      ends[static_cast<std::size_t>(from)] = 1;
      todo.push_back(from);
    }
  }
  for (int32_t s = 0; s < count; ++s) {
    const TNfa::TState& state = nfa.State(s);
    if (state.kind != TNfa::kByte || !ends[static_cast<std::size_t>(state.next)]) continue;
    for (int c = 0; c < 256; ++c)
      lastBytes_[c] = lastBytes_[c] || nfa.TakesCode(state, static_cast<uint8_t>(c));
  }
  matchesEmpty_ = nfa.MatchesEmpty() || ends[static_cast<std::size_t>(nfa.Start())];
}

const char* TInnerLiteral::FindExact(const char* from, const char* end) const {
  return FindLiteral(from, end, exact_);
}

TExecResult TInnerLiteral::PrefixStart(const TSearchRange& range, const char* at,
                                       const char** begin) {
  return dfa_->FindStartBefore(range, at, begin);
}

std::string TInnerLiteral::Describe() const {
  return "\"" + literal_ + "\" (at " + std::to_string(node_) + (folded_ ? ", either case" : "") +
         "; the part before it " + std::to_string(nfa_->StateCount()) + " states, " +
         std::to_string(dfa_->ClassCount()) + " byte classes)";
}

// The inner literal's automaton for the program, made at the first call; nullptr where no
// candidate node makes the loop exact or memory runs out, for good: the reason stays.
TInnerLiteral* TRegex::ProgramInner() {
  TSearchState& state = *searchState;
  if (!state.innerTried) {
    state.innerTried = true;
    try {
      state.inner = TInnerLiteral::Build(*program, program->plan.innerLiterals, state.innerRefusal,
                                         state.dfaCacheBytes);
    } catch (const std::bad_alloc&) {
      state.inner.reset();
      state.innerRefusal = "out of memory";
    }
  }
  return state.inner.get();
}

// The search A L B from its first occurrence of L on. Every match holds the first occurrence
// at or after its start (Build makes sure of it), so with i that occurrence from `pos` on, the
// matches that begin in [pos, i] are those where A matches [t, i): the leftmost such t is the
// only start there worth a forward run, and where that fails, every later t in [pos, i] would
// need the same B after the same L, which has just failed. Either way the search goes on past
// i. Where an automaton thrashes, or the forward runs read too much, the rest of the search
// goes to the program's own DFA (or the linear executors) from the first start not decided.
TExecResult TRegex::RunInner(const TSearchRange& range) {
  TSearchState& state = *searchState;
  TInnerLiteral& inner = *state.inner;
  TLazyDfa& dfa = *state.dfa;
  const char* const last = std::min(range.lastStart, range.subjectEnd);
  const char* pos = range.from;
  const char* handOnAt = nullptr;
  const char* begin = nullptr;
  const char* end = nullptr;
  int64_t forwardRead = 0;
  bool matched = false;
  try {
    while (pos <= last && !handOnAt) {
      const char* at = inner.Find(pos, range.subjectEnd);
      if (!at) break;
      if (!inner.MayEndAt(pos, at)) {
        pos = at + 1;
        continue;
      }
      TExecResult r =
          inner.PrefixStart({range.subjectStart, range.subjectEnd, pos, at}, at, &begin);
      if (r == TExecResult::kGaveUp) {
        state.innerGaveUp = true;
        handOnAt = pos;
        break;
      }
      if (r == TExecResult::kMatch) {
        if (begin > last) break;
        r = dfa.FindAnchoredEnd({range.subjectStart, range.subjectEnd, begin, begin}, &end);
        if (r == TExecResult::kGaveUp) {
          state.dfaGaveUp = true;
          handOnAt = begin;
          break;
        }
        if (r == TExecResult::kMatch) {
          matched = true;
          break;
        }
        forwardRead += dfa.LastScanned();
      }
      pos = at + 1;
      if (forwardRead > kForwardReadFactor * (pos - range.from) + kForwardReadBase) handOnAt = pos;
    }
  } catch (const std::bad_alloc&) {
    // A cache that cannot grow is one that thrashes; nothing from `pos` on was decided.
    state.innerGaveUp = true;
    handOnAt = pos;
  }
  if (handOnAt) {
    TSearchRange rest = range;
    rest.from = handOnAt;
    const TExecResult r = state.dfaGaveUp ? RunLinear(rest, false) : RunDfa(rest);
    state.answeredBy = AfterInner(state.answeredBy);
    return r;
  }
  state.answeredBy = TInnerLiteral::kName;
  if (!matched) return TExecResult::kNoMatch;
  if (program->nfa->SlotCount() == 2) {
    state.groups.begin[0] = begin;
    state.groups.end[0] = end;
    return TExecResult::kMatch;
  }
  const TExecResult r = RunWindow(range, begin, end);
  // RunWindow names the DFA where its groups agree; anything else is its own hand-over.
  if (std::strcmp(state.answeredBy, "dfa") == 0) state.answeredBy = TInnerLiteral::kName;
  return r;
}

}  // namespace tregex
