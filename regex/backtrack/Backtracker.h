// TBacktracker: the backtracking executor, an interpreter of the program bytes with an
// explicit stack, and the first executor behind TExecutor.
//
// It tries start positions in order (passing over the ones the search plan rules out) and at
// each runs MatchPrim, which walks the program the way the recursive description of the
// matcher does, but never recurses: where the description would call itself for a choice, it
// pushes a choice frame and goes on with the first way; where it would write state and put it
// back after a failed call, it pushes an undo record before writing. Failing pops the stack:
// undo records are applied until a choice frame comes up, which then resumes with the state
// exactly as it was when the choice was made. So every way sees the group slots, the loop
// depth and counters and the cursor of its own way, and the order of the ways, and therefore
// the first match found, is that of the recursive description.
//
// What a search may cost is bounded before it starts (TBacktrackBounds): the stack's bytes and
// the steps of each attempt and of the whole search. Meeting a bound ends the search with
// kGaveUp; GaveUpCode() says which bound (1016 for the stack, 1017 for the steps). A damaged
// program (errors 1000, 1001, 1002) and the loop errors (1014, 1015) are raised through the
// owning TRegex (TRaiser).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Common.h"
#include "Executor.h"
#include "program/OffsetMap.h"
#include "program/Program.h"

namespace tregex {

// The interpreter's handlers and the start loop are inlined where they are used, so that the
// search runs as one loop with its state in registers.
#if defined(__GNUC__)
#define TVF_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define TVF_ALWAYS_INLINE inline
#endif

// The bounds and switches of one search, worked out by the searcher from the object's settings.
struct TBacktrackBounds {
  std::size_t stackBytes = 0;  // the backtrack stack may grow to this many bytes
  int64_t attemptSteps = 0;    // the steps one start position may spend
  int64_t searchSteps = 0;     // the steps all start positions of the search may spend together
  bool shortcuts = true;       // pass over the starts the plan rules out (off: try every one)
};

class TBacktracker final : public TExecutor {
 public:
  explicit TBacktracker(TRaiser raiser);
  TBacktracker(const TBacktracker&) = delete;
  TBacktracker& operator=(const TBacktracker&) = delete;

  TEngine Engine() const override { return TEngine::kBacktrack; }
  // The slots must come in with every slot none, as the driver hands them over: the matcher
  // writes only the groups its way takes part in, and every failed attempt hands them back as
  // it found them, so that on kMatch every slot is filled.
  // Binds a program, once it is planned, for every search until it is discarded (Unbind): the
  // executor keeps pointers into it.
  void Bind(const TProgram& program);
  void Unbind();
  // The bounds of the searches that follow.
  void SetBounds(const TBacktrackBounds& searchBounds) { bounds = searchBounds; }
  const TBacktrackBounds& Bounds() const { return bounds; }
  TExecResult Search(const TSearchRange& range, TGroupSlots& slots, const char** resumeAt) override;
  // After kGaveUp: the error code of the bound that was met.
  int32_t GaveUpCode() const { return gaveUpCode; }
  // Whether the start scan of the bound program looks for the literal every match contains
  // (its leading literal, or the literal at a fixed distance), so that a search it runs finds
  // the literal's absence as soon as a scan for it would.
  bool StartScanFindsMust() const { return startScanFindsMust; }
  // The steps the attempts of the last search spent, the one it gave up in excepted.
  int64_t StepsSpent() const { return bounds.searchSteps - searchStepsLeft; }
  // What binding the program made: the fixed runs, the run memos and the pass slots.
  std::size_t BoundBytes() const {
    return fixedRuns.MemoryBytes() + fixedRunChars.capacity() * sizeof(TFixedChar) +
           fixedRunBytes.capacity() + runMemos.capacity() * sizeof(TRunMemo) +
           backPassSlot.capacity() * sizeof(const char*);
  }

