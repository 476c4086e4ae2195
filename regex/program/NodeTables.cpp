// The node tables: one walk over a program's bytes, then the alternatives' leading characters.
#include "program/NodeTables.h"

#include <cstring>

#include "program/ByteFormat.h"

namespace tregex {

namespace {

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
        if (IsDigitByte(static_cast<uint8_t>(c)) == (OpCode(node) == opDigit))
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

class TNodeMapper {
 public:
  TNodeMapper(const uint8_t* program, int32_t size, TCaseInverter caseInverter,
              const void* caseInverterContext, TNodeTables& tables)
      : program(program),
        size(size),
        caseInverter(caseInverter),
        caseInverterContext(caseInverterContext),
        tables(tables) {}

  bool OneCharAt(int64_t at, TCharSet& set) const { return OneCharSetAt(program, size, at, set); }

  // The node at `at`, when it is `op` with `operand` bytes behind its header inside the
  // program.
  bool NodeIs(int64_t at, uint8_t op, int64_t operand = 0) const {
    return at >= 1 && at + NodeHeaderSize + operand <= size && OpCode(program + at) == op;
  }
  // The offset of the successor of the node at `at` (whose header lies inside the program),
  // or -1 where it has none or it would lie outside.
  int64_t Next(int64_t at) const {
    const int32_t link = NodeLink(program + at);
    const int64_t next = at + link;
    return link != 0 && next >= 1 && next + NodeHeaderSize <= size ? next : -1;
  }

  void MapRepeat(int32_t offset);
  void MapCharLoop(int32_t offset);
  void MapFacts(int32_t offset, int64_t successor, const TCharSet* taken);

 private:
  int64_t FirstTaker(int64_t at, uint32_t& groupsMarked) const;
  bool FirstChars(int64_t at, uint8_t& literal, TCharSet& set) const;

