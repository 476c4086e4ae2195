// The matcher: MatchPrim, a dispatch over the opcodes, with one handler per opcode family
// (characters and classes, assertions, alternation and general loops, simple repeats, complex
// loops, groups) and the way back to the last choice. Every handler is forced inline and lives
// in this one file, so the interpreter's loop stays one function with the state in registers.
#include <algorithm>
#include <cstring>

#include "backtrack/Backtracker.h"
#include "program/ByteFormat.h"
#include "program/Program.h"

namespace tregex {

namespace {

// The count search of a simple repeat, the same for its first try and for every resumption.
// From count k, each copy `step` characters long, the greedy form goes down and the lazy form
// up to the first count after which the successor can begin: the character there must be the
// look-ahead character and a member of the look-ahead set, where the repeat has them. A greedy
// result below `min`, or a lazy one above `max`, means no count is left.
TVF_ALWAYS_INLINE int32_t GreedyCount(const char* start, int32_t k, int32_t min,
                                      std::ptrdiff_t step, uint8_t ahead,
                                      const TCharSet* aheadSet) {
  while (k >= min && ahead && static_cast<uint8_t>(start[k * step]) != ahead) --k;
  if (aheadSet)
    while (k >= min && !aheadSet->Has(static_cast<uint8_t>(start[k * step]))) --k;
  return k;
}
TVF_ALWAYS_INLINE int32_t LazyCount(const char* start, int32_t k, int32_t max, std::ptrdiff_t step,
                                    uint8_t ahead, const TCharSet* aheadSet) {
  while (k <= max && ahead && static_cast<uint8_t>(start[k * step]) != ahead) ++k;
  if (aheadSet)
    while (k <= max && !aheadSet->Has(static_cast<uint8_t>(start[k * step]))) ++k;
  return k;
}

}  // namespace

TVF_ALWAYS_INLINE void TBacktracker::PushFrame(uint8_t kind, const uint8_t* node,
                                               const char* position, int32_t a, int32_t b) {
  if (stack.size() >= pushLimit) GrowStack();
  stack.push_back(TFrame{node, position, a, b, kind});
}

TVF_ALWAYS_INLINE void TBacktracker::BeginGeneralPass(int32_t slot, const char* position) {
  PushFrame(kUndoBackSlot, nullptr, backPassSlot[static_cast<std::size_t>(slot)], slot, 0);
  backPassSlot[static_cast<std::size_t>(slot)] = position;
}

// Characters and classes: true when the node takes what stands at the cursor, which it then
// passes; c is the character at the cursor (0 exactly at the end).
TVF_ALWAYS_INLINE bool TBacktracker::MatchCharacter(uint8_t op, const uint8_t* node,
                                                    const char*& cursor, uint8_t c,
                                                    int64_t& stepsLeft) {
  switch (op) {
    case opAnyChar:
      if (cursor == inputEnd) return false;
      break;
    case opAnyCharML:
      if (cursor == inputEnd || match->lineSeparatorSet.Has(c)) return false;
      if (c == pairHead && static_cast<uint8_t>(cursor[1]) == pairTail) return false;
      break;
    case opDigit:
      if (!IsDigitByte(c)) return false;  // code 0 at the end is no digit
      break;
    case opNotDigit:
      if (cursor == inputEnd || IsDigitByte(c)) return false;
      break;
    case opAnyOfTiny:
      if (cursor == inputEnd || (c != node[5] && c != node[6] && c != node[7])) return false;
      break;
    case opAnyButTiny:
      if (cursor == inputEnd || c == node[5] || c == node[6] || c == node[7]) return false;
      break;
    case opAnyOfSet: {
      const uint8_t* bits = node + NodeHeaderSize;
      if (cursor == inputEnd || !((bits[c >> 3] >> (c & 7)) & 1)) return false;
      break;
    }
    case opLiteral: {
      // The subject's terminator differs from every operand character, so the compare stops
      // at the end without a length test.
      const uint8_t* s = node + NodeHeaderSize;
      const char* x = cursor;
      for (; *s; ++s, ++x) {
        if (static_cast<uint8_t>(*x) != *s) break;
      }
      stepsLeft -= (x - cursor) / kComparedPerStep;
      if (*s) return false;
      cursor = x;
      return true;
    }
    case opLiteralCI: {
      const uint8_t* s = node + NodeHeaderSize;
      const char* x = cursor;
      for (; *s; ++s, ++x) {
        const char p = static_cast<char>(*s);
        if (*x == 0 || (*x != p && *x != match->InvertCase(p))) break;
      }
      stepsLeft -= (x - cursor) / kFoldedPerStep;
      if (*s) return false;
      cursor = x;
      return true;
    }
    default: {  // opBackRef, opBackRefCI
      const uint8_t n = BackRefGroup(node);
      if (n > kMaxGroups) RaiseError(errCorruptNode);
      const char* textBegin = groups->begin[n];
      const char* textEnd = groups->end[n];
      if (!textBegin || !textEnd) return false;  // a group that has not taken part never matches
      const std::ptrdiff_t length = textEnd > textBegin ? textEnd - textBegin : 0;
      if (inputEnd - cursor < length) return false;
      stepsLeft -= CopyCost(op != opBackRef, length);
      if (op == opBackRef) {
        if (std::memcmp(cursor, textBegin, static_cast<std::size_t>(length)) != 0) return false;
      } else {
        for (std::ptrdiff_t i = 0; i < length; ++i) {
          if (cursor[i] != textBegin[i] && cursor[i] != match->InvertCase(textBegin[i]))
            return false;
        }
      }
      cursor += length;
      return true;
    }
  }
  ++cursor;  // the one-character nodes
  return true;
}

// A fixed run entered at its first node, whose step the dispatch has charged: the node behind
// it, or nullptr to fail, with the steps of the nodes tried up to the one that fails.
TVF_ALWAYS_INLINE const uint8_t* TBacktracker::MatchFixedRun(const TFixedRun& run,
                                                             const char*& cursor,
                                                             int64_t& stepsLeft) {
  const TFixedChar* chars = fixedRunChars.data() + run.begin;
  const uint8_t* bytes = fixedRunBytes.data();
  // Code 0 is in no table, so the test stops at the subject's end.
  for (int32_t i = 0; i < run.width; ++i) {
    const TFixedChar& ch = chars[i];
    if (!bytes[ch.table + static_cast<uint8_t>(cursor[i])]) {
      const bool fits = ch.countFrom == 0 || inputEnd - (cursor + i - ch.countFrom) >= ch.count;
      stepsLeft -= fits ? ch.failSteps : ch.shortSteps;
      if (stepsLeft < 0) GiveUp(errStepLimit);
      return nullptr;
    }
  }
  stepsLeft -= run.steps;
  if (stepsLeft < 0) GiveUp(errStepLimit);
  cursor += run.width;
  return program + run.next;
}

// Assertions: true when the place at the cursor is one the node accepts. The line forms treat
// the paired separator as one separator and never accept the place between its two characters.
TVF_ALWAYS_INLINE bool TBacktracker::MatchAssertion(uint8_t op, const char* cursor,
                                                    uint8_t c) const {
  switch (op) {
    case opLineStart:
      return cursor == inputStart;
    case opLineEnd:
      return cursor == inputEnd;
    case opLineStartML:
      return AtLineStart(cursor);
    case opLineEndML:
      if (cursor == inputEnd) return true;
      if (c == pairHead && static_cast<uint8_t>(cursor[1]) == pairTail) return true;
      if (c == pairTail && cursor > inputStart && static_cast<uint8_t>(cursor[-1]) == pairHead)
        return false;
      return match->lineSeparatorSet.Has(c);
    default: {  // opWordBoundary, opNotWordBoundary
      const bool before =
          cursor > inputStart && match->wordCharSet.Has(static_cast<uint8_t>(cursor[-1]));
      const bool after = cursor != inputEnd && match->wordCharSet.Has(c);
      return (before != after) == (op == opWordBoundary);
    }
  }
}

// An opBranch: the node to go on with, or nullptr to fail. The choice of the next alternative is
// pushed unless this one is the last, or cannot begin here (its leading literal, BranchLead,
// does not stand at the cursor: the next one is taken at once), or is the exit of "x+" after a
// pass that consumed nothing. A pass of a general loop that begins here records where it
// began, unless the loop is one of one character, which runs as a simple repeat instead.
TVF_ALWAYS_INLINE const uint8_t* TBacktracker::EnterBranch(const uint8_t* node, const char*& cursor,
                                                           uint8_t c, int64_t& stepsLeft) {
  const uint8_t* following = Successor(node);
  if (following && OpCode(following) == opBranch) {
    const std::size_t at = static_cast<std::size_t>(node - program);
    const uint16_t lead = nodes->BranchLead(at);
    if (lead && c != (lead & 0xFF) && c != (lead >> 8)) return following;
    const uint8_t* first = node + NodeHeaderSize;
    if (OpCode(first) == opBack) {
      // The choice of "x+" between another pass and the exit, reached at the end of a pass:
      // one that consumed nothing ends the loop, for every further pass would do the same.
      if (PassSlotOfBack(first) == cursor) return following + NodeHeaderSize;
    } else {
      const int32_t slot = nodes->LoopPass(at);
      if (slot >= 0) {
        if (const TCharLoop* loop = nodes->CharLoop(at))
          return EnterCharLoop(*loop, node, cursor, stepsLeft);
        BeginGeneralPass(slot, cursor);  // a pass of "x*" begins here
      }
    }
    PushFrame(kTryBranch, following, cursor, 0, 0);
  }
  return node + NodeHeaderSize;
}

// An opBack: back to the start of its general loop, or, at the end of a pass of "x*" that
// consumed nothing, on with the loop's exit (the second opBranch of its alternation, the
// empty way).
TVF_ALWAYS_INLINE const uint8_t* TBacktracker::FollowBack(const uint8_t* node, const char* cursor) {
  const uint8_t* target = Successor(node);
  if (!target) RaiseError(errCorruptLink);
  if (OpCode(target) == opBranch && PassSlotOfBack(node) == cursor) {
    const uint8_t* exit = Successor(target);
    if (!exit || OpCode(exit) != opBranch) RaiseError(errCorruptLink);
    return exit + NodeHeaderSize;
  }
  return target;
}

// Counting walks the run, a step per character. A remembered run is not walked again, but it
// costs the steps its walk would have: the bounds measure the way the search takes, not the time
// saved, since a repeat's run remembered from every start still gives back its counts one by one
// ("(ab)?a*[cd]" over a long run of "a" would otherwise spend minutes inside its bounds). A place
// just before the remembered run (as a repeat that gives back meets it, counting the repeat
// behind it from one place earlier each time) joins it when what lies between is taken too.
template <typename TCount>
TVF_ALWAYS_INLINE int32_t TBacktracker::CountRun(const TRepeatFacts* facts, const char* from,
                                                 int32_t max, int64_t& stepsLeft, TCount count) {
  if (!facts) {
    const int32_t n = count(max);
    stepsLeft -= n;
    return n;
  }
  TRunMemo& memo = runMemos[nodes->RepeatNumber(facts)];
  int32_t n;
  if (memo.search == searchNumber && from >= memo.from && from <= memo.end) {
    n = static_cast<int32_t>(memo.end - from);
    stepsLeft -= n < max ? n : max;
  } else if (memo.search == searchNumber && from < memo.from && memo.from - from < max) {
    const auto gap = static_cast<int32_t>(memo.from - from);
    n = count(gap);
    stepsLeft -= n;
    if (n < gap) {
      memo = TRunMemo{from, from + n, searchNumber};
      return n;
    }
    memo.from = from;
    n = static_cast<int32_t>(memo.end - from);
    stepsLeft -= (n < max ? n : max) - gap;
  } else {
    n = count(max);
    stepsLeft -= n;
    if (n < max) memo = TRunMemo{from, from + n, searchNumber};
    return n;
  }
  return n < max ? n : max;
}

// The character that must stand behind a repeat for a count to be worth a try, 0 for any (a
// literal never starts with code 0, nor does a text of the subject); false when no count can
// be: a back-reference right behind the repeat to a group that is not set never matches.
TVF_ALWAYS_INLINE bool TBacktracker::AheadChar(const TRepeatFacts* facts, uint8_t& ahead) const {
  ahead = 0;
  if (!facts) return true;
  ahead = facts->literal;
  if (facts->backRefGroup) {
    const char* textBegin = groups->begin[facts->backRefGroup];
    const char* textEnd = groups->end[facts->backRefGroup];
    if (!textBegin || !textEnd) return false;
    if (textEnd > textBegin) ahead = static_cast<uint8_t>(*textBegin);
  }
  return true;
}

// A simple repeat: counts its run once (RegRepeat), then goes on with its successor at the first
// count worth a try, pushing the choice of the others. The successor, or nullptr to fail.
TVF_ALWAYS_INLINE const uint8_t* TBacktracker::EnterRepeat(const uint8_t* node, const char*& cursor,
                                                           int64_t& stepsLeft) {
  const uint8_t op = OpCode(node);
  const TRepeatBounds counts = RepeatBounds(node);
  const uint8_t* repeated = RepeatOperand(node);
  const uint8_t* successor = Successor(node);
  if (!successor) RaiseError(errCorruptLink);
  const TRepeatFacts* facts = nodes->Repeat(static_cast<std::size_t>(node - program));
  uint8_t ahead;
  const bool aheadPossible = AheadChar(facts, ahead);
  const TCharSet* aheadSet = nodes->AheadSet(facts);
  std::ptrdiff_t step = 1;
  const uint8_t rop = OpCode(repeated);
  if (rop == opBackRef || rop == opBackRefCI) {
    const uint8_t n = BackRefGroup(repeated);
    if (n > kMaxGroups) RaiseError(errCorruptNode);
    if (groups->begin[n] && groups->end[n]) {
      step = groups->end[n] - groups->begin[n];
      if (step <= 0) {
        // Any number of copies of an empty text ends where it began: one try.
        if (!aheadPossible || (ahead && static_cast<uint8_t>(*cursor) != ahead)) return nullptr;
        return successor;
      }
    }
  }
  // Every copy takes `step` characters: a minimum beyond the rest of the subject fails before
  // counting, which would otherwise rescan the rest from every start.
  if (counts.min > 0 && (step == 1 ? inputEnd - cursor : (inputEnd - cursor) / step) < counts.min)
    return nullptr;
  const char* start = cursor;
  int32_t count;
  if (rop == opBackRef || rop == opBackRefCI) {
    // Copies of a text that the way sets: counted afresh every time, each compared whole, and
    // the one after the last, where the subject has room for it, as far as it goes.
    count = RegRepeat(repeated, start, counts.max);
    const bool comparedOneMore =
        count < counts.max && inputEnd - (start + int64_t{count} * step) >= step;
    stepsLeft -= count + (int64_t{count} + comparedOneMore) * CopyCost(rop != opBackRef, step);
  } else {
    count = CountRun(facts, start, counts.max, stepsLeft,
                     [&](int32_t limit) { return RegRepeat(repeated, start, limit); });
  }
  if (node == plan->leadRepeat && start == leadRunFrom) leadRunEnd = start + count * step;
  if (stepsLeft < 0) GiveUp(errStepLimit);
  if (count < counts.min || !aheadPossible) return nullptr;
  int32_t k;
  if (IsGreedyRepeat(op)) {
    k = GreedyCount(start, count, counts.min, step, ahead, aheadSet);
    if (k < counts.min) return nullptr;
    if (k > counts.min && !(facts && facts->possessive))
      PushFrame(kRepeatGreedy, node, start, k - 1, 0);
  } else {
    k = LazyCount(start, counts.min, count, step, ahead, aheadSet);
    if (k > count) return nullptr;
    if (k < count) PushFrame(kRepeatLazy, node, start, k + 1, count);
  }
  cursor = start + k * step;
  return successor;
}

// A simple repeat's choice taken up again, the cursor at the run's start: the next count worth
// a try, as on the first try. The successor, or nullptr when no count is left.
TVF_ALWAYS_INLINE const uint8_t* TBacktracker::ResumeRepeat(const TFrame& frame,
                                                            const char*& cursor) {
  const uint8_t* node = frame.node;
  const int32_t min = RepeatBounds(node).min;
  const uint8_t* repeated = RepeatOperand(node);
  const uint8_t* successor = Successor(node);
  // The choice was pushed with what follows possible, and the way back restored it so.
  const TRepeatFacts* facts = nodes->Repeat(static_cast<std::size_t>(node - program));
  uint8_t ahead;
  AheadChar(facts, ahead);
  const TCharSet* aheadSet = nodes->AheadSet(facts);
  std::ptrdiff_t step = 1;
  if (OpCode(repeated) == opBackRef || OpCode(repeated) == opBackRefCI) {
    // The frame was pushed with the text set and not empty; the way back restored it so.
    const uint8_t n = BackRefGroup(repeated);
    step = groups->end[n] - groups->begin[n];
  }
  const char* start = cursor;
  int32_t k;
  if (frame.kind == kRepeatGreedy) {
    k = GreedyCount(start, frame.a, min, step, ahead, aheadSet);
    if (k < min) return nullptr;
    if (k > min) PushFrame(kRepeatGreedy, node, start, k - 1, 0);
  } else {
    const int32_t count = frame.b;
    k = LazyCount(start, frame.a, count, step, ahead, aheadSet);
    if (k > count) return nullptr;
    if (k < count) PushFrame(kRepeatLazy, node, start, k + 1, count);
  }
  cursor = start + k * step;
  return successor;
}

// A loop of one character (TCharLoop), entered at `node`: its ways are those of a simple repeat
// of its counts, and it runs as one. Its passes set nothing that the rest of the pattern reads
// (a loop's depth and counters only serve its own node, a general loop's pass slot only its
// own opBack), so none is recorded, and none is empty, so none ends the loop early. The
// greedy form counts its run once and gives back; the lazy form takes one more character at
// a time and never looks past the count that leads to a match, as its passes would not.
TVF_ALWAYS_INLINE const uint8_t* TBacktracker::EnterCharLoop(const TCharLoop& loop,
                                                             const uint8_t* node,
                                                             const char*& cursor,
                                                             int64_t& stepsLeft) {
  const char* start = cursor;
  if (loop.min > 0 && inputEnd - start < loop.min) return nullptr;
  if (loop.lazy) {
    const int32_t taken = CountLineRun(start, loop.min);
    stepsLeft -= taken;
    if (stepsLeft < 0) GiveUp(errStepLimit);
    if (taken < loop.min) return nullptr;
    return LazyCharCount(loop, node, start, loop.min, cursor, stepsLeft);
  }
  const uint8_t* rest = program + loop.rest;
  const TRepeatFacts* facts = nodes->Repeat(static_cast<std::size_t>(node - program));
  const int32_t count = CountRun(facts, start, loop.max, stepsLeft,
                                 [&](int32_t limit) { return CountLineRun(start, limit); });
  if (node == plan->leadRepeat && start == leadRunFrom) leadRunEnd = start + count;
  if (stepsLeft < 0) GiveUp(errStepLimit);
  uint8_t ahead;
  if (count < loop.min || !AheadChar(facts, ahead)) return nullptr;
  const int32_t k = GreedyCount(start, count, loop.min, 1, ahead, nodes->AheadSet(facts));
  if (k < loop.min) return nullptr;
  if (k > loop.min) PushFrame(kCharLoopGreedy, node, start, k - 1, 0);
  cursor = start + k;
  return rest;
}

// The lazy loop of one character with k characters taken from `start`: the first count from k
// on after which the rest may begin, pushing the choice of one more; nullptr when the loop's
// node stops matching, or its maximum is reached, before such a count.
TVF_ALWAYS_INLINE const uint8_t* TBacktracker::LazyCharCount(const TCharLoop& loop,
                                                             const uint8_t* node, const char* start,
                                                             int32_t k, const char*& cursor,
                                                             int64_t& stepsLeft) {
  const uint8_t* rest = program + loop.rest;
  const TRepeatFacts* facts = nodes->Repeat(static_cast<std::size_t>(node - program));
  uint8_t ahead;
  if (!AheadChar(facts, ahead)) return nullptr;
  const TCharSet* aheadSet = nodes->AheadSet(facts);
  for (;;) {
    const auto c = static_cast<uint8_t>(start[k]);
    if ((!ahead || c == ahead) && (!aheadSet || aheadSet->Has(c))) break;
    if (k >= loop.max || !IsLineChar(start + k)) {
      if (node == plan->leadRepeat && start == leadRunFrom) leadRunEnd = start + k;
      return nullptr;
    }
    ++k;
    if (--stepsLeft < 0) GiveUp(errStepLimit);
  }
  if (k < loop.max) PushFrame(kCharLoopLazy, node, start, k + 1, 0);
  cursor = start + k;
  return rest;
}

// A loop of one character taken up again, the cursor at its start: the next count worth a
// try, as on the first try. The rest of the pattern, or nullptr when no count is left.
TVF_ALWAYS_INLINE const uint8_t* TBacktracker::ResumeCharLoop(const TFrame& frame,
                                                              const char*& cursor,
                                                              int64_t& stepsLeft) {
  const uint8_t* node = frame.node;
  const TCharLoop& loop = *nodes->CharLoop(static_cast<std::size_t>(node - program));
  const char* start = cursor;
  const int32_t k = frame.a;
  if (frame.kind == kCharLoopLazy) {
    // The count before k was tried; one more character is taken only where the node matches.
    if (!IsLineChar(start + k - 1)) {
      if (node == plan->leadRepeat && start == leadRunFrom) leadRunEnd = start + k - 1;
      return nullptr;
    }
    return LazyCharCount(loop, node, start, k, cursor, stepsLeft);
  }
  const uint8_t* rest = program + loop.rest;
  const TRepeatFacts* facts = nodes->Repeat(static_cast<std::size_t>(node - program));
  uint8_t ahead;
  AheadChar(facts, ahead);
  const int32_t next = GreedyCount(start, k, loop.min, 1, ahead, nodes->AheadSet(facts));
  if (next < loop.min) return nullptr;
  if (next > loop.min) PushFrame(kCharLoopGreedy, node, start, next - 1, 0);
  cursor = start + next;
  return rest;
}

// An opLoopEntry: one more complex loop active, with no pass made.
TVF_ALWAYS_INLINE void TBacktracker::EnterLoop() {
  if (loopDepth + 1 > kMaxLoopDepth) {
    loopDepth = kMaxLoopDepth + 1;
    RaiseError(errLoopsTooDeep);
  }
  PushFrame(kUndoLoopDepth, nullptr, nullptr, loopDepth, 0);
  ++loopDepth;
  PushFrame(kUndoLoopCounter, nullptr, nullptr, loopDepth, loopCounters[loopDepth]);
  loopCounters[loopDepth] = 0;
  PushFrame(kUndoPassStart, nullptr, loopPassStart[loopDepth], loopDepth, 0);
  loopPassStart[loopDepth] = nullptr;
}

// An opLoop or opLoopLazy, reached at the end of a pass (or from the entry, with none made):
// true to begin a pass, false to leave the loop for its successor. The other way is pushed as a
// choice where both are open.
TVF_ALWAYS_INLINE bool TBacktracker::LoopWantsPass(const uint8_t* node, const char* cursor) {
  if (loopDepth <= 0 || loopDepth > kMaxLoopDepth) RaiseError(errLoopWithoutEntry);
  const int32_t depth = loopDepth;
  const int32_t passes = loopCounters[depth];
  if (passes >= RepeatMin(node) && RepeatMax(node) == UnboundedMax &&
      loopPassStart[depth] == cursor) {
    // The pass that brought us here consumed nothing and the loop, which has no upper bound,
    // may end: it does, for otherwise it would begin such passes without end. Passes up to the
    // minimum are made whatever they consume, and so is every pass of a loop with an upper
    // bound: there are only so many, and leaving early would change which way is found first
    // (a later empty pass may take another alternative, and set a group that the rest of the
    // pattern needs).
    PushFrame(kUndoLoopDepth, nullptr, nullptr, depth, 0);
    loopDepth = depth - 1;
    return false;
  }
  if (passes < RepeatMin(node)) return true;
  if (OpCode(node) == opLoop) {
    if (passes < RepeatMax(node)) {
      PushFrame(kLoopLeave, node, cursor, 0, 0);
      return true;
    }
    PushFrame(kUndoLoopDepth, nullptr, nullptr, depth, 0);
    loopDepth = depth - 1;
    return false;
  }
  // Lazy: the rest of the pattern first, with the loop left, so that loops further on take
  // this loop's depth and not one below it.
  if (passes < RepeatMax(node)) PushFrame(kLoopPass, node, cursor, 0, 0);
  PushFrame(kUndoLoopDepth, nullptr, nullptr, depth, 0);
  loopDepth = depth - 1;
  return false;
}

// `node` is the loop node of the innermost active loop: one more pass of its body begins at the
// cursor. The body's first node.
TVF_ALWAYS_INLINE const uint8_t* TBacktracker::BeginPass(const uint8_t* node, const char* cursor) {
  const int32_t depth = loopDepth;
  PushFrame(kUndoLoopCounter, nullptr, nullptr, depth, loopCounters[depth]);
  ++loopCounters[depth];
  PushFrame(kUndoPassStart, nullptr, loopPassStart[depth], depth, 0);
  loopPassStart[depth] = cursor;
  return node + LoopBodyOffset(node);
}

// opOpen n and opClose n: the group's slot takes the cursor, its old value kept for the way
// back. An opOpen may also begin a pass of "x+".
TVF_ALWAYS_INLINE void TBacktracker::EnterGroup(uint8_t op, const uint8_t* node,
                                                const char* cursor) {
  const int32_t n = GroupOfOp(op);
  if (IsOpOpen(op)) {
    const int32_t slot = nodes->LoopPass(static_cast<std::size_t>(node - program));
    if (slot >= 0) BeginGeneralPass(slot, cursor);                // a pass of "x+" begins here
    PushFrame(kUndoGroupBegin, nullptr, groups->begin[n], n, 0);  // undo capture
    groups->begin[n] = cursor;
  } else {
    PushFrame(kUndoGroupEnd, nullptr, groups->end[n], n, 0);  // undo capture
    groups->end[n] = cursor;
  }
}

// The way back: undo records are applied until a choice point comes up, which resumes with
// the state of the moment it was made. The node to go on with, or nullptr when the stack is
// back at `base` and every way has failed.
TVF_ALWAYS_INLINE const uint8_t* TBacktracker::Backtrack(std::size_t base, const char*& cursor,
                                                         int64_t& stepsLeft) {
  for (;;) {
    if (stack.size() == base) return nullptr;
    const TFrame frame = stack.back();
    stack.pop_back();
    switch (frame.kind) {
      case kUndoGroupBegin:
        groups->begin[frame.a] = frame.position;
        continue;
      case kUndoGroupEnd:
        groups->end[frame.a] = frame.position;
        continue;
      case kUndoLoopDepth:
        loopDepth = frame.a;
        continue;
      case kUndoLoopCounter:
        loopCounters[frame.a] = frame.b;
        continue;
      case kUndoPassStart:
        loopPassStart[frame.a] = frame.position;
        continue;
      case kUndoBackSlot:
        backPassSlot[static_cast<std::size_t>(frame.a)] = frame.position;
        continue;
      default:
        break;
    }
    if (--stepsLeft < 0) GiveUp(errStepLimit);
    cursor = frame.position;
    switch (frame.kind) {
      case kTryBranch: {
        const uint8_t* following = Successor(frame.node);
        if (following && OpCode(following) == opBranch)
          PushFrame(kTryBranch, following, cursor, 0, 0);
        return frame.node + NodeHeaderSize;
      }
      case kRepeatGreedy:
      case kRepeatLazy:
        if (const uint8_t* next = ResumeRepeat(frame, cursor)) return next;
        continue;
      case kCharLoopGreedy:
      case kCharLoopLazy:
        if (const uint8_t* next = ResumeCharLoop(frame, cursor, stepsLeft)) return next;
        continue;
      case kLoopLeave: {
        PushFrame(kUndoLoopDepth, nullptr, nullptr, loopDepth, 0);
        --loopDepth;
        const uint8_t* next = Successor(frame.node);
        if (!next) RaiseError(errCorruptLink);
        return next;
      }
      case kLoopPass:
        return BeginPass(frame.node, cursor);
      default:
        RaiseError(errCorruptNode);
    }
  }
}

// One attempt from *matchEnd, which then holds where the match ends. One counter serves both
// step bounds: the attempt may spend what is left of the search, up to its own bound; what it
// spent is charged to the search on the way out. It stays one function, longer than any other
// of the engine's: it is the interpreter's loop, and the cursor, the node and the steps left
// stay in registers across every opcode's case only while the cases and their inlined handlers
// are one body; split into calls, each dispatch would spill and reload them.
bool TBacktracker::MatchPrim(const uint8_t* node, const char*& matchEnd) {
  if (!node) RaiseError(errCorruptLink);
  const std::size_t base = stack.size();
  const char* cursor = matchEnd;
  const int64_t stepsGiven = std::min(bounds.attemptSteps, searchStepsLeft);
  int64_t stepsLeft = stepsGiven;

  // Shared tails of the opcodes below: `next` goes on with the successor of `node`, `fail`
  // backtracks, `dispatch` runs `node` as it stands.
dispatch:
  if (--stepsLeft < 0) GiveUp(errStepLimit);
  {
    const uint8_t op = OpCode(node);
    const auto c = static_cast<uint8_t>(*cursor);  // 0 exactly at the end
    switch (op) {
      case opEnd:
        matchEnd = cursor;
        searchStepsLeft -= stepsGiven - stepsLeft;
        return true;
      case opEmpty:
      case opComment:
        goto next;
      // Each opcode of a family has its own case, so that the handler, inlined with a known
      // opcode, keeps only that opcode's test.
      case opAnyChar:
        if (FixedRunAt(node)) goto fixedRun;
        if (!MatchCharacter(opAnyChar, node, cursor, c, stepsLeft)) goto fail;
        goto next;
      case opAnyCharML:
        if (const TCharLoop* loop = nodes->CharLoop(static_cast<std::size_t>(node - program))) {
          node = EnterCharLoop(*loop, node, cursor, stepsLeft);  // the body of "x+"
          if (!node) goto fail;
          goto dispatch;
        }
        if (!MatchCharacter(opAnyCharML, node, cursor, c, stepsLeft)) goto fail;
        goto next;
      case opDigit:
        if (FixedRunAt(node)) goto fixedRun;
        if (!MatchCharacter(opDigit, node, cursor, c, stepsLeft)) goto fail;
        goto next;
      case opNotDigit:
        if (FixedRunAt(node)) goto fixedRun;
        if (!MatchCharacter(opNotDigit, node, cursor, c, stepsLeft)) goto fail;
        goto next;
      case opAnyOfTiny:
        if (FixedRunAt(node)) goto fixedRun;
        if (!MatchCharacter(opAnyOfTiny, node, cursor, c, stepsLeft)) goto fail;
        goto next;
      case opAnyButTiny:
        if (FixedRunAt(node)) goto fixedRun;
        if (!MatchCharacter(opAnyButTiny, node, cursor, c, stepsLeft)) goto fail;
        goto next;
      case opAnyOfSet:
        if (FixedRunAt(node)) goto fixedRun;
        if (!MatchCharacter(opAnyOfSet, node, cursor, c, stepsLeft)) goto fail;
        goto next;
      case opLiteral:
        if (FixedRunAt(node)) goto fixedRun;
        if (!MatchCharacter(opLiteral, node, cursor, c, stepsLeft)) goto fail;
        goto next;
      case opLiteralCI:
        if (!MatchCharacter(opLiteralCI, node, cursor, c, stepsLeft)) goto fail;
        goto next;
      case opBackRef:
        if (!MatchCharacter(opBackRef, node, cursor, c, stepsLeft)) goto fail;
        goto next;
      case opBackRefCI:
        if (!MatchCharacter(opBackRefCI, node, cursor, c, stepsLeft)) goto fail;
        goto next;
      case opLineStart:
        if (!MatchAssertion(opLineStart, cursor, c)) goto fail;
        goto next;
      case opLineEnd:
        if (!MatchAssertion(opLineEnd, cursor, c)) goto fail;
        goto next;
      case opLineStartML:
        if (!MatchAssertion(opLineStartML, cursor, c)) goto fail;
        goto next;
      case opLineEndML:
        if (!MatchAssertion(opLineEndML, cursor, c)) goto fail;
        goto next;
      case opWordBoundary:
        if (!MatchAssertion(opWordBoundary, cursor, c)) goto fail;
        goto next;
      case opNotWordBoundary:
        if (!MatchAssertion(opNotWordBoundary, cursor, c)) goto fail;
        goto next;
      case opBranch:
        node = EnterBranch(node, cursor, c, stepsLeft);
        if (!node) goto fail;
        goto dispatch;
      case opBack:
        node = FollowBack(node, cursor);
        goto dispatch;
      case opBraces:
      case opBracesLazy:
        if (FixedRunAt(node)) goto fixedRun;
        node = EnterRepeat(node, cursor, stepsLeft);
        if (!node) goto fail;
        goto dispatch;
      case opStar:
      case opPlus:
      case opStarLazy:
      case opPlusLazy:
        node = EnterRepeat(node, cursor, stepsLeft);
        if (!node) goto fail;
        goto dispatch;
      case opLoopEntry:
        // A loop of one character takes no depth as long as one is free; at the last depth it
        // runs as a loop, so that its entry raises the error a loop too deep raises.
        if (const TCharLoop* loop = nodes->CharLoop(static_cast<std::size_t>(node - program))) {
          if (loopDepth < kMaxLoopDepth) {
            node = EnterCharLoop(*loop, node, cursor, stepsLeft);
            if (!node) goto fail;
            goto dispatch;
          }
        }
        EnterLoop();
        goto next;
      case opLoop:
      case opLoopLazy:
        if (!LoopWantsPass(node, cursor)) goto next;
        node = BeginPass(node, cursor);
        goto dispatch;
      default:
        if (!IsOpOpen(op) && !IsOpClose(op)) RaiseError(errCorruptNode);
        EnterGroup(op, node, cursor);
        goto next;
    }
  }

next:
  node = Successor(node);
  if (!node) RaiseError(errCorruptLink);
  goto dispatch;

fixedRun:
  node = MatchFixedRun(*FixedRunAt(node), cursor, stepsLeft);
  if (!node) goto fail;
  goto dispatch;

fail:
  node = Backtrack(base, cursor, stepsLeft);
  if (node) goto dispatch;
  searchStepsLeft -= stepsGiven - stepsLeft;
  return false;
}

}  // namespace tregex
