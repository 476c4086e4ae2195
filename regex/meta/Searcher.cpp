// The searcher: the strategy a search begins on, the bounds, the engines and the hand-overs.
#include "meta/Searcher.h"

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>

#include "LiteralPlan.h"
#include "prefilter/StartScans.h"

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

// The bounds of a program without an NFA, where meeting one ends the search with its error.
// They stand for time: a step (a node tried, a way resumed, a character counted, so many
// characters compared) takes 3 to 5.5 ns on the machine the engine is measured on, so the
// search's bound, 100,000,000 + 160 a character, is some 0.5 s plus 0.9 s a megabyte at the
// slowest, under the second a megabyte plus a second an editor's user waits at most. One
// attempt may spend a number of steps per character that grows with the program's size (a
// long alternation is tried at every start), up to kMaxStepsPerCharacter, so that a start that
// runs away ends early; the one attempt of a program that can match only at the search's
// start may spend what the whole search may.
constexpr int64_t kAttemptBaseSteps = 1000000;
constexpr int64_t kSearchBaseSteps = 100000000;
constexpr int64_t kSearchStepsPerCharacter = 160;
constexpr int64_t kMinStepsPerCharacter = 16;
constexpr int64_t kMaxStepsPerCharacter = 64;

// What the backtracker may spend on a program led by ".*" under (?s) before the DFA takes its
// one attempt on: trying the rest at each place from the end back costs a few steps a place,
// and more means the rest is costly to try there (".*.*x" tries the second ".*" everywhere).
constexpr int64_t kDotStarSteps = 100000;
constexpr int64_t kDotStarStepsPerCharacter = 4;

// The work the automata of one search may spend together: the lazy DFAs (the program's and the
// inner literal's) on making transitions, the Pike VM on stepping its ways, in the units of the
// DFA's work (TDfaCache::AddWork). Reading what a DFA's cache holds costs none of it, so a
// search that goes round states it has made never meets the bound; one that makes a state at
// nearly every byte on an automaton of thousands of states, or takes the groups of a match of
// megabytes on one, would take minutes. Measured: a unit of the DFA's work takes 2 to 4 ns, a
// step of the Pike VM 6.6 to 8.6 ns, which is kPikeStepUnits units, so the bound is about a
// second plus a second a megabyte; beyond it the search ends with errStepLimit, as the
// backtracker's does.
constexpr int64_t kAutomatonWorkBase = 250000000;
constexpr int64_t kAutomatonWorkPerCharacter = 250;
constexpr int64_t kPikeStepUnits = 3;

// A step bound that leaves room for what a literal scan answers: the backtracker's attempt at
// a literal's place costs three steps, one per node.
bool FitsLiteralAttempt(int64_t limit) { return limit <= 0 || limit >= 8; }

}  // namespace

bool ExecutorChoiceNamed(const std::string& name, TExecutorChoice& choice) {
  TEngine engine = TEngine::kNone;
  if (name == "planned") {
    choice = TExecutorChoice::kPlanned;
    return true;
  }
  if (!EngineNamed(name, engine)) return false;
  switch (engine) {
    case TEngine::kLiteral:
    case TEngine::kLiterals:
    case TEngine::kInner:
    case TEngine::kAnchored:
    case TEngine::kReverseAnchored:
    case TEngine::kDotStar:
    case TEngine::kReverseInner:
    case TEngine::kReverseSuffix:
    case TEngine::kBacktrack:
    case TEngine::kPikeVM:
    case TEngine::kNfaBacktrack:
    case TEngine::kDfa:
      choice = static_cast<TExecutorChoice>(engine);
      return true;
    default:
      return false;
  }
}

TSearcher::TSearcher(TRaiser raiser, const TSearchLimits& limits, const std::string& wordChars)
    : raiser_(raiser), limits_(limits), wordChars_(wordChars), backtracker_(raiser) {}

