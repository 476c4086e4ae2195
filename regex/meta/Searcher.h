// TSearcher: how the searches of one TRegex run: the strategy its program's plan chose, the
// engines, each built when a search first needs it, and the hand-overs from one to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Common.h"
#include "Executor.h"
#include "Planner.h"
#include "backtrack/Backtracker.h"
#include "dfa/LazyDfa.h"
#include "meta/AnsweredBy.h"
#include "meta/InnerLiteral.h"
#include "meta/LazyEngine.h"
#include "nfa/Nfa.h"
#include "nfa/NfaBacktracker.h"
#include "nfa/PikeVM.h"
#include "program/Program.h"

namespace tregex {

// The executor or strategy a test forces every search onto instead of the plan's decision
// (RegexTestAccess.h). Each has its engine's value and name; kPlanned is none. An executor is
// forced wherever the program has what it runs on; a strategy wherever the plan admits it and
// its engines build, the search running as planned otherwise.
enum class TExecutorChoice : uint8_t {
  kPlanned = static_cast<uint8_t>(TEngine::kNone),
  kLiteral = static_cast<uint8_t>(TEngine::kLiteral),
  kLiterals = static_cast<uint8_t>(TEngine::kLiterals),
  kInner = static_cast<uint8_t>(TEngine::kInner),
  kAnchored = static_cast<uint8_t>(TEngine::kAnchored),
  kReverseAnchored = static_cast<uint8_t>(TEngine::kReverseAnchored),
  kDotStar = static_cast<uint8_t>(TEngine::kDotStar),
  kReverseInner = static_cast<uint8_t>(TEngine::kReverseInner),
  kReverseSuffix = static_cast<uint8_t>(TEngine::kReverseSuffix),
  kBacktrack = static_cast<uint8_t>(TEngine::kBacktrack),
  kPikeVM = static_cast<uint8_t>(TEngine::kPikeVM),
  kNfaBacktrack = static_cast<uint8_t>(TEngine::kNfaBacktrack),
  kDfa = static_cast<uint8_t>(TEngine::kDfa),
};
// "planned", or the name of an engine a search can be forced onto ("pikevm"); false for another.
bool ExecutorChoiceNamed(const std::string& name, TExecutorChoice& choice);

// A search begins on the first strategy its plan allows that can take it (Begin) and is handed
// on where that one gives up part-way: the backtracker at its bounds to a linear executor from
// the start it was trying; the DFA where its cache thrashes to a linear executor from the first
// start it did not decide; the inner literal to the DFA or a linear executor. Each engine is
// made by the first search that needs it and kept, with its storage, until the program goes
// (DropProgram): the NFA, the executors over it, the lazy DFA and the inner literal's automaton
// are derived from the program, and point into it. The last match's group slots are kept here
// too: the executors write them while they search, so a search that raises may leave some set.
class TSearcher {
 public:
  // `limits` and `wordChars` are the owner's settings, read at each search; errors are raised
  // through `raiser`.
  TSearcher(TRaiser raiser, const TSearchLimits& limits, const std::string& wordChars);
  TSearcher(const TSearcher&) = delete;
  TSearcher& operator=(const TSearcher&) = delete;

  // One search of `program` (compiled, its magic checked) over subject[0, length), from
  // `start` on: plans the program at its first search, then runs the strategy. The groups and
  // what answered are read after.
  bool Exec(TProgram& program, const char* subject, std::size_t length, const char* start);
  // The planner's view of `program`, planned now if need be (TRegex::DescribePlan).
  std::string DescribePlan(TProgram& program);
  // The program goes: every engine derived from it is dropped.
  void DropProgram();

  // The last search's results, and forgetting them.
  const TGroupSlots& Groups() const { return groups_; }
  const char* AnsweredBy() const { return answeredBy_.Text(); }
  void ClearResults() {
    ClearSlots(groups_);
    answeredBy_.Clear();
    linearWork_ = 0;
  }

