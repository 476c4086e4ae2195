// The matcher: MatchPrim, an iterative backtracking interpreter of the program, and RegRepeat.
//
// MatchPrim walks the program with one explicit stack (backtrackStack, declared in Regex.h)
// in place of recursion. Where a recursive matcher would call itself for a choice, it pushes
// a choice frame and goes on with the first way; where a recursive matcher would write state
// and put it back after a failed call, it pushes an undo record before writing. Failing pops
// the stack: undo records are applied until a choice frame comes up, which then resumes with
// the state exactly as it was when the choice was made. So every way sees the group slots,
// the loop depth and counters and the cursor of its own way, and the order of the ways, and
// therefore the first match found, is that of the recursive description.
#include <algorithm>
#include <cstring>
#include <new>

#include "Program.h"
#include "Regex.h"

namespace {

enum : uint8_t {
  kTryBranch,
  kRepeatGreedy,
  kRepeatLazy,
  kLoopLeave,
  kLoopPass,
  kUndoGroupBegin,
  kUndoGroupEnd,
  kUndoLoopDepth,
  kUndoLoopCounter,
  kUndoPassStart,
  kUndoBackSlot,
};

constexpr int32_t kRepeatUnbounded = 2147483647;

inline uint8_t* Successor(uint8_t* node) {
  const int32_t link = NodeLink(node);
  return link == 0 ? nullptr : node + link;
}

inline bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The character that must follow a simple repeat for a count to be worth a try: the first
// character of an opLiteral successor, or 0 for none (a literal never starts with code 0).
inline uint8_t LookAheadChar(const uint8_t* successor) {
  return OpCode(successor) == opLiteral ? successor[NodeHeaderSize] : 0;
}

// The characters that a node of one character may take, when it is such a node; the
// subject's end is none of them. Case-insensitive nodes are left out: their other case comes
// from the case companion at match time.
bool OneCharSet(const uint8_t* node, TCharSet& set) {
  set.Clear();
  switch (OpCode(node)) {
    case opAnyChar:
      set.Fill();
      return true;
    case opLiteral:
      set.Add(node[NodeHeaderSize]);
      return true;
    case opDigit:
    case opNotDigit:
      for (int c = 0; c < 256; ++c) {
        if (IsDigit(static_cast<uint8_t>(c)) == (OpCode(node) == opDigit))
          set.Add(static_cast<uint8_t>(c));
      }
      return true;
    case opAnyOfTiny:
    case opAnyButTiny:
      for (int c = 0; c < 256; ++c) {
        const bool member = c == node[5] || c == node[6] || c == node[7];
        if (member == (OpCode(node) == opAnyOfTiny)) set.Add(static_cast<uint8_t>(c));
      }
      return true;
    case opAnyOfSet:
      std::memcpy(set.bits, node + NodeHeaderSize, sizeof set.bits);
      return true;
    default:
      return false;
  }
}

}  // namespace

// Called when the stack has reached backtrackPushLimit: grows the storage, or raises 1016
// when the bound is what has been reached. The storage kept from an earlier search may
// exceed a bound set since; the push limit, not the capacity, is what counts.
void TRegex::GrowBacktrackStack() {
  const std::size_t maxFrames = backtrackLimit / sizeof(TBacktrackFrame);
  const std::size_t size = backtrackStack.size();
  if (size >= maxFrames) RaiseError(1016);
  if (size >= backtrackStack.capacity()) {
    std::size_t capacity = backtrackStack.capacity() * 2;
    if (capacity < 256) capacity = 256;
    if (capacity > maxFrames) capacity = maxFrames;
    try {
      backtrackStack.reserve(capacity);
    } catch (const std::bad_alloc&) {
      // A 32-bit host may have no room left below the bound: to the caller that is the
      // same as reaching it, and the search ends the same way.
      RaiseError(1016);
    }
  }
  backtrackPushLimit = std::min(backtrackStack.capacity(), maxFrames);
}