void TSearcher::DropProgram() {
  backtracker_.Unbind();
  program_ = nullptr;
  // What depends on another engine goes before it.
  inner_.Reset();
  dfa_.Reset();
  nfaBacktracker_.Reset();
  pike_.Reset();
  nfa_.Reset();
}

// Where the plan's tables do not fit (a pasted list of many megabytes in a 32-bit process), the
// pattern is too big, as where its program does not: what was made of the plan goes, and the
// next search tries again.
void TSearcher::Plan(TProgram& program) {
  bool done = false;
  try {
    PlanSearch(program, wordChars_);
    backtracker_.Bind(program);
    done = true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  if (done) return;
  DropProgram();
  program.planned = false;
  program.nodes = TNodeTables{};
  program.plan = TSearchPlan{};
  raiser_.Raise(errProgramTooBig);
}

// A test's budget, fixed: the cache does not grow, and hands over as soon as it thrashes.
void TSearcher::SetDfaCacheBytes(std::size_t bytes) {
  dfaCacheBytes_ = bytes;
  dfaCacheCap_ = bytes;
  inner_.Reset();
  dfa_.Reset();
}

int64_t TSearcher::AutomatonWork(const TSearchRange& range) const {
  if (automatonWork_ > 0) return automatonWork_;
  return kAutomatonWorkBase + kAutomatonWorkPerCharacter *
                                  (static_cast<int64_t>(range.subjectEnd - range.subjectStart) + 1);
}

inline TBacktrackBounds TSearcher::SearchBounds(const TSearchRange& range, bool handsOver) const {
  TBacktrackBounds bounds;
  bounds.stackBytes = limits_.backtrackBytes;
  const auto positions = static_cast<int64_t>(range.subjectEnd - range.subjectStart) + 1;
  int64_t attempt, search;
  if (handsOver) {
    attempt = kHandOverAttemptSteps + kHandOverAttemptStepsPerCharacter * positions;
    search = kHandOverSearchSteps + kHandOverSearchStepsPerCharacter * positions;
  } else {
    const int64_t perCharacter =
        std::min(kMaxStepsPerCharacter, std::max<int64_t>(kMinStepsPerCharacter, program_->Size()));
    search = kSearchBaseSteps + kSearchStepsPerCharacter * positions;
    attempt = program_->start.anchoredStart ? search : kAttemptBaseSteps + perCharacter * positions;
  }
  bounds.attemptSteps = limits_.attemptSteps > 0 ? limits_.attemptSteps : attempt;
  bounds.searchSteps = limits_.searchSteps > 0 ? limits_.searchSteps : search;
  bounds.shortcuts = shortcuts_;
  return bounds;
}

// A build that runs out of memory leaves the program without the engine, as one the builder
// refuses: for good, the reason kept (TLazyEngine).
const TNfa* TSearcher::Nfa() {
  return nfa_.Get([this](std::string& reason) {
    return TNfa::Build(program_->Bytes(), program_->Size(), program_->match, reason,
                       kNfaStateBudget);
  });
}

// The lazy DFA of the program's NFA, which must exist.
TLazyDfa* TSearcher::Dfa() {
  return dfa_.Get([this](std::string& reason) {
    return TLazyDfa::Build(*nfa_.Built(), reason, dfaCacheBytes_, dfaCacheCap_);
  });
}

// The automaton of the part before the inner literal, for the first candidate node that makes
// the loop exact.
TInnerLiteral* TSearcher::Inner() {
  return inner_.Get([this](std::string& reason) {
    return TInnerLiteral::Build(*program_, program_->plan.innerLiterals, reason, dfaCacheBytes_);
  });
}

// Whether a literal scan may answer this search: with the shortcuts on, and bounds that the
// backtracker's attempt there would not meet (only a test's are that small; it then meets them
// on the backtracker).
inline bool TSearcher::LiteralScanAnswers() const {
  return shortcuts_ && FitsLiteralAttempt(limits_.attemptSteps) &&
         FitsLiteralAttempt(limits_.searchSteps);
}

// Where a test forced an executor, that one (with the backtracker where the program has no
// automaton); where it forced a strategy, that one where it can take the search, and the
// planned one where not.
TStrategy TSearcher::Forced() {
  switch (choice_) {
    case TExecutorChoice::kBacktrack:
      return TStrategy::kBacktrack;
    case TExecutorChoice::kPikeVM:
    case TExecutorChoice::kNfaBacktrack:
      return Nfa() ? TStrategy::kLinear : TStrategy::kBacktrack;
    case TExecutorChoice::kDfa:
      // Every search tries the DFA again, even after it thrashed.
      if (!Nfa()) return TStrategy::kBacktrack;
      return Dfa() ? TStrategy::kDfa : TStrategy::kLinear;
    case TExecutorChoice::kLiteral:
      if (ForcedTakes(TStrategy::kLiteral)) return TStrategy::kLiteral;
      break;
    case TExecutorChoice::kLiterals:
      if (ForcedTakes(TStrategy::kLiterals)) return TStrategy::kLiterals;
      break;
    case TExecutorChoice::kInner:
      if (ForcedTakes(TStrategy::kInner)) return TStrategy::kInner;
      break;
    case TExecutorChoice::kAnchored:
      if (ForcedTakes(TStrategy::kAnchoredStart)) return TStrategy::kAnchoredStart;
      break;
    case TExecutorChoice::kReverseAnchored:
      if (ForcedTakes(TStrategy::kAnchoredEnd)) return TStrategy::kAnchoredEnd;
      break;
    case TExecutorChoice::kDotStar:
      if (ForcedTakes(TStrategy::kDotStar)) return TStrategy::kDotStar;
      break;
    case TExecutorChoice::kReverseInner:
    case TExecutorChoice::kReverseSuffix:
      if (ForcedTakes(TStrategy::kReverseInner)) return TStrategy::kReverseInner;
      break;
    case TExecutorChoice::kPlanned:
      break;
  }
  return Planned(true);
}

// Whether a forced strategy can take the search: the plan admits it, the shortcuts and bounds
// that it needs are in force, and its engines build (whether or not one gave up before).
bool TSearcher::ForcedTakes(TStrategy strategy) {
  if (!program_->plan.strategies.Admits(strategy)) return false;
  switch (strategy) {
    case TStrategy::kLiteral:
    case TStrategy::kLiterals:
      return LiteralScanAnswers();
    case TStrategy::kInner:
      return shortcuts_ && Nfa() && Dfa() && Inner() && !inner_.Built()->Spans();
    case TStrategy::kReverseInner:
      // Exact also where no occurrence can stand inside the part before it, which it checks on
      // programs the plain inner literal takes.
      return shortcuts_ && Nfa() && Dfa() && Inner();
    case TStrategy::kAnchoredStart:
      return shortcuts_;
    case TStrategy::kAnchoredEnd:
      return shortcuts_ && Nfa() && Dfa();
    case TStrategy::kDotStar:
      return shortcuts_;
    default:
      return false;
  }
}

// The strategy a search begins on: the one a test forced, or the planned one, which is the
// first the plan allows that can take this search, building the automata each candidate needs
// as it comes to it. Whether the program has an NFA is
// found out only when it is needed: most searches that begin on the backtracker end within its
// first bounds, and never build one. Without `forSearch` (DescribePlan), only the engines the
// program cannot have rule a strategy out: not the test's settings, the bounds, or an automaton
// given up on.
inline TStrategy TSearcher::Begin(bool forSearch) {
  if (forSearch && choice_ != TExecutorChoice::kPlanned) return Forced();
  return Planned(forSearch);
}

inline TStrategy TSearcher::Planned(bool forSearch) {
  const TStrategies& allowed = program_->plan.strategies;
  if (allowed.Allows(TStrategy::kLiteral) && (!forSearch || LiteralScanAnswers()))
    return TStrategy::kLiteral;
  if (allowed.Allows(TStrategy::kLiterals) && (!forSearch || LiteralScanAnswers()))
    return TStrategy::kLiterals;
  // Like every strategy below that looks at fewer starts than the DFA, a shortcut: without
  // shortcuts the same search runs on the DFA alone, as a check of it.
  if (allowed.Allows(TStrategy::kAnchoredStart) && (!forSearch || shortcuts_))
    return TStrategy::kAnchoredStart;
  if (allowed.Allows(TStrategy::kAnchoredEnd) && (!forSearch || (shortcuts_ && !dfa_.GaveUp())) &&
      Nfa() && Dfa())
    return TStrategy::kAnchoredEnd;
  if (allowed.Allows(TStrategy::kDotStar) && (!forSearch || shortcuts_)) return TStrategy::kDotStar;
  // The inner literal is a shortcut of the literal every match contains.
  if (allowed.Allows(TStrategy::kInner) &&
      (!forSearch || (shortcuts_ && !dfa_.GaveUp() && !inner_.GaveUp())) && Nfa() && Dfa() &&
      Inner())
    return inner_.Built()->Spans() ? TStrategy::kReverseInner : TStrategy::kInner;
  if (allowed.Allows(TStrategy::kDfa) && (!forSearch || !dfa_.GaveUp()) && Nfa() && Dfa())
    return TStrategy::kDfa;
  if (allowed.Allows(TStrategy::kLinear) && Nfa()) return TStrategy::kLinear;
  return TStrategy::kBacktrack;
}

// The backtracker, under the bounds that hand over where the program may have an NFA, and
// where it gives up there, a linear executor from the start it was trying. Never kGaveUp: a
// bound that ends the search is raised as its error. Inline in Exec, which most searches of a
// find-all take this way.
TVF_ALWAYS_INLINE TExecResult TSearcher::RunBacktrack(const TSearchRange& range) {
  const bool mayHandOver = choice_ != TExecutorChoice::kBacktrack &&
                           !program_->nodes.hasBackReferences && !nfa_.Refused();
  backtracker_.SetBounds(SearchBounds(range, mayHandOver));
  const char* resumeAt = nullptr;
  answeredBy_.Add(TEngine::kBacktrack);
  TExecResult result = backtracker_.Search(range, groups_, &resumeAt);
  if (result != TExecResult::kGaveUp) return result;
  if (!mayHandOver) raiser_.Raise(backtracker_.GaveUpCode());
  // A way cut short by the bound may have left slots set; every later executor starts clean.
  groups_ = TGroupSlots{};
  TSearchRange rest = range;
  rest.from = resumeAt;
  if (Nfa()) return RunLinear(rest);
  // No automaton after all: the rest of the search stays on the backtracker, within the
  // bounds of a program without one.
  backtracker_.SetBounds(SearchBounds(range, false));
  result = backtracker_.Search(rest, groups_, &resumeAt);
  if (result == TExecResult::kGaveUp) raiser_.Raise(backtracker_.GaveUpCode());
  return result;
}

bool TSearcher::Exec(TProgram& program, const char* subject, std::size_t length,
                     const char* start) {
  Prepare(program);
  const char* end = subject + length;
  const TSearchPlan& plan = program.plan;
  // Every match contains the must-literal, so a subject without it from `start` on cannot
  // match. Where the backtracker runs first and its start scan looks for this very literal,
  // that scan finds its absence as soon; a find-all would otherwise look for it twice per match.
  // A program anchored at the subject's start or end is answered from there, reading far less
  // than the scan would.
  if (shortcuts_ && plan.mustScan.text &&
      !(choice_ == TExecutorChoice::kPlanned && !plan.strategies.Allows(TStrategy::kDfa) &&
        !plan.strategies.Allows(TStrategy::kLinear) && backtracker_.StartScanFindsMust()) &&
      !plan.strategies.Allows(TStrategy::kAnchoredStart) &&
      !plan.strategies.Allows(TStrategy::kAnchoredEnd) && !FindLiteral(start, end, plan.mustScan))
    return false;
  const TSearchRange range{subject, end, start, end};
  const TStrategy strategy = Begin(true);
  // The automata's work is counted over the whole search, hand-overs between them included.
  workLeft_ = AutomatonWork(range);
  const bool inner = strategy == TStrategy::kInner || strategy == TStrategy::kReverseInner;
  if (inner) inner_.Built()->BeginSearch(&workLeft_);
  if (inner || strategy == TStrategy::kDfa) dfa_.Built()->BeginSearch(&workLeft_);
  switch (strategy) {
    case TStrategy::kLiteral:
      return RunLiteral(range);
    case TStrategy::kLiterals:
      // The literal-set scan's leftmost-first hit is the match.
      answeredBy_.Add(TEngine::kLiterals);
      return plan.literals->Search(range, groups_) == TExecResult::kMatch;
    case TStrategy::kAnchoredStart:
      return RunAnchoredStart(range) == TExecResult::kMatch;
    case TStrategy::kAnchoredEnd:
      return RunAnchoredEnd(range) == TExecResult::kMatch;
    case TStrategy::kDotStar:
      return RunDotStar(range) == TExecResult::kMatch;
    case TStrategy::kInner:
      return RunInner(range) == TExecResult::kMatch;
    case TStrategy::kReverseInner:
      return RunReverseInner(range) == TExecResult::kMatch;
    case TStrategy::kDfa:
      return RunDfa(range) == TExecResult::kMatch;
    case TStrategy::kLinear:
      return RunLinear(range) == TExecResult::kMatch;
    case TStrategy::kBacktrack:
      break;
  }
  return RunBacktrack(range) == TExecResult::kMatch;
}

// The program is one literal: its first occurrence is the match, found by the literal's scan
// with no executor to run.
bool TSearcher::RunLiteral(const TSearchRange& range) {
  const TLiteralScan& literal = program_->plan.leadScan;
  const char* at = FindLiteral(range.from, range.subjectEnd, literal);
  answeredBy_.Add(TEngine::kLiteral);
  if (!at) return false;
  groups_.begin[0] = at;
  groups_.end[0] = at + literal.length;
  return true;
}

// A program that can match only at the subject's start: one attempt there, as the plan's next
// strategy would make it with that one start (the DFA, which then reads only as far as the
// match can go, or the backtracker); a search from a later offset ends at once.
TExecResult TSearcher::RunAnchoredStart(const TSearchRange& range) {
  answeredBy_.Add(TEngine::kAnchored);
  if (range.from != range.subjectStart || range.lastStart < range.from)
    return TExecResult::kNoMatch;
  TSearchRange one = range;
  one.lastStart = range.from;
  if (!program_->nodes.hasBackReferences && !dfa_.GaveUp() && Nfa() && Dfa()) {
    Dfa()->BeginSearch(&workLeft_);
    return RunDfa(one);
  }
  return RunBacktrack(one);
}

// A program whose every match ends at the subject's end: every start with a match has one
// that ends there, so the leftmost start is the one the reversed DFA, run from the end back to
// the first start, sees last, and the match runs from it to the end. Where the automaton
// thrashes, a linear executor takes the whole search, and the program's later searches go
// without the DFA.
TExecResult TSearcher::RunAnchoredEnd(const TSearchRange& range) {
  answeredBy_.Add(TEngine::kReverseAnchored);
  TLazyDfa& dfa = *dfa_.Built();
  dfa.BeginSearch(&workLeft_);
  const char* begin = nullptr;
  TExecResult r;
  try {
    r = dfa.FindStartBefore(range, range.subjectEnd, &begin);
  } catch (const std::bad_alloc&) {
    r = TExecResult::kGaveUp;  // a cache that cannot grow is one that thrashes
  }
  if (r == TExecResult::kGaveUp) {
    // Out of work, the search ends, as on the DFA's other runs.
    if (dfa.OverBudget()) raiser_.Raise(errStepLimit);
    dfa_.GiveUp();
    return RunLinear(range);
  }
  if (r != TExecResult::kMatch || begin > range.lastStart) return TExecResult::kNoMatch;
  if (nfa_.Built()->SlotCount() == 2) {
    groups_.begin[0] = begin;
    groups_.end[0] = range.subjectEnd;
    return r;
  }
  return RunWindow(range, begin, range.subjectEnd);
}

// A program led by ".*" under (?s): the first start is the only one worth an attempt (any
// later start's match is also one from it, with the ".*" taking more), and the backtracker
// makes it the way that costs least where the rest matches near the end: the ".*" takes the
// whole rest at once and gives back from there, the rest tried at each place on the way back.
// Where the rest is costly to try at every place, the backtracker's work passes a few steps a
// character and the same attempt goes to the DFA, which reads the text once.
TExecResult TSearcher::RunDotStar(const TSearchRange& range) {
  answeredBy_.Add(TEngine::kDotStar);
  if (range.lastStart < range.from) return TExecResult::kNoMatch;
  TSearchRange one = range;
  one.lastStart = range.from;
  TBacktrackBounds bounds = SearchBounds(one, true);
  const int64_t steps = kDotStarSteps + kDotStarStepsPerCharacter * (range.subjectEnd - range.from);
  bounds.attemptSteps = std::min(bounds.attemptSteps, steps);
  bounds.searchSteps = std::min(bounds.searchSteps, steps);
  backtracker_.SetBounds(bounds);
  answeredBy_.Add(TEngine::kBacktrack);
  const TExecResult r = backtracker_.Search(one, groups_, nullptr);
  if (r != TExecResult::kGaveUp) return r;
  groups_ = TGroupSlots{};
  if (!Nfa()) {
    backtracker_.SetBounds(SearchBounds(one, false));
    const TExecResult again = backtracker_.Search(one, groups_, nullptr);
    if (again == TExecResult::kGaveUp) raiser_.Raise(backtracker_.GaveUpCode());
    return again;
  }
  if (!dfa_.GaveUp() && Dfa()) {
    Dfa()->BeginSearch(&workLeft_);
    return RunDfa(one);
  }
  return RunLinear(one);
}

// The search on an executor over the program's NFA (which must exist): the NFA backtracker
// where the window, the starts from `range.from` to the subject's end (or the range's
// lastEnd), fits its bitset, the Pike VM otherwise. The NFA backtracker is faster on such
// windows, and neither gives up.
TExecResult TSearcher::RunLinear(const TSearchRange& range) {
  const TNfa& nfa = *nfa_.Built();
  TExecutor* linear = nullptr;
  TExecResult result = TExecResult::kNoMatch;
  // No room for an executor's lists: to the caller that is the backtracker's memory bound.
  try {
    if (choice_ != TExecutorChoice::kPikeVM) {
      TNfaBacktracker* bounded = nfaBacktracker_.Get(
          [&nfa](std::string&) { return std::make_unique<TNfaBacktracker>(nfa); });
      if (!bounded) raiser_.Raise(errBacktrackStack);
      const char* limit = range.lastEnd ? range.lastEnd : range.subjectEnd;
      const auto window = static_cast<std::size_t>(limit - range.from) + 1;
      if (window <= bounded->MaxWindow()) {
        result = bounded->Search(range, groups_, nullptr);
        linearWork_ += bounded->LastVisits();
        linear = bounded;
      }
    }
    if (!linear) {
      TPikeVM* pike = pike_.Get([&nfa](std::string&) { return std::make_unique<TPikeVM>(nfa); });
      if (!pike) raiser_.Raise(errBacktrackStack);
      pike->SetStepBudget(std::max<int64_t>(workLeft_, 0) / kPikeStepUnits);
      result = pike->Search(range, groups_, nullptr);
      linearWork_ += pike->LastSteps();
      workLeft_ -= pike->LastSteps() * kPikeStepUnits;
      linear = pike;
      // No executor is left that would take less: the search ends as the backtracker's does
      // where it meets its bound.
      if (result == TExecResult::kGaveUp) raiser_.Raise(errStepLimit);
    }
  } catch (const std::bad_alloc&) {
    raiser_.Raise(errBacktrackStack);
  }
  answeredBy_.Add(linear->Engine());
  return result;
}

// The groups of the match the DFA bounded, [begin, end): the exact executors searched at that
// one start find it first there, with every group. The backtracker takes the start where its
// attempt is cheap, since it runs only the match's own ways; a program of a risky shape, or
// an attempt that meets the bounds, goes to a linear executor. Neither is named as what
// answered: the search's answer is the automaton's. Where an exact executor finds another
// match than the DFA's, the automaton is at fault, and the whole search is left to a linear
// executor rather than answered from it.
TExecResult TSearcher::RunWindow(const TSearchRange& range, const char* begin, const char* end) {
  // No way of that start that consumes past the match's end leads to the answer: the linear
  // executors cut them there, so that the groups cost the match's length.
  const TSearchRange one{range.subjectStart, range.subjectEnd, begin, begin, end};
  const TAnsweredBy answered = answeredBy_;
  TExecResult r = TExecResult::kGaveUp;
  if (!program_->plan.strategies.Allows(TStrategy::kLinear)) {
    backtracker_.SetBounds(SearchBounds(range, true));
    r = backtracker_.Search(one, groups_, nullptr);
  }
  if (r == TExecResult::kGaveUp) {
    groups_ = TGroupSlots{};
    r = RunLinear(one);
  }
  answeredBy_ = answered;
  if (r == TExecResult::kMatch && groups_.begin[0] == begin && groups_.end[0] == end) return r;
  groups_ = TGroupSlots{};
  dfa_.GiveUp();
  answeredBy_.Clear();
  answeredBy_.Add(TEngine::kDfa);
  return RunLinear(range);
}

// Where an automaton gave up on `rest` (its cache thrashed, or the search's work ran out), the
// match may still be one the backtracker finds in a few steps a byte (a greedy run that backs
// off a little), where the Pike VM would take thousands: the backtracker tries the rest first,
// within the bounds that hand over, some hundredths of a second a megabyte. True with `result`
// where it answered; otherwise `rest` begins at the start it gave up on. Not where a test forced
// an executor.
bool TSearcher::BacktrackRest(TSearchRange& rest, TExecResult& result) {
  if (choice_ != TExecutorChoice::kPlanned) return false;
  groups_ = TGroupSlots{};
  backtracker_.SetBounds(SearchBounds(rest, true));
  const char* resumeAt = nullptr;
  answeredBy_.Add(TEngine::kBacktrack);
  result = backtracker_.Search(rest, groups_, &resumeAt);
  if (result != TExecResult::kGaveUp) return true;
  groups_ = TGroupSlots{};
  rest.from = resumeAt;
  return false;
}

// The search on the lazy DFA: the match's bounds, then its groups where the program has any.
// Where the cache thrashes, the rest of the search, from the first start the automaton did
// not decide, goes to a linear executor, and so do the program's later searches.
TExecResult TSearcher::RunDfa(const TSearchRange& range) {
  TLazyDfa& dfa = *dfa_.Built();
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
  answeredBy_.Add(TEngine::kDfa);
  if (r == TExecResult::kGaveUp) {
    // A cache that thrashed hands the search over, and the program's later searches begin
    // without the DFA; out of work, the search ends, unless the backtracker answers.
    const bool overBudget = dfa.OverBudget();
    if (!overBudget) dfa_.GiveUp();
    TSearchRange rest = range;
    rest.from = resumeAt;
    if (BacktrackRest(rest, r)) return r;
    // The Pike VM would need more than the work left.
    if (overBudget) raiser_.Raise(errStepLimit);
    return RunLinear(rest);
  }
  if (r != TExecResult::kMatch) return r;
  if (nfa_.Built()->SlotCount() == 2) {
    groups_.begin[0] = begin;
    groups_.end[0] = end;
    return r;
  }
  return RunWindow(range, begin, end);
}

// The strategy a search begins on when nothing rules one out but the engines the program
// cannot have (no shortcut off, no bound too small, no test's choice, no automaton given up
// on), then the NFA and the automata that strategy needs, or why they are none.
std::string TSearcher::DescribePlan(TProgram& program) {
  Prepare(program);
  const TStrategies& allowed = program.plan.strategies;
  const TNfa* nfa = Nfa();
  const bool dfaFirst =
      nfa && (allowed.Allows(TStrategy::kDfa) || allowed.Allows(TStrategy::kAnchoredStart) ||
              allowed.Allows(TStrategy::kAnchoredEnd));
  const bool innerFirst =
      nfa && (allowed.Allows(TStrategy::kInner) || allowed.Allows(TStrategy::kReverseInner));
  const TLazyDfa* dfa = dfaFirst || innerFirst ? Dfa() : nullptr;
  const TInnerLiteral* inner = innerFirst && dfa ? Inner() : nullptr;
  std::string out = "plan: ";
  const TStrategy strategy = Begin(false);
  switch (strategy) {
    case TStrategy::kLiterals:
      out += "literals (" + program.plan.literals->Describe() + ")";
      break;
    case TStrategy::kInner:
      out += "inner literal " + inner->Describe() +
             ": found by its scan, the part before it run backwards to the match's start, then "
             "the lazy DFA forwards from there and the groups on that start";
      break;
    case TStrategy::kReverseInner:
      out += std::string(inner->Suffix() ? "reverse-suffix" : "reverse-inner") + " literal " +
             inner->Describe() +
             ": found by its scan, the part before it run backwards to the leftmost start that can "
             "read up to it and to a match's start, then the lazy DFA forwards from there (from "
             "the first, where they differ) and the groups on that start";
      break;
    case TStrategy::kDfa:
      out += std::string("lazy DFA for the match's bounds, then its groups on that start (") +
             allowed.Reason(strategy) + ")";
      break;
    case TStrategy::kLinear:
      out += std::string("linear executor at once (") + allowed.Reason(strategy) + ")";
      break;
    case TStrategy::kAnchoredStart:
      out += std::string("anchored (") + allowed.Reason(strategy) +
             "): one attempt there, on the lazy DFA or the backtracker; none from a later offset";
      break;
    case TStrategy::kDotStar:
      out += std::string("dot-star (") + allowed.Reason(strategy) +
             "): one attempt at the first start, the backtracker giving back from the subject's "
             "end, the lazy DFA where that costs too much";
      break;
    case TStrategy::kAnchoredEnd:
      out += std::string("reverse-anchored (") + allowed.Reason(strategy) +
             "): the lazy DFA reversed from there to the match's start, then the groups on it";
      break;
    case TStrategy::kBacktrack:
      out += nfa ? "backtrack, handing over to a linear executor at its bounds"
                 : "backtrack alone, its bounds ending a search in 1016 or 1017";
      break;
    default:
      // The one literal, and any strategy without words of its own: its name and why.
      out += std::string(StrategyName(strategy)) + " (" + allowed.Reason(strategy) + ")";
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

TExecResult TSearcher::BacktrackRange(TProgram& program, const char* subject, std::size_t length,
                                      const char* start, const char* lastStart,
                                      const char** resumeAt) {
  Prepare(program);
  const TSearchRange range{subject, subject + length, start, lastStart};
  backtracker_.SetBounds(SearchBounds(range, false));
  return backtracker_.Search(range, groups_, resumeAt);
}

std::size_t TSearcher::EngineBytes() const {
  return (pike_.Built() ? pike_.Built()->MemoryBytes() : 0) +
         (nfaBacktracker_.Built() ? nfaBacktracker_.Built()->MemoryBytes() : 0) +
         (dfa_.Built() ? dfa_.Built()->MemoryBytes() : 0) +
         (inner_.Built() ? inner_.Built()->MemoryBytes() : 0);
}

}  // namespace tregex