 private:
  // The kinds of frame on the backtrack stack. Two sorts share it:
  enum TFrameKind : uint8_t {
    // Choice points: each a way not yet tried, resumed with the cursor at `position`.
    kTryBranch,       // the alternative of `node` (an opBranch) and the ones after it
    kRepeatGreedy,    // simple repeat `node`: the counts a, a - 1, ... down to its minimum
    kRepeatLazy,      // simple repeat `node`: the counts a, a + 1, ... up to b (the run)
    kCharLoopGreedy,  // loop of one character entered at `node`: the counts a, a - 1, ...
    kCharLoopLazy,    // the same, lazy: the counts a, a + 1, ... while the loop's node matches
    kLoopLeave,       // greedy loop `node`: leave the loop instead of the pass just begun
    kLoopPass,        // lazy loop `node`: begin another pass after the rest has failed
    // Undo records, popped on the way back to a choice point so that every way resumes with
    // exactly the state it saw when the choice was made:
    kUndoGroupBegin,   // groups.begin[a] := position   ("undo capture")
    kUndoGroupEnd,     // groups.end[a] := position
    kUndoLoopDepth,    // loopDepth := a
    kUndoLoopCounter,  // loopCounters[a] := b
    kUndoPassStart,    // loopPassStart[a] := position
    kUndoBackSlot,     // backPassSlot[a] := position
  };
  // One frame. Bound: the stack holds at most stackBytes / sizeof(TFrame) frames (32 bytes each
  // on a 64-bit build, 20 on a 32-bit one); one more push gives up with 1016. Its storage is
  // kept between attempts and searches, so that no attempt allocates once it has grown.
  struct TFrame {
    const uint8_t* node;
    const char* position;
    int32_t a;
    int32_t b;
    uint8_t kind;
  };
  // Thrown where a bound is met, deep inside a match; caught by Search, which gives up.
  struct TBoundMet {
    int32_t code;
  };

  // The start loop (Backtracker.cpp).
  bool FindFirstMatch(const TSearchRange& range);
  const char* NextCandidate(uint8_t startKind, const char* p, const char* end) const;
  const char* NextLineStart(const char* p, const char* end) const;
  bool TryMatchAt(const char* position);
  // The interpreter (Matcher.cpp) and its handlers per opcode family.
  bool MatchPrim(const uint8_t* node, const char*& matchEnd);
  bool MatchCharacter(uint8_t op, const uint8_t* node, const char*& cursor, uint8_t c,
                      int64_t& stepsLeft);
  // A literal or a back-reference's copy is compared character by character: beyond its
  // node's step it costs a step for every so many characters compared, so that the steps of
  // a search keep measuring its time when its texts are long (a literal of megabytes tried at
  // every start, a group's text of megabytes copied again and again). Measured on the matcher:
  // a step is 3 to 5.5 ns; a plain compare takes about 0.3 ns a character, one through the case
  // companion (a call where the cases differ) up to 1 ns, memcmp of a copy about 0.03 ns.
  static constexpr int64_t kComparedPerStep = 16;
  static constexpr int64_t kFoldedPerStep = 4;
  static constexpr int64_t kCopiedPerStep = 128;
  static int64_t CopyCost(bool folded, std::ptrdiff_t length) {
    return length / (folded ? kFoldedPerStep : kCopiedPerStep);
  }
  bool MatchAssertion(uint8_t op, const char* cursor, uint8_t c) const;
  // Whether a line begins at the cursor, as "^" under (?m) decides it: at the subject's start,
  // just past a complete pair, or past a line separator that is not the pair's head before its
  // tail.
  bool AtLineStart(const char* cursor) const {
    if (cursor == inputStart) return true;
    const auto before = static_cast<uint8_t>(cursor[-1]);
    if (before == pairTail && cursor - inputStart >= 2 &&
        static_cast<uint8_t>(cursor[-2]) == pairHead)
      return true;
    if (before == pairHead && static_cast<uint8_t>(*cursor) == pairTail) return false;
    return match->lineSeparatorSet.Has(before);
  }
  const uint8_t* EnterBranch(const uint8_t* node, const char*& cursor, uint8_t c,
                             int64_t& stepsLeft);
  const uint8_t* FollowBack(const uint8_t* node, const char* cursor);
  const uint8_t* EnterRepeat(const uint8_t* node, const char*& cursor, int64_t& stepsLeft);
  const uint8_t* ResumeRepeat(const TFrame& frame, const char*& cursor);
  bool AheadChar(const TRepeatFacts* facts, uint8_t& ahead) const;
  const uint8_t* EnterCharLoop(const TCharLoop& loop, const uint8_t* node, const char*& cursor,
                               int64_t& stepsLeft);
  const uint8_t* ResumeCharLoop(const TFrame& frame, const char*& cursor, int64_t& stepsLeft);
  const uint8_t* LazyCharCount(const TCharLoop& loop, const uint8_t* node, const char* start,
                               int32_t k, const char*& cursor, int64_t& stepsLeft);
  void EnterLoop();
  bool LoopWantsPass(const uint8_t* node, const char* cursor);
  const uint8_t* BeginPass(const uint8_t* node, const char* cursor);
  void EnterGroup(uint8_t op, const uint8_t* node, const char* cursor);
  const uint8_t* Backtrack(std::size_t base, const char*& cursor, int64_t& stepsLeft);
  // The count of a simple repeat from `from` (Repeat.cpp).
  int32_t RegRepeat(const uint8_t* node, const char* from, int32_t max);
  // The run of a repeat of one character per count from `from`, at most `max`: the
  // remembered run where `from` lies inside it or joins it, else `count(max)`, remembered
  // when whole.
  template <typename TCount>
  int32_t CountRun(const TRepeatFacts* facts, const char* from, int32_t max, int64_t& stepsLeft,
                   TCount count);
  // The run of characters that opAnyCharML takes from `from`, at most `max` (Repeat.cpp).
  int32_t CountLineRun(const char* from, int32_t max) const;
  bool IsLineChar(const char* at) const;
  // The run that the plan's leading repeat takes from p, counted again.
  int32_t LeadRunLength(const char* p);
  // The echo check (below): the shape found in the bound program, and the first place from p
  // on, inside the run of the group's characters that p begins, where an attempt may match.
  void BindEcho(const TProgram& bound);
  const char* NextEchoStart(const char* p);
  // The fixed runs (below): found once per program (FixedRuns.cpp), and one run tried at the
  // cursor.
  void BindFixedRuns(const TProgram& bound);
  struct TFixedRunScratch;
  void AddFixedRun(const TProgram& bound, int64_t first, TFixedRunScratch& scratch);
  struct TFixedRun;
  const TFixedRun* FixedRunAt(const uint8_t* node) const {
    return fixedRuns.Find(static_cast<std::size_t>(node - program));
  }
  const uint8_t* MatchFixedRun(const TFixedRun& run, const char*& cursor, int64_t& stepsLeft);
  // The stack.
  void PushFrame(uint8_t kind, const uint8_t* node, const char* position, int32_t a, int32_t b);
  void GrowStack();
  void BeginGeneralPass(int32_t slot, const char* position);
  [[noreturn]] void RaiseError(int32_t code) { raiser.Raise(code); }
  [[noreturn]] static void GiveUp(int32_t code) { throw TBoundMet{code}; }

