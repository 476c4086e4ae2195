// The planner's view of a program, as DescribePlan and tvregex dump print it.
#include <string>

#include "LiteralPlan.h"
#include "meta/Searcher.h"

namespace tregex {

// The strategy a search begins on when nothing rules one out but the engines the program
// cannot have (no shortcut off, no bound too small, no test's choice, no automaton given up
// on), then the NFA and the automata that strategy needs, or why they are none.
std::string TSearcher::DescribePlan(TProgram& program) {
  Prepare(program);
  const TStrategies& allowed = program.plan.strategies;
  const TNfa* nfa = Nfa();
  const bool dfaFirst = nfa && allowed.Allows(TStrategy::kDfa);
  const bool innerFirst = nfa && allowed.Allows(TStrategy::kInner);
  const TLazyDfa* dfa = dfaFirst || innerFirst ? Dfa() : nullptr;
  const TInnerLiteral* inner = innerFirst && dfa ? Inner() : nullptr;
  std::string out = "plan: ";
  if (allowed.Allows(TStrategy::kLiteral)) {
    out += std::string("literal (") + allowed.Reason(TStrategy::kLiteral) + ")";
  } else if (allowed.Allows(TStrategy::kLiterals)) {
    out += "literals (" + program.plan.literals->Describe() + ")";
  } else if (inner) {
    out += "inner literal " + inner->Describe() +
           ": found by its scan, the part before it run backwards to the match's start, then "
           "the lazy DFA forwards from there and the groups on that start";
  } else if (dfa && dfaFirst) {
    out += std::string("lazy DFA for the match's bounds, then its groups on that start (") +
           allowed.Reason(TStrategy::kDfa) + ")";
  } else if (nfa && allowed.Allows(TStrategy::kLinear)) {
    out += std::string("linear executor at once (") + allowed.Reason(TStrategy::kLinear) + ")";
  } else if (nfa) {
    out += "backtrack, handing over to a linear executor at its bounds";
  } else {
    out += "backtrack alone, its bounds ending a search in 1016 or 1017";
  }
  out += "\nnfa: ";
  if (nfa) {
    out += std::to_string(nfa->StateCount()) + " states, " + std::to_string(nfa->SlotCount()) +
           " slots\n";
  } else {
    out += "none (" + nfa_.Refusal() + ")\n";
  }
  if (dfa) {
    out += "dfa: " + std::to_string(dfa->ClassCount()) + " byte classes, " +
           std::to_string(dfaCacheBytes_) + " bytes of cache each way\n";
  } else if (dfaFirst || innerFirst) {
    out += "dfa: none (" + dfa_.Refusal() + ")\n";
  }
  if (innerFirst && dfa && !inner) out += "inner literal: none (" + inner_.Refusal() + ")\n";
  return out;
}

}  // namespace tregex