  const uint8_t* program;
  int32_t size;
  TCaseInverter caseInverter;
  const void* caseInverterContext;
  TNodeTables& tables;
};

// The first node that takes a character on the way from `at`, passing only nodes that take
// none and always lead to their successor (or fail, which only rules out more): -1 where the
// way meets a choice or a loop first, or leaves the program. `groupsMarked` gets a bit for
// each group whose opOpen or opClose the way passes.
int64_t TNodeMapper::FirstTaker(int64_t at, uint32_t& groupsMarked) const {
  groupsMarked = 0;
  for (int32_t hops = 0; hops < 64; ++hops) {
    if (at < 1 || at + NodeHeaderSize > size) return -1;
    const uint8_t op = OpCode(program + at);
    if (op == opBranch) {
      const int64_t next = Next(at);
      if (next >= 0 && OpCode(program + next) == opBranch) return -1;
      at += NodeHeaderSize;  // a single alternative
      continue;
    }
    if (IsOpOpen(op) || IsOpClose(op)) groupsMarked |= 1u << GroupOfOp(op);
    if (TakesNothing(op)) {
      at = Next(at);
      continue;
    }
    return at;
  }
  return -1;
}

// The characters the node at `at` can begin with, when it takes at least one: a literal's
// first (in `literal` too, for a case-sensitive one), a node of one character's set, or the
// operand's of a simple repeat that takes at least one.
bool TNodeMapper::FirstChars(int64_t at, uint8_t& literal, TCharSet& set) const {
  literal = 0;
  set.Clear();
  if (at < 1 || at + NodeHeaderSize > size) return false;
  const uint8_t op = OpCode(program + at);
  if (IsSimpleRepeat(op)) {
    const bool braces = op == opBraces || op == opBracesLazy;
    if (braces && (at + BracesHeaderSize > size || RepeatMin(program + at) < 1)) return false;
    if (op == opStar || op == opStarLazy) return false;
    at += braces ? BracesHeaderSize : NodeHeaderSize;
    if (at + NodeHeaderSize > size) return false;
  }
  const uint8_t taker = OpCode(program + at);
  if (taker == opLiteral || taker == opLiteralCI) {
    if (at + NodeHeaderSize >= size) return false;
    const uint8_t c = program[at + NodeHeaderSize];
    if (c == 0) return false;
    set.Add(c);
    if (taker == opLiteral) {
      literal = c;
    } else {
      set.Add(static_cast<uint8_t>(caseInverter(static_cast<char>(c), caseInverterContext)));
    }
    return true;
  }
  return OneCharAt(at, set);
}

// The facts of the repeat at `offset` whose rest begins at `successor`, recorded whatever is
// known. `taken`: the characters a greedy repeat takes, where it is known; none for a lazy one.
void TNodeMapper::MapFacts(int32_t offset, int64_t successor, const TCharSet* taken) {
  TRepeatFacts facts;
  TCharSet needed;
  uint32_t groupsMarked = 0;
  const int64_t taker = successor < 0 ? -1 : FirstTaker(successor, groupsMarked);
  if (NodeIs(taker, opBackRef, 1)) {
    const uint8_t group = BackRefGroup(program + taker);
    if (group >= 1 && group <= kMaxGroups && !(groupsMarked >> group & 1))
      facts.backRefGroup = group;
  } else if (FirstChars(taker, facts.literal, needed)) {
    // The subject's end, code 0, is no character that a node takes.
    needed.bits[0] = static_cast<uint8_t>(needed.bits[0] & ~1u);
    if (!facts.literal) {
      facts.set = static_cast<int32_t>(tables.aheadSets.size());
      tables.aheadSets.push_back(needed);
    }
    if (taken) {
      facts.possessive = true;
      for (int i = 0; i < 32; ++i) {
        if (taken->bits[i] & needed.bits[i]) facts.possessive = false;
      }
    }
  }
  tables.repeats.Add(static_cast<std::size_t>(offset), facts);
}

// The tables of one simple repeat: what must follow it, and the byte table of the set it
// counts.
void TNodeMapper::MapRepeat(int32_t offset) {
  const uint8_t* node = program + offset;
  const uint8_t op = OpCode(node);
  const bool braces = op == opBraces || op == opBracesLazy;
  const int64_t operand = offset + (braces ? BracesHeaderSize : NodeHeaderSize);
  TCharSet taken;
  const bool takenKnown = OneCharAt(operand, taken);
  if (operand + NodeHeaderSize <= size && OpCode(program + operand) == opAnyOfSet && takenKnown &&
      tables.setTables.PendingCount() < 256) {
    std::array<uint8_t, 256> member;
    for (std::size_t c = 0; c < member.size(); ++c) member[c] = taken.Has(static_cast<uint8_t>(c));
    tables.setTables.Add(static_cast<std::size_t>(operand), member);
  }
  const int64_t successor = offset + NodeHeaderSize <= size ? Next(offset) : -1;
  MapFacts(offset, successor, IsGreedyRepeat(op) && takenKnown ? &taken : nullptr);
}

// A loop of "." under (?-s) entered at `offset`, in the three shapes the compiler gives it:
//   "x*"      opBranch A (x, opBack -> A), opBranch C (opEmpty E), then E -> rest;
//   "x+"      x, opBranch C1 (opBack -> x), opBranch C2 (opEmpty E), then E -> rest;
//   complex   opLoopEntry (x) -> opLoop or opLoopLazy {min, max, body x} -> rest.
// Every link is checked to be the one the shape needs, so that a damaged program never runs
// as a loop it is not.
void TNodeMapper::MapCharLoop(int32_t offset) {
  TCharLoop loop{-1, 0, kRepeatUnbounded, false};
  const uint8_t op = OpCode(program + offset);
  if (op == opBranch) {
    const int64_t x = offset + NodeHeaderSize;
    if (!NodeIs(x, opAnyCharML)) return;
    const int64_t back = Next(x);
    if (!NodeIs(back, opBack) || Next(back) != offset) return;
    const int64_t exit = Next(offset);
    if (!NodeIs(exit, opBranch)) return;
    const int64_t empty = exit + NodeHeaderSize;
    if (!NodeIs(empty, opEmpty) || Next(exit) != empty) return;
    loop.rest = Next(empty);
  } else if (op == opAnyCharML) {
    const int64_t more = Next(offset);
    if (!NodeIs(more, opBranch)) return;
    const int64_t back = more + NodeHeaderSize;
    if (!NodeIs(back, opBack) || Next(back) != offset) return;
    const int64_t exit = Next(more);
    if (!NodeIs(exit, opBranch)) return;
    const int64_t empty = exit + NodeHeaderSize;
    if (!NodeIs(empty, opEmpty) || Next(exit) != empty) return;
    loop.min = 1;
    loop.rest = Next(empty);
  } else if (op == opLoopEntry) {
    const int64_t x = offset + NodeHeaderSize;
    if (!NodeIs(x, opAnyCharML)) return;
    const int64_t node = Next(offset);
    if (!NodeIs(node, opLoop, LoopOperandSize) && !NodeIs(node, opLoopLazy, LoopOperandSize))
      return;
    if (Next(x) != node || node + LoopBodyOffset(program + node) != x) return;
    loop.min = RepeatMin(program + node);
    loop.max = RepeatMax(program + node);
    if (loop.min < 0 || loop.max < loop.min) return;
    loop.lazy = OpCode(program + node) == opLoopLazy;
    loop.rest = Next(node);
  } else {
    return;
  }
  if (loop.rest < 0) return;
  tables.charLoops.Add(static_cast<std::size_t>(offset), loop);
  MapFacts(offset, loop.rest, nullptr);
}

}  // namespace

void MapNodes(const uint8_t* program, int32_t size, TCaseInverter caseInverter,
              const void* caseInverterContext, TNodeTables& tables) {
  tables.loopPass.Clear();
  tables.backLoop.Clear();
  tables.hasGeneralLoops = false;
  tables.charLoops.Clear();
  tables.hasBackReferences = false;
  tables.repeats.Clear();
  tables.aheadSets.clear();
  tables.setTables.Clear();
  tables.branchLeads.Clear();
  TNodeMapper mapper(program, size, caseInverter, caseInverterContext, tables);
  std::vector<int32_t> branches;
  // Nodes lie back to back, so the block is walked by node sizes; a reserved opcode or a
  // literal without its end ends the walk (the matcher raises its error if it ever reaches
  // one), and what lies beyond is unknown: assume the worst.
  for (int32_t offset = 1; offset + NodeHeaderSize <= size;) {
    const uint8_t* node = program + offset;
    const uint8_t op = OpCode(node);
    const int32_t nodeSize = NodeSize(node, program + size);
    const bool literal = op == opLiteral || op == opLiteralCI;
    if (!IsKnownOpcode(op) || (literal && nodeSize > size - offset)) {
      tables.hasBackReferences = true;
      break;
    }
    if (IsSimpleRepeat(op)) {
      mapper.MapRepeat(offset);
    } else if (op == opAnyCharML || op == opLoopEntry) {
      mapper.MapCharLoop(offset);
    } else if (op == opBackRef || op == opBackRefCI) {
      tables.hasBackReferences = true;
    } else if (op == opBranch) {
      branches.push_back(offset);
      mapper.MapCharLoop(offset);
    } else if (op == opBack) {
      // "x*": the opBack leads back to the loop's opBranch, where every pass begins.
      // "x+": it leads to the body itself, whose first node begins every pass.
      const int32_t target = offset + NodeLink(node);
      if (NodeLink(node) != 0 && target > 0 && target < size) {
        const auto loop = static_cast<int32_t>(tables.backLoop.PendingCount());
        tables.backLoop.Add(static_cast<std::size_t>(offset), loop);
        tables.loopPass.Add(static_cast<std::size_t>(target), loop);
        tables.hasGeneralLoops = true;
      }
    }
    offset += nodeSize;
  }
  tables.loopPass.Finish();
  tables.backLoop.Finish();
  tables.charLoops.Finish();
  tables.repeats.Finish();
  tables.setTables.Finish();
  // Only after the whole walk is every node where a general loop's pass begins marked; those
  // opBranch nodes keep their frame, for the pass slot of the loop rides on it.
  for (const int32_t offset : branches) {
    const uint8_t* node = program + offset;
    if (tables.LoopPass(static_cast<std::size_t>(offset)) >= 0) continue;
    const int64_t following = int64_t{offset} + NodeLink(node);
    if (NodeLink(node) == 0 || following < 1 || following >= size ||
        OpCode(program + following) != opBranch)
      continue;
    const int64_t first = LeadLiteralAt(program, size, offset + NodeHeaderSize, 1);
    if (first < 0) continue;
    const uint8_t fop = OpCode(program + first);
    const uint8_t lead = program[first + NodeHeaderSize];
    const uint8_t other =
        fop == opLiteral
            ? lead
            : static_cast<uint8_t>(caseInverter(static_cast<char>(lead), caseInverterContext));
    tables.branchLeads.Add(static_cast<std::size_t>(offset),
                           static_cast<uint16_t>(lead | other << 8));
  }
  tables.branchLeads.Finish();
}

bool OneCharSetAt(const uint8_t* program, int32_t size, int64_t offset, TCharSet& set) {
  if (offset < 1 || offset + NodeHeaderSize > size) return false;
  const uint8_t op = OpCode(program + offset);
  const int64_t operand = op == opAnyOfSet                          ? FullSetSize
                          : op == opAnyOfTiny || op == opAnyButTiny ? TinySetSize
                          : op == opLiteral                         ? 1
                                                                    : 0;
  return offset + NodeHeaderSize + operand <= size && OneCharSet(program + offset, set);
}

int64_t LeadLiteralAt(const uint8_t* program, int32_t size, int64_t offset, int32_t chars) {
  for (int hops = 0; hops < 16; ++hops) {
    if (offset < 1 || offset + NodeHeaderSize >= size) return -1;
    const uint8_t op = OpCode(program + offset);
    if (op == opComment) {
      const int32_t link = NodeLink(program + offset);
      if (link <= 0) return -1;
      offset += link;
      continue;
    }
    if (op != opLiteral && op != opLiteralCI) return -1;
    if (offset + NodeHeaderSize + chars >= size) return -1;
    for (int32_t i = 0; i < chars; ++i) {
      if (program[offset + NodeHeaderSize + i] == 0) return -1;
    }
    return offset;
  }
  return -1;
}

}  // namespace tregex
