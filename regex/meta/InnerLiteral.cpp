// The inner literal's automaton: the part of the program before the literal, and its scan.
#include "meta/InnerLiteral.h"

#include "prefilter/Literals.h"
#include "prefilter/StartScans.h"
#include "program/ByteFormat.h"
#include "program/Program.h"

namespace tregex {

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

}  // namespace tregex