inline void TRegex::PushFrame(uint8_t kind, const uint8_t* node, const char* position, int32_t a,
                              int32_t b) {
  if (backtrackStack.size() >= backtrackPushLimit) GrowBacktrackStack();
  backtrackStack.push_back(TBacktrackFrame{node, position, a, b, kind});
}

inline void TRegex::BeginGeneralPass(int32_t slot, const char* position) {
  PushFrame(kUndoBackSlot, nullptr, backPassSlot[static_cast<std::size_t>(slot)], slot, 0);
  backPassSlot[static_cast<std::size_t>(slot)] = position;
}

void TRegex::MapGeneralLoops() {
  const auto size = static_cast<std::size_t>(programSize);
  backPassSlot.assign(size, nullptr);
  loopPassNode.assign(size, -1);
  hasGeneralLoops = false;
  hasBackReferences = false;
  possessiveRepeat.assign(size, 0);
  aheadSetOf.assign(size, -1);
  aheadSets.clear();
  setTableOf.assign(size, -1);
  setTables.clear();
  branchLead.assign(size, 0);
  std::vector<int32_t> branches;
  // Nodes lie back to back, so the block is walked by operand sizes; a reserved opcode ends
  // the walk (the matcher raises 1001 if it ever reaches one).
  int32_t offset = 1;
  while (offset + NodeHeaderSize <= programSize) {
    uint8_t* node = program + offset;
    const uint8_t op = OpCode(node);
    int32_t operand = 0;
    switch (op) {
      case opLiteral:
      case opLiteralCI: {
        const auto rest = static_cast<std::size_t>(programSize - offset - NodeHeaderSize);
        const void* nul = std::memchr(node + NodeHeaderSize, 0, rest);
        if (!nul) {
          hasBackReferences = true;
          goto walked;
        }
        operand =
            static_cast<int32_t>(static_cast<const uint8_t*>(nul) - node) - NodeHeaderSize + 1;
        break;
      }
      case opBraces:
      case opBracesLazy:
        operand = BracesHeaderSize - NodeHeaderSize;
        MarkPossessive(offset);
        break;
      case opStar:
      case opPlus:
      case opStarLazy:
      case opPlusLazy:
        MarkPossessive(offset);
        break;
      case opLoop:
      case opLoopLazy:
        operand = LoopOperandSize;
        break;
      case opAnyOfTiny:
      case opAnyButTiny:
        operand = TinySetSize;
        break;
      case opAnyOfSet:
        operand = FullSetSize;
        break;
      case opBackRef:
      case opBackRefCI:
        operand = 1;
        hasBackReferences = true;
        break;
      case opBranch:
        branches.push_back(offset);
        break;
      case opBack: {
        // "x*": the opBack leads back to the loop's opBranch, where every pass begins.
        // "x+": it leads to the body itself, whose first node begins every pass.
        const int32_t target = offset + NodeLink(node);
        if (NodeLink(node) != 0 && target > 0 && target < programSize) {
          loopPassNode[static_cast<std::size_t>(target)] = offset;
          hasGeneralLoops = true;
        }
        break;
      }
      default:
        if (!IsKnownOpcode(op)) {
          hasBackReferences = true;  // unknown beyond this point: assume the worst
          goto walked;
        }
    }
    offset += NodeHeaderSize + operand;
  }
walked:
  // Only after the whole walk is every node where a general loop's pass begins marked; those
  // opBranch nodes keep their frame, for the pass slot of the loop rides on it.
  for (const int32_t offset : branches) {
    uint8_t* node = program + offset;
    if (loopPassNode[static_cast<std::size_t>(offset)] >= 0) continue;
    const int64_t following = int64_t{offset} + NodeLink(node);
    if (NodeLink(node) == 0 || following < 1 || following >= programSize ||
        OpCode(program + following) != opBranch)
      continue;
    const int64_t first = LeadLiteralAt(offset + NodeHeaderSize, 1);
    if (first < 0) continue;
    const uint8_t fop = OpCode(program + first);
    const uint8_t lead = program[first + NodeHeaderSize];
    const uint8_t other =
        fop == opLiteral ? lead : static_cast<uint8_t>(InvertCase(static_cast<char>(lead)));
    branchLead[static_cast<std::size_t>(offset)] = static_cast<uint16_t>(lead | other << 8);
  }
}

