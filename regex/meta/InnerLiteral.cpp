// The inner literal's automaton: the part of the program before the literal, and its scan.
#include "meta/InnerLiteral.h"

#include "prefilter/Literals.h"
#include "prefilter/StartScans.h"
#include "program/ByteFormat.h"
#include "program/Program.h"

namespace tregex {
namespace {

// The literal nodes that follow the one at `node` with nothing that takes a character or
// chooses between them (group openings and closings, single alternatives, comments), of the
// same kind: every match holds their text right after the first's, so the scan looks for all of
// it ("\\.example\\.com" is four nodes, " (Holmes)" two). `suffix`: nothing but the end, and
// nodes that take nothing, comes after them.
std::string JoinedLiteral(const uint8_t* bytes, int32_t size, int32_t node, bool& suffix) {
  const uint8_t kind = OpCode(bytes + node);
  std::string text = LiteralString(bytes + node);
  int64_t at = node;
  suffix = false;
  for (int32_t hops = 0; hops < 256; ++hops) {
    const int32_t link = NodeLink(bytes + at);
    if (link <= 0 || at + link + NodeHeaderSize > size) return text;
    at += link;
    uint8_t op = OpCode(bytes + at);
    if (op == opEnd) {
      suffix = true;
      return text;
    }
    if (op == opBranch) {
      const int32_t next = NodeLink(bytes + at);
      if (next > 0 && at + next + NodeHeaderSize <= size && OpCode(bytes + at + next) == opBranch)
        return text;  // a choice
      // One alternative: its first node is right behind the header.
      at += NodeHeaderSize;
      if (at + NodeHeaderSize > size) return text;
      op = OpCode(bytes + at);
    }
    if (op == kind && at + NodeHeaderSize < size && bytes[at + NodeHeaderSize] != 0) {
      text += LiteralString(bytes + at);
    } else if (!IsOpOpen(op) && !IsOpClose(op) && op != opComment) {
      return text;
    }
  }
  return text;
}

// Literals this short are found so often that, where the part before one may hold it too, the
// plain forward DFA passes the text faster than the reverse runs from every occurrence.
constexpr std::size_t kShortestSpanningLiteral = 2;

}  // namespace

std::unique_ptr<TInnerLiteral> TInnerLiteral::Build(const TProgram& program,
                                                    const std::vector<int32_t>& nodes,
                                                    std::string& reason, std::size_t cacheBytes) {
  const uint8_t* bytes = program.Bytes();
  const TMatchSettings& match = program.match;
  reason = "no literal cuts the program in two";
  std::unique_ptr<TInnerLiteral> spanning;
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
    bool suffix = false;
    inner->literal_ = JoinedLiteral(bytes, program.Size(), node, suffix);
    const bool folded = OpCode(bytes + node) == opLiteralCI;
    const auto first = static_cast<uint8_t>(inner->literal_[0]);
    const auto other =
        folded ? static_cast<uint8_t>(match.InvertCase(static_cast<char>(first))) : first;
    bool takesFirst = false;
    for (int32_t s = 0; s < inner->nfa_->StateCount() && !takesFirst; ++s) {
      const TNfa::TState& state = inner->nfa_->State(s);
      takesFirst = inner->nfa_->TakesCode(state, first) || inner->nfa_->TakesCode(state, other);
    }
    // An occurrence could then begin inside A's part of a match, and a match that holds a
    // later occurrence could begin before the first one's start: kept in case no node is free
    // of that.
    if (takesFirst && inner->literal_.size() < kShortestSpanningLiteral) {
      reason = "the part before the literal can take its first character, and it is too short";
      continue;
    }
    if (takesFirst && spanning && spanning->literal_.size() >= inner->literal_.size()) continue;
    inner->spans_ = takesFirst;
    inner->suffix_ = suffix;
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
    if (!takesFirst) return inner;
    spanning = std::move(inner);
  }
  if (spanning) reason.clear();
  return spanning;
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

TExecResult TInnerLiteral::ReadStart(const TSearchRange& range, const char* at,
                                     const char** begin) {
  return dfa_->FindPrefixStartBefore(range, at, begin);
}

std::string TInnerLiteral::Describe() const {
  return "\"" + literal_ + "\" (at " + std::to_string(node_) + (folded_ ? ", either case" : "") +
         "; the part before it " + std::to_string(nfa_->StateCount()) + " states, " +
         std::to_string(dfa_->ClassCount()) + " byte classes" +
         (spans_ ? ", and it may hold the literal" : "") + ")";
}

}  // namespace tregex
