// The search driver: Exec and ExecPos, the bounds of a search, and the executor that runs it.
#include "Driver.h"

#include <algorithm>
#include <new>

#include "LiteralPlan.h"
#include "Planner.h"
#include "Regex.h"
#include "RegexTestAccess.h"
#include "Scans.h"
#include "dfa/LazyDfa.h"
#include "nfa/Nfa.h"
#include "program/Program.h"

namespace tregex {

namespace {

// The bounds of a program with an NFA, where meeting one hands the search over rather than
// ending it. They do not grow with the program: a search the backtracker answers in linear
// time spends a few steps per character whatever the pattern's length (a node tried at each
// start the plan leaves, a character counted by a repeat), far below them, while one that
// would take exponential or polynomial time hands over after a fraction of a second.
constexpr int64_t kHandOverAttemptSteps = 1000000;
constexpr int64_t kHandOverAttemptStepsPerCharacter = 4;
constexpr int64_t kHandOverSearchSteps = 4000000;
constexpr int64_t kHandOverSearchStepsPerCharacter = 8;

// The bounds of a program without an NFA, where meeting one ends the search with its error. A
// search whose cost is linear in the subject spends a number of steps per character that grows
// with the pattern (a long alternation is tried at every start), so both bounds grow with the
// program's size, but only up to kMaxStepsPerCharacter: a pattern of a megabyte must not buy a
// search of minutes. The whole search gets several times what a single attempt may spend, so
// that a linear attempt at a late start still fits after the attempts before it.
constexpr int64_t kAttemptBaseSteps = 1000000;
constexpr int64_t kSearchBaseSteps = 10000000;
constexpr int64_t kSearchStepsFactor = 8;
constexpr int64_t kMinStepsPerCharacter = 16;
constexpr int64_t kMaxStepsPerCharacter = 64;

// What LastExecutor reports.
constexpr const char* kByLiteral = "literal";
constexpr const char* kByBacktracker = "backtrack";
constexpr const char* kByPikeVM = "pikevm";
constexpr const char* kByNfaBacktracker = "nfa-backtrack";
constexpr const char* kHandedToPikeVM = "backtrack>pikevm";
constexpr const char* kHandedToNfaBacktracker = "backtrack>nfa-backtrack";
constexpr const char* kByDfa = "dfa";
constexpr const char* kDfaToPikeVM = "dfa>pikevm";
constexpr const char* kDfaToNfaBacktracker = "dfa>nfa-backtrack";

// The name of a search the DFA handed to the linear executor that answered as `byLinear`.
inline const char* AfterDfa(const char* byLinear) {
  return byLinear == kByPikeVM ? kDfaToPikeVM : kDfaToNfaBacktracker;
}

}  // namespace

bool TRegex::Exec() { return ExecFrom(1); }

bool TRegex::ExecPos(int32_t offset) { return ExecFrom(offset); }

// Everything a search needs before an executor runs, in the order its errors are raised: the
// program (compiled, planned and bound), the subject and the offset. The first start, or
// nullptr when no start is left (an offset just past the end + 1).
inline const char* TRegex::SearchStart(int32_t offset) {
  if (!ProgramReady()) return nullptr;
  if (!inputBuffer) RaiseError(1005);
  if (offset < 1) RaiseError(1006);
  if (static_cast<std::size_t>(offset) > inputLength + 1) return nullptr;
  PlanProgram();
  return inputBuffer + (offset - 1);
}

// The plan of the program and the executors' state, both made once: an object that only
// compiles needs neither.
void TRegex::PlanProgram() {
  if (!searchState) searchState = std::make_unique<TSearchState>(*this);
  if (!program->planned) {
    PlanSearch(*program, wordCharList);
    searchState->backtracker.Bind(*program);
  }
}

std::string TRegex::DescribePlan() {
  if (!ProgramReady()) return std::string();
  PlanProgram();
  const TSearchPlan& plan = program->plan;
  const TNfa* nfa = ProgramNfa();
  const bool dfaFirst = nfa && plan.dfaReason;
  const bool innerFirst = nfa && !plan.innerLiterals.empty();
  const TLazyDfa* dfa = dfaFirst || innerFirst ? ProgramDfa() : nullptr;
  const TInnerLiteral* inner = innerFirst && dfa ? ProgramInner() : nullptr;
  std::string out = "plan: ";
  if (plan.leadLiteralIsPattern) {
    out += "literal (the program is one literal, found by its scan)";
  } else if (plan.literalsAnswer) {
    out += "literals (" + plan.literals->Describe() + ")";
  } else if (inner) {
    out += "inner literal " + inner->Describe() +
           ": found by its scan, the part before it run backwards to the match's start, then "
           "the lazy DFA forwards from there and the groups on that start";
  } else if (dfa && dfaFirst) {
    out += std::string("lazy DFA for the match's bounds, then its groups on that start (") +
           plan.dfaReason + ")";
  } else if (nfa && plan.linearReason) {
    out += std::string("linear executor at once (") + plan.linearReason + ")";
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
    out += "none (" + program->nfaRefusal + ")\n";
  }
  if (dfa) {
    out += "dfa: " + std::to_string(dfa->ClassCount()) + " byte classes, " +
           std::to_string(searchState->dfaCacheBytes) + " bytes of cache each way\n";
  } else if (dfaFirst || innerFirst) {
    out += "dfa: none (" + searchState->dfaRefusal + ")\n";
  }
  if (innerFirst && dfa && !inner)
    out += "inner literal: none (" + searchState->innerRefusal + ")\n";
  return out;
}

inline TBacktrackBounds TRegex::SearchBounds(bool handsOver) const {
  TBacktrackBounds bounds;
  bounds.stackBytes = backtrackLimit;
  const auto positions = static_cast<int64_t>(inputLength + 1);
  int64_t attempt, search;
  if (handsOver) {
    attempt = kHandOverAttemptSteps + kHandOverAttemptStepsPerCharacter * positions;
    search = kHandOverSearchSteps + kHandOverSearchStepsPerCharacter * positions;
  } else {
    const int64_t perCharacter =
        std::min(kMaxStepsPerCharacter, std::max<int64_t>(kMinStepsPerCharacter, program->Size()));
    attempt = kAttemptBaseSteps + perCharacter * positions;
    search = kSearchBaseSteps + kSearchStepsFactor * perCharacter * positions;
  }
  bounds.attemptSteps = stepLimit > 0 ? stepLimit : attempt;
  bounds.searchSteps = searchStepLimit > 0 ? searchStepLimit : search;
  bounds.shortcuts = searchShortcuts;
  return bounds;
}

// The program's NFA, built at the first call; nullptr for a program that has none. A build
// that runs out of memory leaves the program without one, as one over the budget is.
const TNfa* TRegex::ProgramNfa() {
  TProgram& p = *program;
  if (!p.nfaTried) {
    p.nfaTried = true;
    try {
      p.nfa.reset(
          TNfa::Build(p.Bytes(), p.Size(), p.match, p.nfaRefusal, kNfaStateBudget).release());
    } catch (const std::bad_alloc&) {
      p.nfa.reset();
      p.nfaRefusal = "out of memory";
    }
  }
  return p.nfa.get();
}

// The lazy DFA of the program's NFA (which must exist), made at the first call; nullptr where
// the builder refuses the program or memory runs out, for good: the reason stays.
TLazyDfa* TRegex::ProgramDfa() {
  TSearchState& state = *searchState;
  if (!state.dfaTried) {
    state.dfaTried = true;
    try {
      state.dfa = TLazyDfa::Build(*program->nfa, state.dfaRefusal, state.dfaCacheBytes);
    } catch (const std::bad_alloc&) {
      state.dfa.reset();
      state.dfaRefusal = "out of memory";
    }
  }
  return state.dfa.get();
}

// The search on an executor over the program's NFA: the NFA backtracker where the window, the
// starts from `range.from` to the subject's end, fits its bitset, the Pike VM otherwise. The
// NFA backtracker is faster on such windows, and neither gives up.
TExecResult TRegex::RunLinear(const TSearchRange& range, bool handedOver) {
  TSearchState& state = *searchState;
  const TNfa& nfa = *program->nfa;
  TExecResult result = TExecResult::kNoMatch;
  try {
    if (executorChoice != TExecutorChoice::kPikeVM) {
      if (!state.nfaBacktracker) state.nfaBacktracker = std::make_unique<TNfaBacktracker>(nfa);
      const auto window = static_cast<std::size_t>(range.subjectEnd - range.from) + 1;
      if (window <= state.nfaBacktracker->MaxWindow()) {
        result = state.nfaBacktracker->Search(range, state.groups, nullptr);
        state.answeredBy = handedOver ? kHandedToNfaBacktracker : kByNfaBacktracker;
        return result;
      }
    }
    if (!state.pike) state.pike = std::make_unique<TPikeVM>(nfa);
    result = state.pike->Search(range, state.groups, nullptr);
  } catch (const std::bad_alloc&) {
    // No room for the executor's lists: to the caller that is the backtracker's memory bound.
    RaiseError(1016);
  }
  state.answeredBy = handedOver ? kHandedToPikeVM : kByPikeVM;
  return result;
}

// The groups of the match the DFA bounded, [begin, end): the exact executors searched at that
// one start find it first there, with every group. The backtracker takes the start where its
// attempt is cheap, since it runs only the match's own ways; a program of a risky shape, or
// an attempt that meets the bounds, goes to a linear executor. Where an exact executor finds
// another match than the DFA's, the automaton is at fault, and the whole search is left to
// the Pike VM rather than answered from it.
TExecResult TRegex::RunWindow(const TSearchRange& range, const char* begin, const char* end) {
  TSearchState& state = *searchState;
  TGroupSlots& groups = state.groups;
  const TSearchRange one{range.subjectStart, range.subjectEnd, begin, begin};
  TExecResult r = TExecResult::kGaveUp;
  if (!program->plan.linearReason) {
    TBacktracker& backtracker = state.backtracker;
    backtracker.SetBounds(SearchBounds(true));
    r = backtracker.Search(one, groups, nullptr);
  }
  if (r == TExecResult::kGaveUp) {
    groups = TGroupSlots{};
    r = RunLinear(one, false);
  }
  state.answeredBy = kByDfa;
  if (r == TExecResult::kMatch && groups.begin[0] == begin && groups.end[0] == end) return r;
  groups = TGroupSlots{};
  state.dfaGaveUp = true;
  r = RunLinear(range, false);
  state.answeredBy = AfterDfa(state.answeredBy);
  return r;
}

// The search on the lazy DFA: the match's bounds, then its groups where the program has any.
// Where the cache thrashes, the rest of the search, from the first start the automaton did
// not decide, goes to a linear executor, and so do the program's later searches.
TExecResult TRegex::RunDfa(const TSearchRange& range) {
  TSearchState& state = *searchState;
  TLazyDfa& dfa = *state.dfa;
  const char* begin = nullptr;
  const char* end = nullptr;
  const char* resumeAt = range.from;
  TExecResult r;
  try {
    r = dfa.FindBounds(range, &begin, &end, &resumeAt);
  } catch (const std::bad_alloc&) {
    // A cache that cannot grow is one that thrashes; nothing was decided.
    r = TExecResult::kGaveUp;
    resumeAt = range.from;
  }
  if (r == TExecResult::kGaveUp) {
    state.dfaGaveUp = true;
    TSearchRange rest = range;
    rest.from = resumeAt;
    r = RunLinear(rest, false);
    state.answeredBy = AfterDfa(state.answeredBy);
    return r;
  }
  state.answeredBy = kByDfa;
  if (r != TExecResult::kMatch) return r;
  if (program->nfa->SlotCount() == 2) {
    state.groups.begin[0] = begin;
    state.groups.end[0] = end;
    return r;
  }
  return RunWindow(range, begin, end);
}

// The executors' part of a search: the backtracker first unless the plan says otherwise or a
// test chose another, and where it gives up on a program with an NFA, a linear executor from
// the start it was trying. Never kGaveUp: a bound that ends the search is raised as its error.
TExecResult TRegex::RunExecutors(const TSearchRange& range) {
  TSearchState& state = *searchState;
  const bool planned = executorChoice == TExecutorChoice::kPlanned;
  const bool dfaChosen = executorChoice == TExecutorChoice::kDfa;
  // The inner literal is a shortcut of the literal every match contains: without shortcuts
  // the same search runs on the DFA alone, as a check of it.
  if (planned && searchShortcuts && !program->plan.innerLiterals.empty() && !state.dfaGaveUp &&
      !state.innerGaveUp && ProgramNfa() && ProgramDfa() && ProgramInner())
    return RunInner(range);
  if (dfaChosen || (planned && program->plan.dfaReason && !state.dfaGaveUp)) {
    if (ProgramNfa()) {
      if (ProgramDfa()) return RunDfa(range);
      if (dfaChosen) return RunLinear(range, false);
    }
  }
  if (executorChoice == TExecutorChoice::kPikeVM ||
      executorChoice == TExecutorChoice::kNfaBacktrack || (planned && program->plan.linearReason)) {
    if (ProgramNfa()) return RunLinear(range, false);
  }
  // Whether the program has an NFA is found out only when it is needed: most searches end
  // within the backtracker's first bounds, and never build one.
  const bool mayHandOver =
      planned && !program->nodes.hasBackReferences && !(program->nfaTried && !program->nfa);
  TBacktracker& backtracker = state.backtracker;
  backtracker.SetBounds(SearchBounds(mayHandOver));
  const char* resumeAt = nullptr;
  state.answeredBy = kByBacktracker;
  TExecResult result = backtracker.Search(range, state.groups, &resumeAt);
  if (result != TExecResult::kGaveUp) return result;
  if (!mayHandOver) RaiseError(backtracker.GaveUpCode());
  // A way cut short by the bound may have left slots set; every later executor starts clean.
  state.groups = TGroupSlots{};
  TSearchRange rest = range;
  rest.from = resumeAt;
  if (ProgramNfa()) return RunLinear(rest, true);
  // No automaton after all: the rest of the search stays on the backtracker, within the
  // bounds of a program without one.
  backtracker.SetBounds(SearchBounds(false));
  result = backtracker.Search(rest, state.groups, &resumeAt);
  if (result == TExecResult::kGaveUp) RaiseError(backtracker.GaveUpCode());
  return result;
}

bool TRegex::ExecFrom(int32_t offset) {
  ResetGroups();
  const char* start = SearchStart(offset);
  if (!start) return false;
  const char* end = inputBuffer + inputLength;
  const TSearchPlan& plan = program->plan;
  // Where the backtracker runs first and its start scan looks for this very literal, that
  // scan finds its absence as soon; a find-all would otherwise look for it twice per match.
  const bool mustIsStartScan = executorChoice == TExecutorChoice::kPlanned && !plan.dfaReason &&
                               !plan.linearReason && searchState->backtracker.StartScanFindsMust();
  if (searchShortcuts && plan.mustScan.text && !mustIsStartScan) {
    // Every match contains the literal, so a subject without it from `start` on cannot match.
    if (!FindLiteral(start, end, plan.mustScan)) return false;
  }
  TGroupSlots& groups = searchState->groups;
  const auto fits = [](int64_t limit) { return limit <= 0 || limit >= 8; };
  if (searchShortcuts && plan.leadLiteralIsPattern && executorChoice == TExecutorChoice::kPlanned &&
      fits(stepLimit) && fits(searchStepLimit)) {
    // The program is one literal: its first occurrence is the match, found by the literal's
    // scan with no executor to run. What an attempt there would find in three steps, one per
    // node, so only bounds too small for that leave it to the backtracker, to be met there.
    const char* at = FindLiteral(start, end, plan.leadScan);
    searchState->answeredBy = kByLiteral;
    if (!at) return false;
    groups.begin[0] = at;
    groups.end[0] = at + plan.leadScan.length;
    return true;
  }
  if (searchShortcuts && plan.literalsAnswer && executorChoice == TExecutorChoice::kPlanned &&
      fits(stepLimit) && fits(searchStepLimit)) {
    // An alternation of literals: the literal-set scan's leftmost-first hit is the match.
    searchState->answeredBy = TLiteralPlan::kName;
    return plan.literals->Search({inputBuffer, end, start, end}, groups) == TExecResult::kMatch;
  }
  return RunExecutors({inputBuffer, end, start, end}) == TExecResult::kMatch;
}

TExecResult TRegexTestAccess::BacktrackRange(TRegex& re, int32_t from, int32_t lastStart,
                                             const char** resumeAt) {
  re.ResetGroups();
  const char* start = re.SearchStart(from);
  if (!start) return TExecResult::kNoMatch;
  TBacktracker& backtracker = re.searchState->backtracker;
  backtracker.SetBounds(re.SearchBounds(false));
  const TSearchRange range{re.inputBuffer, re.inputBuffer + re.inputLength, start,
                           re.inputBuffer + (lastStart - 1)};
  return backtracker.Search(range, re.searchState->groups, resumeAt);
}

int32_t TRegexTestAccess::GaveUpCode(const TRegex& re) {
  return re.searchState ? re.searchState->backtracker.GaveUpCode() : 0;
}

int64_t TRegexTestAccess::BacktrackSteps(const TRegex& re) {
  return re.searchState ? re.searchState->backtracker.StepsSpent() : 0;
}

std::size_t TRegexTestAccess::ExecutorBytes(const TRegex& re) {
  if (!re.searchState) return 0;
  const TSearchState& state = *re.searchState;
  return (state.pike ? state.pike->MemoryBytes() : 0) +
         (state.nfaBacktracker ? state.nfaBacktracker->MemoryBytes() : 0) +
         (state.dfa ? state.dfa->MemoryBytes() : 0) +
         (state.inner ? state.inner->MemoryBytes() : 0);
}

void TRegexTestAccess::SetDfaCacheBytes(TRegex& re, std::size_t bytes) {
  if (!re.searchState) re.searchState = std::make_unique<TSearchState>(re);
  TSearchState& state = *re.searchState;
  state.dfaCacheBytes = bytes;
  state.dfa.reset();
  state.dfaTried = false;
  state.dfaGaveUp = false;
  state.dfaRefusal.clear();
  state.inner.reset();
  state.innerTried = false;
  state.innerGaveUp = false;
  state.innerRefusal.clear();
}

const char* TRegexTestAccess::GroupBegin(const TRegex& re, int32_t n) {
  return re.searchState && n >= 0 && n < kGroupSlots ? re.searchState->groups.begin[n] : nullptr;
}

const char* TRegexTestAccess::GroupEnd(const TRegex& re, int32_t n) {
  return re.searchState && n >= 0 && n < kGroupSlots ? re.searchState->groups.end[n] : nullptr;
}

}  // namespace tregex