int64_t TRegex::LeadLiteralAt(int64_t offset, int32_t chars) const {
  for (int hops = 0; hops < 16; ++hops) {
    if (offset < 1 || offset + NodeHeaderSize >= programSize) return -1;
    const uint8_t op = OpCode(program + offset);
    if (op == opComment) {
      const int32_t link = NodeLink(program + offset);
      if (link <= 0) return -1;
      offset += link;
      continue;
    }
    if (op != opLiteral && op != opLiteralCI) return -1;
    if (offset + NodeHeaderSize + chars >= programSize) return -1;
    for (int32_t i = 0; i < chars; ++i) {
      if (program[offset + NodeHeaderSize + i] == 0) return -1;
    }
    return offset;
  }
  return -1;
}

// A greedy simple repeat whose successor must begin with a character that the repeat cannot
// take: every count below the largest leaves such a character in front of the successor,
// which then fails at once, so those counts need no choice frame.
void TRegex::MarkPossessive(int32_t offset) {
  // Only nodes whose operand lies whole inside the program are read: a damaged program must
  // reach the matcher's own checks.
  const auto oneChar = [&](int64_t at, TCharSet& set) {
    if (at < 1 || at + NodeHeaderSize > programSize) return false;
    const uint8_t op = OpCode(program + at);
    const int64_t operand = op == opAnyOfSet                          ? FullSetSize
                            : op == opAnyOfTiny || op == opAnyButTiny ? TinySetSize
                            : op == opLiteral                         ? 1
                                                                      : 0;
    return at + NodeHeaderSize + operand <= programSize && OneCharSet(program + at, set);
  };
  const uint8_t* node = program + offset;
  const uint8_t op = OpCode(node);
  TCharSet taken, needed;
  if (offset + NodeHeaderSize <= programSize && NodeLink(node) > 0) {
    // A successor of one character (other than a literal, which the look-ahead character
    // covers) is tried only at counts that leave one of its characters in front of it; the
    // subject's end, code 0, is never one.
    const int64_t at = int64_t{offset} + NodeLink(node);
    if (at + NodeHeaderSize <= programSize && OpCode(program + at) != opLiteral &&
        oneChar(at, needed)) {
      needed.bits[0] = static_cast<uint8_t>(needed.bits[0] & ~1u);
      aheadSetOf[static_cast<std::size_t>(offset)] = static_cast<int32_t>(aheadSets.size());
      aheadSets.push_back(needed);
    }
  }
  const bool braces = op == opBraces || op == opBracesLazy;
  const int64_t operand = offset + (braces ? BracesHeaderSize : NodeHeaderSize);
  if (operand + NodeHeaderSize <= programSize && OpCode(program + operand) == opAnyOfSet &&
      oneChar(operand, taken) && setTables.size() < 256) {
    setTableOf[static_cast<std::size_t>(operand)] = static_cast<int32_t>(setTables.size());
    std::array<uint8_t, 256> member;
    for (std::size_t c = 0; c < member.size(); ++c) member[c] = taken.Has(static_cast<uint8_t>(c));
    setTables.push_back(member);
  }
  if (op != opStar && op != opPlus && op != opBraces) return;
  if (!oneChar(operand, taken)) return;
  if (offset + NodeHeaderSize > programSize || NodeLink(node) <= 0) return;
  int64_t next = int64_t{offset} + NodeLink(node);
  if (next + NodeHeaderSize > programSize) return;
  const uint8_t sop = OpCode(program + next);
  if (sop == opPlus || sop == opPlusLazy) {
    next += NodeHeaderSize;
  } else if (sop == opBraces || sop == opBracesLazy) {
    if (next + BracesHeaderSize > programSize || RepeatMin(program + next) < 1) return;
    next += BracesHeaderSize;
  }
  if (!oneChar(next, needed)) return;
  for (int i = 0; i < 32; ++i) {
    if (taken.bits[i] & needed.bits[i]) return;
  }
  possessiveRepeat[static_cast<std::size_t>(offset)] = 1;
}

