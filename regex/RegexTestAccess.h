// Test-only access to a TRegex's inside: its program bytes and start analysis, its buffers and
// character lists, the settings that switch the planner's choices off, and its executor on a
// range of starts.
//
// Tests and tools that check the engine from within (damaged programs, the compiler's entry
// without a pattern, settings no public call changes) use these; the plug-in never does, and
// none of it is installed.
#pragma once

#include <cstdint>
#include <string>

#include "Common.h"
#include "Executor.h"
#include "Regex.h"
#include "meta/Searcher.h"
#include "program/Program.h"

namespace tregex {

struct TRegexTestAccess {
  // With false, the searcher ignores mustLiteral, anchoredStart, firstChar, firstCharSet
  // and the leading literal or repeat, and tries every start position; results must not change.
  // On by default.
  static void SetSearchShortcuts(TRegex& re, bool on) { re.Searcher().SetShortcuts(on); }
  // The executor every search runs on instead of the planner's choice; results must not
  // change. kBacktrack alone, with its bounds ending a search in 1016 or 1017 on any program;
  // kPikeVM or kNfaBacktrack on the program's NFA (the NFA backtracker where the subject from
  // the offset fits its bitset, else the Pike VM); kDfa on the lazy DFA for the match's bounds
  // and an exact executor on that one start for its groups (the Pike VM where the DFA refuses
  // the program); for a program without an NFA, the backtracker as planned. A strategy
  // (kLiteral, kLiterals, kInner, ...) wherever the plan admits it and its engines build, even
  // where the plan sends the search elsewhere; the search runs as planned where it cannot. What
  // answered (LastExecutor) then begins with the forced one's name. kPlanned by default.
  static void SetExecutorChoice(TRegex& re, TExecutorChoice choice) {
    re.Searcher().SetChoice(choice);
  }
  static TExecutorChoice ExecutorChoice(const TRegex& re) {
    return re.searcher ? re.searcher->Choice() : TExecutorChoice::kPlanned;
  }
  // The compiled program (after a search or Compile has made it), or nullptr.
  static const uint8_t* ProgramBytes(const TRegex& re) {
    return re.program ? re.program->Bytes() : nullptr;
  }
  // The start analysis of the current program (none: 0, false, "" and the empty set).
  static const TStartAnalysis& StartAnalysis(const TRegex& re) {
    static const TStartAnalysis none;
    return re.program ? re.program->start : none;
  }
  static char FirstChar(const TRegex& re) { return StartAnalysis(re).firstChar; }
  static bool AnchoredStart(const TRegex& re) { return StartAnalysis(re).anchoredStart; }
  static std::string MustLiteral(const TRegex& re) {
    const TStartAnalysis& start = StartAnalysis(re);
    if (!start.mustLiteral) return std::string();
    return std::string(start.mustLiteral, static_cast<std::size_t>(start.mustLiteralLength));
  }
  static const TCharSet& FirstCharSet(const TRegex& re) { return StartAnalysis(re).firstCharSet; }
  // The compiled program, writable so that a test can damage it as a stray write would; nullptr
  // when there is none.
  static uint8_t* ProgramBytes(TRegex& re) { return re.program ? re.program->Bytes() : nullptr; }
  // The compiler's entry as CompileExpression calls it, but with any pattern (nullptr too).
  static bool BuildProgram(TRegex& re, const char* pattern) { return re.BuildProgram(pattern); }
  static bool ExpressionCompiled(const TRegex& re) { return re.expressionCompiled; }
  static const char* ExpressionBuffer(const TRegex& re) { return re.expressionBuffer; }
  static const char* InputBuffer(const TRegex& re) { return re.inputBuffer; }
  static bool PairedSeparatorOn(const TRegex& re) { return re.pairedSeparatorSet; }
  static char PairedSeparatorHead(const TRegex& re) { return re.pairedSeparatorHead; }
  static char PairedSeparatorTail(const TRegex& re) { return re.pairedSeparatorTail; }
  // The character lists that no public call changes, for a test to empty or change. The
  // program, compiled with the old lists, goes: the next search compiles with the new ones.
  static std::string& WordChars(TRegex& re) {
    re.DiscardProgram();
    return re.wordCharList;
  }
  static std::string& LineSeparators(TRegex& re) {
    re.DiscardProgram();
    return re.lineSeparatorList;
  }
  static const std::string& WordChars(const TRegex& re) { return re.wordCharList; }
  static std::size_t InputLength(const TRegex& re) { return re.inputLength; }
  // The case companion; a change, like one of the lists above, discards the program.
  static TCaseInverter CaseCompanion(const TRegex& re) { return re.caseInverter; }
  static const void* CaseCompanionContext(const TRegex& re) { return re.caseInverterContext; }
  static void SetCaseCompanion(TRegex& re, TCaseInverter companion, const void* context) {
    re.DiscardProgram();
    re.caseInverter = companion;
    re.caseInverterContext = context;
  }
  // The last search's raw group slots (nullptr where a group did not take part), so that a
  // slot set at one end only would show; nullptr for both before any search.
  static const char* GroupBegin(const TRegex& re, int32_t n);
  static const char* GroupEnd(const TRegex& re, int32_t n);
  static const std::string& LineSeparators(const TRegex& re) { return re.lineSeparatorList; }
  // One search by the backtracking executor over the starts from..lastStart (1-based), prepared
  // as ExecPos prepares its search (the program compiled and planned, the bounds set) but with
  // no shortcut of the searcher's own; the slots are the object's, read by MatchPosition.
  static TExecResult BacktrackRange(TRegex& re, int32_t from, int32_t lastStart,
                                    const char** resumeAt);
  // After BacktrackRange gave up: the error code of the bound it met.
  static int32_t GaveUpCode(const TRegex& re);
  // The steps the backtracker spent in the last search (0 before any), so that a test can show
  // how far a search stays below the bounds that would hand it over.
  static int64_t BacktrackSteps(const TRegex& re);
  // The step bounds the backtracker was given for the last search that ran it: one attempt's
  // and the whole search's; 0 and 0 before any.
  static int64_t AttemptStepBound(const TRegex& re);
  static int64_t SearchStepBound(const TRegex& re);
  // The bytes the object holds for its pattern before any executor over an automaton runs: the
  // pattern's copy, the program and its start analysis, the node tables, the search plan with
  // its literal scans, and what binding the program to the backtracker made. Compiles and
  // plans the program first, as a search would.
  static std::size_t PatternBytes(TRegex& re);
  // The bytes the executors over the NFA hold (their lists, stacks and bitset, the DFA's
  // caches); 0 before any search made one.
  static std::size_t ExecutorBytes(const TRegex& re);
  // The work of the last search's executors over the NFA: the NFA backtracker's visits of
  // (state, position) pairs and the Pike VM's steps of its ways, summed; 0 where neither ran.
  // And the states of the program's NFA (0 for none).
  static int64_t LinearWork(const TRegex& re);
  static int32_t NfaStates(const TRegex& re);
  // Each direction's cache of the lazy DFA, for the program's next automaton (the one it has
  // is dropped): a tiny budget makes the cache thrash, and the search hand over.
  static void SetDfaCacheBytes(TRegex& re, std::size_t bytes);
  // The work the automata of each search may spend together before it ends with 1017 (the
  // lazy DFA's units of transition work; a step of the Pike VM costs three), so that a test
  // meets the bound on a small subject; 0 restores the bound that grows with the subject.
  static void SetAutomatonWork(TRegex& re, int64_t units);
};

}  // namespace tregex