  TRaiser raiser;  // raises the errors through the owner, which words them
  // The bound program and what hangs off it.
  const uint8_t* program = nullptr;
  int32_t programSize = 0;
  const TNodeTables* nodes = nullptr;
  const TSearchPlan* plan = nullptr;
  const TMatchSettings* match = nullptr;
  bool anchoredStart = false;  // the program can match at the search's first start only
  bool startScanFindsMust = false;
  // The paired separator's two characters as the anchors compare them: a tail of code 0 would
  // be met at the terminator, as if the subject's end were a character of it; such a pair never
  // stands complete inside the subject, so it gets a value that no character equals.
  uint8_t pairHead = 0;
  int pairTail = 256;
  // The characters where a run of opAnyCharML may stop (the line separators, and the pair's
  // head, which stops it only before the tail): up to three found sixteen places at a time,
  // and a byte per code for more.
  uint8_t lineStops[3] = {};
  int32_t lineStopCount = 0;
  uint8_t lineStopTable[256] = {};
  // A program that begins, behind assertions at most, with "(R)S\n": group n holding only a
  // simple repeat R of a set of characters, then S, one character or a simple repeat of one
  // that takes at least one, from a set that shares no character with R's (nor, for a
  // case-insensitive \n, with the other cases of R's), then the back-reference to group n.
  // S's first character ends R's count, so the group takes the whole run of R's characters from
  // the start; \n begins with a character of R's, so S takes its whole run. At a start p inside
  // a run that ends at e, followed by S's run to f, a match needs the text [p, e) to stand at
  // f, which the start loop tests without an attempt ("(\w+)\s+\1" at every letter of a text).
  struct TEchoCheck {
    bool on = false;
    bool caseless = false;  // \n is opBackRefCI
    int32_t runMin = 0;     // R's counts
    int32_t runMax = 0;
    int32_t gapMin = 0;  // S's counts (1 and 1 for a node of one character)
    int32_t gapMax = 0;
    uint8_t run[256] = {};  // R's characters, a byte per code; never code 0
    uint8_t gap[256] = {};  // S's characters, likewise
  };
  TEchoCheck echo;
  // Two or more nodes back to back that each take one character and choose nothing (classes,
  // digits, any character, case-sensitive literals, and fixed counts of one such class before
  // another member), as "\d{4}-\d\d" is: the matcher tests their characters in one loop
  // instead of dispatching each node, and charges the steps the nodes would have cost, up to
  // the one that fails. Recorded at the offset where such a chain begins; a way that enters it
  // further on runs node by node.
  struct TFixedRun {
    int32_t begin;  // the first of its characters in fixedRunChars
    int32_t width;  // the characters it takes
    int32_t steps;  // what its nodes cost when all take theirs, the first one's dispatch excepted
    int32_t next;   // the offset of the node behind it
  };
  // One character of a run: where its table (a byte per code, 0 for code 0, the end) begins in
  // fixedRunBytes, and the steps beyond the first node's dispatch that failing there costs. A
  // fixed count fails before counting where its characters would run past the end (then
  // shortSteps), and the character right behind one is tested by the count itself, as the
  // character its successor needs, before the successor is dispatched.
  struct TFixedChar {
    uint32_t table;
    int32_t failSteps;
    int32_t shortSteps;
    int32_t countFrom;  // inside a fixed count: the characters of the count before this one
    int32_t count;      // that count; 0 outside one
  };
  TOffsetMap<TFixedRun> fixedRuns;
  std::vector<TFixedChar> fixedRunChars;
  std::vector<uint8_t> fixedRunBytes;
  TBacktrackBounds bounds;