int32_t TRegex::RegRepeat(uint8_t* node, int32_t max) {
  const char* scan = inputCursor;
  const uint8_t op = OpCode(node);
  if (op == opBackRef || op == opBackRefCI) {
    const uint8_t n = BackRefGroup(node);
    if (n > 14) RaiseError(1001);
    const char* textBegin = groupBegin[n];
    const char* textEnd = groupEnd[n];
    if (!textBegin || !textEnd || textEnd <= textBegin) return 0;  // see the empty text below
    const std::ptrdiff_t length = textEnd - textBegin;
    int32_t copies = 0;
    while (copies < max && inputEnd - scan >= length) {
      if (op == opBackRef) {
        if (std::memcmp(scan, textBegin, static_cast<std::size_t>(length)) != 0) break;
      } else {
        std::ptrdiff_t i = 0;
        for (; i < length; ++i) {
          if (scan[i] != textBegin[i] && scan[i] != InvertCase(textBegin[i])) break;
        }
        if (i < length) break;
      }
      scan += length;
      ++copies;
    }
    inputCursor = scan;
    return copies;
  }

  const std::ptrdiff_t available = inputEnd - scan;
  const int32_t limit = available < max ? static_cast<int32_t>(available) : max;
  const auto* s = reinterpret_cast<const uint8_t*>(scan);
  int32_t count = 0;
  switch (op) {
    case opAnyChar:
      count = limit;
      break;
    case opLiteral: {
      const uint8_t c = node[NodeHeaderSize];
      while (count < limit && s[count] == c) ++count;
      break;
    }
    case opLiteralCI: {
      const uint8_t c = node[NodeHeaderSize];
      while (count < limit && s[count] == c) ++count;
      if (count < limit) {
        // The other case is asked for only once, and only when the run has not ended yet.
        const uint8_t other = static_cast<uint8_t>(InvertCase(static_cast<char>(c)));
        while (count < limit && (s[count] == c || s[count] == other)) ++count;
      }
      break;
    }
    case opDigit:
      while (count < limit && IsDigit(s[count])) ++count;
      break;
    case opNotDigit:
      while (count < limit && !IsDigit(s[count])) ++count;
      break;
    case opAnyOfTiny: {
      const uint8_t a = node[5], b = node[6], c = node[7];
      while (count < limit && (s[count] == a || s[count] == b || s[count] == c)) ++count;
      break;
    }
    case opAnyButTiny: {
      const uint8_t a = node[5], b = node[6], c = node[7];
      while (count < limit && s[count] != a && s[count] != b && s[count] != c) ++count;
      break;
    }
    case opAnyOfSet: {
      const int32_t table = setTableOf[static_cast<std::size_t>(node - program)];
      if (table >= 0 && limit == available) {
        // The subject's terminator stops the run where code 0 is no member; where it is, the
        // end must be tested as well.
        const uint8_t* member = setTables[static_cast<std::size_t>(table)].data();
        if (!member[0]) {
          while (member[s[count]]) ++count;
        } else {
          while (count < limit && member[s[count]]) ++count;
        }
        break;
      }
      const uint8_t* bits = node + NodeHeaderSize;
      while (count < limit && ((bits[s[count] >> 3] >> (s[count] & 7)) & 1)) ++count;
      break;
    }
    default:
      RaiseError(1000);
  }
  inputCursor = scan + count;
  return count;
}

