// The node tables: one walk over a program's bytes, then the alternatives' leading characters.
#include "program/NodeTables.h"

#include <cstring>

#include "program/ByteFormat.h"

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
  TNodeMapper(const uint8_t* program, int32_t size, TNodeTables& tables)
      : program(program), size(size), tables(tables) {}

  // One character's node at `at`, read only when its operand lies whole inside the program.
  bool OneCharAt(int64_t at, TCharSet& set) const {
    if (at < 1 || at + NodeHeaderSize > size) return false;
    const uint8_t op = OpCode(program + at);
    const int64_t operand = op == opAnyOfSet                          ? FullSetSize
                            : op == opAnyOfTiny || op == opAnyButTiny ? TinySetSize
                            : op == opLiteral                         ? 1
                                                                      : 0;
    return at + NodeHeaderSize + operand <= size && OneCharSet(program + at, set);
  }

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

 private:
  void MapAheadSet(int32_t offset, int64_t successor);
  const uint8_t* program;
  int32_t size;
  TNodeTables& tables;
};

// A successor of one character (other than a literal, which the look-ahead character covers)
// is tried only at counts that leave one of its characters in front of it; the subject's end,
// code 0, is never one.
void TNodeMapper::MapAheadSet(int32_t offset, int64_t successor) {
  TCharSet needed;
  if (successor < 1 || successor + NodeHeaderSize > size ||
      OpCode(program + successor) == opLiteral || !OneCharAt(successor, needed))
    return;
  needed.bits[0] = static_cast<uint8_t>(needed.bits[0] & ~1u);
  tables.aheadSetOf[static_cast<std::size_t>(offset)] =
      static_cast<int32_t>(tables.aheadSets.size());
  tables.aheadSets.push_back(needed);
}

// The tables of one simple repeat: the set its successor needs, the byte table of the set it
// counts, and whether it is possessive. A greedy simple repeat whose successor must begin with
// a character that the repeat cannot take is: every count below the largest leaves such a
// character in front of the successor, which then fails at once, so those counts need no
// choice frame.
void TNodeMapper::MapRepeat(int32_t offset) {
  const uint8_t* node = program + offset;
  const uint8_t op = OpCode(node);
  TCharSet taken, needed;
  if (offset + NodeHeaderSize <= size && NodeLink(node) > 0)
    MapAheadSet(offset, int64_t{offset} + NodeLink(node));
  const bool braces = op == opBraces || op == opBracesLazy;
  const int64_t operand = offset + (braces ? BracesHeaderSize : NodeHeaderSize);
  if (operand + NodeHeaderSize <= size && OpCode(program + operand) == opAnyOfSet &&
      OneCharAt(operand, taken) && tables.setTables.size() < 256) {
    tables.setTableOf[static_cast<std::size_t>(operand)] =
        static_cast<int32_t>(tables.setTables.size());
    std::array<uint8_t, 256> member;
    for (std::size_t c = 0; c < member.size(); ++c) member[c] = taken.Has(static_cast<uint8_t>(c));
    tables.setTables.push_back(member);
  }
  if (!IsGreedyRepeat(op)) return;
  if (!OneCharAt(operand, taken)) return;
  if (offset + NodeHeaderSize > size || NodeLink(node) <= 0) return;
  int64_t next = int64_t{offset} + NodeLink(node);
  if (next + NodeHeaderSize > size) return;
  const uint8_t sop = OpCode(program + next);
  if (sop == opPlus || sop == opPlusLazy) {
    next += NodeHeaderSize;
  } else if (sop == opBraces || sop == opBracesLazy) {
    if (next + BracesHeaderSize > size || RepeatMin(program + next) < 1) return;
    next += BracesHeaderSize;
  }
  if (!OneCharAt(next, needed)) return;
  for (int i = 0; i < 32; ++i) {
    if (taken.bits[i] & needed.bits[i]) return;
  }
  tables.possessiveRepeat[static_cast<std::size_t>(offset)] = 1;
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
  tables.charLoopOf[static_cast<std::size_t>(offset)] =
      static_cast<int32_t>(tables.charLoops.size());
  tables.charLoops.push_back(loop);
  MapAheadSet(offset, loop.rest);
}

}  // namespace

void MapNodes(const uint8_t* program, int32_t size, TCaseInverter caseInverter,
              const void* caseInverterContext, TNodeTables& tables) {
  const auto slots = static_cast<std::size_t>(size);
  tables.loopPassNode.assign(slots, -1);
  tables.hasGeneralLoops = false;
  tables.charLoopOf.assign(slots, -1);
  tables.charLoops.clear();
  tables.hasBackReferences = false;
  tables.possessiveRepeat.assign(slots, 0);
  tables.aheadSetOf.assign(slots, -1);
  tables.aheadSets.clear();
  tables.setTableOf.assign(slots, -1);
  tables.setTables.clear();
  tables.branchLead.assign(slots, 0);
  TNodeMapper mapper(program, size, tables);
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
        tables.loopPassNode[static_cast<std::size_t>(target)] = offset;
        tables.hasGeneralLoops = true;
      }
    }
    offset += nodeSize;
  }
  // Only after the whole walk is every node where a general loop's pass begins marked; those
  // opBranch nodes keep their frame, for the pass slot of the loop rides on it.
  for (const int32_t offset : branches) {
    const uint8_t* node = program + offset;
    if (tables.loopPassNode[static_cast<std::size_t>(offset)] >= 0) continue;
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
    tables.branchLead[static_cast<std::size_t>(offset)] = static_cast<uint16_t>(lead | other << 8);
  }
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