  // The search.
  TGroupSlots* groups = nullptr;
  const char* inputStart = nullptr;
  const char* inputEnd = nullptr;
  int64_t searchStepsLeft = 0;  // what the attempts of this search have not spent yet
  int32_t gaveUpCode = 0;
  // The attempt's start (where a search that gives up resumes), and where the leading repeat's
  // count from it ended (nullptr until the attempt has counted it there): the start loop passes
  // over that run without counting it again.
  const char* leadRunFrom = nullptr;
  const char* leadRunEnd = nullptr;
  // Per repeat of one character per count (by its number in the node tables), the last whole
  // run it counted in the search numbered `search` (one its maximum did not cut short): from
  // any place inside it the same repeat's run ends at the same place, so it is not counted
  // again. Starts inside a word, which a back-reference keeps apart, count the rest of the
  // word this way. A new search numbers itself anew, for its subject may be another one at
  // the same place.
  struct TRunMemo {
    const char* from;
    const char* end;
    uint32_t search;
  };
  std::vector<TRunMemo> runMemos;
  uint32_t searchNumber = 0;
  // The echo check's last run, made in this search: from echoFrom on R's characters run to
  // echoRunEnd and S's behind them to echoText, or echoText is nullptr where S's run has a
  // count S cannot take (no start inside the run can match). Any place inside the run has the
  // same two ends.
  const char* echoFrom = nullptr;
  const char* echoRunEnd = nullptr;
  const char* echoText = nullptr;

  // The state of a match, besides the group slots.
  std::vector<TFrame> stack;
  // Pushes up to this size need no check: the smaller of the capacity and the bound.
  std::size_t pushLimit = 0;
  int32_t loopDepth = 0;                         // active complex loops, 0..kMaxLoopDepth
  int32_t loopCounters[kMaxLoopDepth + 1] = {};  // passes begun, by depth 1..kMaxLoopDepth
  // Where the current pass of the complex loop at each depth began; none before its first
  // pass. A pass that ends where it began consumed nothing and ends the loop.
  const char* loopPassStart[kMaxLoopDepth + 1] = {};
  // backPassSlot[k] is where the current pass of general loop k (TNodeTables::loopPass) began
  // on the current way, or none.
  std::vector<const char*> backPassSlot;
  // The slot of the general loop whose opBack is `node`; none for an opBack of no loop.
  const char* PassSlotOfBack(const uint8_t* node) const {
    const int32_t loop = nodes->BackLoop(static_cast<std::size_t>(node - program));
    return loop < 0 ? nullptr : backPassSlot[static_cast<std::size_t>(loop)];
  }
  // A failed attempt hands the pass slots back as it found them; a match or a search that gave
  // up or raised may leave some set, and the next search clears them first.
  bool passSlotsDirty = false;
};

}  // namespace tregex