bool TRegex::MatchPrim(uint8_t* node) {
  if (!node) RaiseError(1002);
  std::vector<TBacktrackFrame>& stack = backtrackStack;
  const std::size_t base = stack.size();
  const char* cursor = inputCursor;
  // One counter serves both bounds: the attempt may spend what is left of the search, up to
  // its own bound; what it spent is charged to the search on the way out.
  const int64_t stepsGiven = std::min(attemptStepLimit, searchStepsLeft);
  int64_t stepsLeft = stepsGiven;
  const uint8_t head = static_cast<uint8_t>(pairedSeparatorHead);
  // A tail of code 0 would be met at the terminator, as if the subject's end were a character
  // of it; such a pair never stands complete inside the subject, so it gets a value that no
  // character equals.
  const int tail = pairedSeparatorTail ? static_cast<uint8_t>(pairedSeparatorTail) : 256;

  // Shared tails of the opcodes below: `next` goes on with the successor of `node`, `fail`
  // backtracks, `dispatch` runs `node` as it stands.
dispatch:
  if (--stepsLeft < 0) RaiseError(1017);
  {
    const uint8_t op = OpCode(node);
    const auto c = static_cast<uint8_t>(*cursor);  // 0 exactly at the end
    switch (op) {
      case opEnd:
        inputCursor = cursor;
        searchStepsLeft -= stepsGiven - stepsLeft;
        return true;

      case opEmpty:
      case opComment:
        goto next;

      case opLineStart:
        if (cursor != inputStart) goto fail;
        goto next;

      case opLineEnd:
        if (cursor != inputEnd) goto fail;
        goto next;

      case opAnyChar:
        if (cursor == inputEnd) goto fail;
        ++cursor;
        goto next;

      case opAnyCharML:
        if (cursor == inputEnd || lineSeparatorSet.Has(c)) goto fail;
        if (c == head && static_cast<uint8_t>(cursor[1]) == tail) goto fail;
        ++cursor;
        goto next;

      case opDigit:
        if (!IsDigit(c)) goto fail;  // code 0 at the end is no digit
        ++cursor;
        goto next;

      case opNotDigit:
        if (cursor == inputEnd || IsDigit(c)) goto fail;
        ++cursor;
        goto next;

      case opAnyOfTiny:
        if (cursor == inputEnd || (c != node[5] && c != node[6] && c != node[7])) goto fail;
        ++cursor;
        goto next;

      case opAnyButTiny:
        if (cursor == inputEnd || c == node[5] || c == node[6] || c == node[7]) goto fail;
        ++cursor;
        goto next;

      case opAnyOfSet: {
        const uint8_t* bits = node + NodeHeaderSize;
        if (cursor == inputEnd || !((bits[c >> 3] >> (c & 7)) & 1)) goto fail;
        ++cursor;
        goto next;
      }

      case opLiteral: {
        // The subject's terminator differs from every operand character, so the compare
        // stops at the end without a length test.
        const uint8_t* s = node + NodeHeaderSize;
        const char* x = cursor;
        while (*s) {
          if (static_cast<uint8_t>(*x) != *s) goto fail;
          ++s;
          ++x;
        }
        cursor = x;
        goto next;
      }

      case opLiteralCI: {
        const uint8_t* s = node + NodeHeaderSize;
        const char* x = cursor;
        while (*s) {
          const char p = static_cast<char>(*s);
          if (*x == 0 || (*x != p && *x != InvertCase(p))) goto fail;
          ++s;
          ++x;
        }
        cursor = x;
        goto next;
      }

      case opLineStartML: {
        if (cursor == inputStart) goto next;
        const auto before = static_cast<uint8_t>(cursor[-1]);
        if (before == tail && cursor - inputStart >= 2 && static_cast<uint8_t>(cursor[-2]) == head)
          goto next;
        if (before == head && c == tail) goto fail;  // between the two characters of a pair
        if (!lineSeparatorSet.Has(before)) goto fail;
        goto next;
      }

      case opLineEndML: {
        if (cursor == inputEnd) goto next;
        if (c == head && static_cast<uint8_t>(cursor[1]) == tail) goto next;
        if (c == tail && cursor > inputStart && static_cast<uint8_t>(cursor[-1]) == head) goto fail;
        if (!lineSeparatorSet.Has(c)) goto fail;
        goto next;
      }

      case opWordBoundary:
      case opNotWordBoundary: {
        const bool before =
            cursor > inputStart && wordCharSet.Has(static_cast<uint8_t>(cursor[-1]));
        const bool after = cursor != inputEnd && wordCharSet.Has(c);
        if ((before != after) != (op == opWordBoundary)) goto fail;
        goto next;
      }

      case opBackRef:
      case opBackRefCI: {
        const uint8_t n = BackRefGroup(node);
        if (n > 14) RaiseError(1001);
        const char* textBegin = groupBegin[n];
        const char* textEnd = groupEnd[n];
        if (!textBegin || !textEnd) goto fail;  // a group that has not taken part never matches
        const std::ptrdiff_t length = textEnd > textBegin ? textEnd - textBegin : 0;
        if (inputEnd - cursor < length) goto fail;
        if (op == opBackRef) {
          if (std::memcmp(cursor, textBegin, static_cast<std::size_t>(length)) != 0) goto fail;
        } else {
          for (std::ptrdiff_t i = 0; i < length; ++i) {
            if (cursor[i] != textBegin[i] && cursor[i] != InvertCase(textBegin[i])) goto fail;
          }
        }
        cursor += length;
        goto next;
      }

      case opBranch: {
        uint8_t* following = Successor(node);
        if (following && OpCode(following) == opBranch) {
          // An alternative whose leading literal cannot start here would fail at its first
          // node: the next alternative is taken at once, with no frame pushed and popped.
          const uint16_t lead = branchLead[static_cast<std::size_t>(node - program)];
          if (lead && c != (lead & 0xFF) && c != (lead >> 8)) {
            node = following;
            goto dispatch;
          }
          uint8_t* first = node + NodeHeaderSize;
          if (OpCode(first) == opBack) {
            // The choice of "x+" between another pass and the exit, reached at the end of a
            // pass: one that consumed nothing ends the loop, for every further pass would
            // do the same.
            if (backPassSlot[static_cast<std::size_t>(first - program)] == cursor) {
              node = following + NodeHeaderSize;
              goto dispatch;
            }
          } else {
            const int32_t slot = loopPassNode[static_cast<std::size_t>(node - program)];
            if (slot >= 0) BeginGeneralPass(slot, cursor);  // a pass of "x*" begins here
          }
          PushFrame(kTryBranch, following, cursor, 0, 0);
        }
        node += NodeHeaderSize;
        goto dispatch;
      }

      case opBack: {
        uint8_t* target = Successor(node);
        if (!target) RaiseError(1002);
        if (OpCode(target) == opBranch &&
            backPassSlot[static_cast<std::size_t>(node - program)] == cursor) {
          // The end of a pass of "x*" that consumed nothing: the loop ends and goes on with
          // its exit, the second opBranch of its alternation (the empty way).
          uint8_t* exit = Successor(target);
          if (!exit || OpCode(exit) != opBranch) RaiseError(1002);
          node = exit + NodeHeaderSize;
          goto dispatch;
        }
        node = target;
        goto dispatch;
      }

      case opStar:
      case opPlus:
      case opBraces:
      case opStarLazy:
      case opPlusLazy:
      case opBracesLazy: {
        int32_t min = 0, max = kRepeatUnbounded;
        if (op == opBraces || op == opBracesLazy) {
          min = RepeatMin(node);
          max = RepeatMax(node);
        } else if (op == opPlus || op == opPlusLazy) {
          min = 1;
        }
        uint8_t* repeated = RepeatOperand(node);
        uint8_t* successor = Successor(node);
        if (!successor) RaiseError(1002);
        const uint8_t ahead = LookAheadChar(successor);
        const TCharSet* aheadSet = AheadSet(node);
        std::ptrdiff_t step = 1;
        const uint8_t rop = OpCode(repeated);
        if (rop == opBackRef || rop == opBackRefCI) {
          const uint8_t n = BackRefGroup(repeated);
          if (n > 14) RaiseError(1001);
          if (groupBegin[n] && groupEnd[n]) {
            step = groupEnd[n] - groupBegin[n];
            if (step <= 0) {
              // Any number of copies of an empty text ends where it began: one try.
              if (ahead && static_cast<uint8_t>(*cursor) != ahead) goto fail;
              node = successor;
              goto dispatch;
            }
          }
        }
        // Every copy takes `step` characters: a minimum beyond the rest of the subject fails
        // before counting, which would otherwise rescan the rest from every start.
        if (min > 0 && (inputEnd - cursor) / step < min) goto fail;
        const char* start = cursor;
        inputCursor = cursor;
        const int32_t count = RegRepeat(repeated, max);
        if (node == leadRepeat && start == leadRunFrom) leadRunEnd = inputCursor;
        // The count and the look-ahead below walk the run: a step per character taken.
        stepsLeft -= count;
        if (stepsLeft < 0) RaiseError(1017);
        if (count < min) goto fail;
        int32_t k;
        if (op == opStar || op == opPlus || op == opBraces) {
          k = count;
          while (k >= min && ahead && static_cast<uint8_t>(start[k * step]) != ahead) --k;
          if (aheadSet)
            while (k >= min && !aheadSet->Has(static_cast<uint8_t>(start[k * step]))) --k;
          if (k < min) goto fail;
          if (k > min && !possessiveRepeat[static_cast<std::size_t>(node - program)])
            PushFrame(kRepeatGreedy, node, start, k - 1, 0);
        } else {
          k = min;
          while (k <= count && ahead && static_cast<uint8_t>(start[k * step]) != ahead) ++k;
          if (aheadSet)
            while (k <= count && !aheadSet->Has(static_cast<uint8_t>(start[k * step]))) ++k;
          if (k > count) goto fail;
          if (k < count) PushFrame(kRepeatLazy, node, start, k + 1, count);
        }
        cursor = start + k * step;
        node = successor;
        goto dispatch;
      }

      case opLoopEntry: {
        if (loopDepth + 1 > kMaxLoopDepth) {
          loopDepth = kMaxLoopDepth + 1;
          RaiseError(1014);
        }
        PushFrame(kUndoLoopDepth, nullptr, nullptr, loopDepth, 0);
        ++loopDepth;
        PushFrame(kUndoLoopCounter, nullptr, nullptr, loopDepth, loopCounters[loopDepth]);
        loopCounters[loopDepth] = 0;
        PushFrame(kUndoPassStart, nullptr, loopPassStart[loopDepth], loopDepth, 0);
        loopPassStart[loopDepth] = nullptr;
        goto next;
      }

      case opLoop:
      case opLoopLazy: {
        if (loopDepth <= 0 || loopDepth > kMaxLoopDepth) RaiseError(1015);
        const int32_t depth = loopDepth;
        const int32_t passes = loopCounters[depth];
        if (passes >= RepeatMin(node) && RepeatMax(node) == UnboundedMax &&
            loopPassStart[depth] == cursor) {
          // The pass that brought us here consumed nothing and the loop, which has no upper
          // bound, may end: it does, for otherwise it would begin such passes without end.
          // Passes up to the minimum are made whatever they consume, and so is every pass of
          // a loop with an upper bound: there are only so many, and leaving early would
          // change which way is found first (a later empty pass may take another
          // alternative, and set a group that the rest of the pattern needs).
          PushFrame(kUndoLoopDepth, nullptr, nullptr, depth, 0);
          loopDepth = depth - 1;
          goto next;
        }
        if (passes < RepeatMin(node)) goto beginPass;
        if (op == opLoop) {
          if (passes < RepeatMax(node)) {
            PushFrame(kLoopLeave, node, cursor, 0, 0);
            goto beginPass;
          }
          PushFrame(kUndoLoopDepth, nullptr, nullptr, depth, 0);
          loopDepth = depth - 1;
          goto next;
        }
        // Lazy: the rest of the pattern first, with the loop left, so that loops further on
        // take this loop's depth and not one below it.
        if (passes < RepeatMax(node)) PushFrame(kLoopPass, node, cursor, 0, 0);
        PushFrame(kUndoLoopDepth, nullptr, nullptr, depth, 0);
        loopDepth = depth - 1;
        goto next;
      }

      default:
        if (IsOpOpen(op)) {
          const int32_t slot = loopPassNode[static_cast<std::size_t>(node - program)];
          if (slot >= 0) BeginGeneralPass(slot, cursor);  // a pass of "x+" begins here
          const int32_t n = GroupOfOp(op);
          PushFrame(kUndoGroupBegin, nullptr, groupBegin[n], n, 0);  // undo capture
          groupBegin[n] = cursor;
          goto next;
        }
        if (IsOpClose(op)) {
          const int32_t n = GroupOfOp(op);
          PushFrame(kUndoGroupEnd, nullptr, groupEnd[n], n, 0);  // undo capture
          groupEnd[n] = cursor;
          goto next;
        }
        RaiseError(1001);
    }
  }

beginPass : {
  // `node` is the loop node of the innermost active loop; begins one more pass of its body.
  const int32_t depth = loopDepth;
  PushFrame(kUndoLoopCounter, nullptr, nullptr, depth, loopCounters[depth]);
  ++loopCounters[depth];
  PushFrame(kUndoPassStart, nullptr, loopPassStart[depth], depth, 0);
  loopPassStart[depth] = cursor;
  node = LoopBody(node);
  goto dispatch;
}

next:
  node = Successor(node);
  if (!node) RaiseError(1002);
  goto dispatch;

fail:
  for (;;) {
    if (stack.size() == base) {
      inputCursor = cursor;
      searchStepsLeft -= stepsGiven - stepsLeft;
      return false;
    }
    const TBacktrackFrame frame = stack.back();
    stack.pop_back();
    switch (frame.kind) {
      case kUndoGroupBegin:
        groupBegin[frame.a] = frame.position;
        continue;
      case kUndoGroupEnd:
        groupEnd[frame.a] = frame.position;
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
        backPassSlot[frame.a] = frame.position;
        continue;
      default:
        break;
    }

    // A choice point: the state is now that of the moment it was made.
    if (--stepsLeft < 0) RaiseError(1017);
    node = const_cast<uint8_t*>(frame.node);
    cursor = frame.position;
    switch (frame.kind) {
      case kTryBranch: {
        uint8_t* following = Successor(node);
        if (following && OpCode(following) == opBranch) {
          PushFrame(kTryBranch, following, cursor, 0, 0);
        }
        node += NodeHeaderSize;
        goto dispatch;
      }

      case kRepeatGreedy:
      case kRepeatLazy: {
        const uint8_t op = OpCode(node);
        int32_t min = 0;
        if (op == opBraces || op == opBracesLazy) {
          min = RepeatMin(node);
        } else if (op == opPlus || op == opPlusLazy) {
          min = 1;
        }
        uint8_t* repeated = RepeatOperand(node);
        uint8_t* successor = Successor(node);
        const uint8_t ahead = LookAheadChar(successor);
        const TCharSet* aheadSet = AheadSet(node);
        std::ptrdiff_t step = 1;
        if (OpCode(repeated) == opBackRef || OpCode(repeated) == opBackRefCI) {
          const uint8_t n = BackRefGroup(repeated);
          step = groupEnd[n] - groupBegin[n];
        }
        const char* start = cursor;
        int32_t k = frame.a;
        if (frame.kind == kRepeatGreedy) {
          while (k >= min && ahead && static_cast<uint8_t>(start[k * step]) != ahead) --k;
          if (aheadSet)
            while (k >= min && !aheadSet->Has(static_cast<uint8_t>(start[k * step]))) --k;
          if (k < min) continue;
          if (k > min) PushFrame(kRepeatGreedy, node, start, k - 1, 0);
        } else {
          const int32_t count = frame.b;
          while (k <= count && ahead && static_cast<uint8_t>(start[k * step]) != ahead) ++k;
          if (aheadSet)
            while (k <= count && !aheadSet->Has(static_cast<uint8_t>(start[k * step]))) ++k;
          if (k > count) continue;
          if (k < count) PushFrame(kRepeatLazy, node, start, k + 1, count);
        }
        cursor = start + k * step;
        node = successor;
        goto dispatch;
      }

      case kLoopLeave:
        PushFrame(kUndoLoopDepth, nullptr, nullptr, loopDepth, 0);
        --loopDepth;
        goto next;

      case kLoopPass:
        goto beginPass;

      default:
        RaiseError(1001);
    }
  }
}