  // Test-only settings (RegexTestAccess.h). Without shortcuts every search tries every start;
  // a choice forces every search onto one executor; each direction of the lazy DFA's cache,
  // for the program's next automaton (the one it has is dropped). Results never change.
  void SetShortcuts(bool on) { shortcuts_ = on; }
  void SetChoice(TExecutorChoice choice) { choice_ = choice; }
  TExecutorChoice Choice() const { return choice_; }
  void SetDfaCacheBytes(std::size_t bytes);
  // The work the automata of each search may spend together (the DFA's units; a step of the
  // Pike VM costs three), in place of the bound that grows with the subject; 0 for that.
  void SetAutomatonWork(int64_t units) { automatonWork_ = units; }
  // Test-only reads: one search on the backtracker alone over the starts [start, lastStart],
  // under the bounds of a program without an NFA; the code of the bound it last met; the
  // steps it last spent; the bytes the engines over the NFA hold.
  TExecResult BacktrackRange(TProgram& program, const char* subject, std::size_t length,
                             const char* start, const char* lastStart, const char** resumeAt);
  int32_t GaveUpCode() const { return backtracker_.GaveUpCode(); }
  int64_t BacktrackSteps() const { return backtracker_.StepsSpent(); }
  std::size_t EngineBytes() const;
  // What binding the program to the backtracker made; the work of the last search's linear
  // executors (the NFA backtracker's visits and the Pike VM's steps); the states of the NFA.
  std::size_t BoundBytes() const { return backtracker_.BoundBytes(); }
  const TBacktrackBounds& BacktrackBounds() const { return backtracker_.Bounds(); }
  int64_t LinearWork() const { return linearWork_; }
  int32_t NfaStates() const { return nfa_.Built() ? nfa_.Built()->StateCount() : 0; }
  // The program planned, as its first search would, and nothing run.
  void PlanOnly(TProgram& program) { Prepare(program); }

 private:
  // The program planned (once) and bound to the backtracker. The plan is made lazily, by the
  // first search, so that a test may damage the bytes after compiling and see the matcher's
  // own errors.
  void Prepare(TProgram& program) {
    program_ = &program;
    if (!program.planned) Plan(program);
  }
  void Plan(TProgram& program);
  // The bounds of this search on the backtracker, and on the automata.
  TBacktrackBounds SearchBounds(const TSearchRange& range, bool handsOver) const;
  int64_t AutomatonWork(const TSearchRange& range) const;
  // The strategy this search begins on.
  TStrategy Begin(bool forSearch);
  TStrategy Planned(bool forSearch);
  TStrategy Forced();
  bool ForcedTakes(TStrategy strategy);
  bool LiteralScanAnswers() const;
  // The engines, built at the first call; nullptr where refused.
  const TNfa* Nfa();
  TLazyDfa* Dfa();
  TInnerLiteral* Inner();
  // The strategies (Searcher.cpp; the inner literal's loop in InnerSearch.cpp).
  bool RunLiteral(const TSearchRange& range);
  TExecResult RunBacktrack(const TSearchRange& range);
  TExecResult RunLinear(const TSearchRange& range);
  TExecResult RunDfa(const TSearchRange& range);
  bool BacktrackRest(TSearchRange& rest, TExecResult& result);
  TExecResult RunWindow(const TSearchRange& range, const char* begin, const char* end);
  TExecResult RunInner(const TSearchRange& range);
  TExecResult RunReverseInner(const TSearchRange& range);
  TExecResult EndInner(const TSearchRange& range, const char* handOnAt, const char* begin,
                       const char* end);
  TExecResult RunAnchoredStart(const TSearchRange& range);
  TExecResult RunAnchoredEnd(const TSearchRange& range);
  TExecResult RunDotStar(const TSearchRange& range);

  TRaiser raiser_;
  const TSearchLimits& limits_;
  const std::string& wordChars_;
  bool shortcuts_ = true;
  TExecutorChoice choice_ = TExecutorChoice::kPlanned;
  // Each direction of the DFA's cache begins at dfaCacheBytes_ and may grow to dfaCacheCap_.
  std::size_t dfaCacheBytes_ = TLazyDfa::kDefaultCacheBytes;
  std::size_t dfaCacheCap_ = TLazyDfa::kDefaultCacheCap;
  int64_t automatonWork_ = 0;

  // The program of the search under way, planned; none once dropped.
  TProgram* program_ = nullptr;
  TGroupSlots groups_ = {};
  TAnsweredBy answeredBy_;
  int64_t linearWork_ = 0;
  // What the automata of the search under way may still spend (AutomatonWork).
  int64_t workLeft_ = 0;
  // The backtracker, bound to each program as it is planned, and the engines derived from the
  // program, in the order they depend on each other: the NFA, the executors over it, its lazy
  // DFA, and the automaton of the part before the inner literal.
  TBacktracker backtracker_;
  TLazyEngine<TNfa> nfa_;
  TLazyEngine<TPikeVM> pike_;
  TLazyEngine<TNfaBacktracker> nfaBacktracker_;
  TLazyEngine<TLazyDfa> dfa_;
  TLazyEngine<TInnerLiteral> inner_;
};

}  // namespace tregex
