// Facts about single nodes of a program, found once by walking its bytes: where the passes of
// general loops begin, which simple repeats need no choice for their smaller counts, what may
// follow a repeat, and which alternatives can be passed over on their first character.
//
// Every table is indexed by a node's offset in the program and sized to the program. Nodes
// whose operand does not lie whole inside the program are never read: a damaged program must
// reach the matcher's own checks, not a wrong table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Regex.h"

struct TNodeTables {
  // General loops ("x*" and "x+" of a group), each known by the offset k of its opBack node:
  // loopPassNode[n] is that k for the node at offset n where a pass begins (the opBranch
  // heading "x*", the first node of the body of "x+"), -1 for every other node.
  std::vector<int32_t> loopPassNode;
  bool hasGeneralLoops = false;
  // Also set where the walk met a node it cannot read: beyond it anything may stand.
  bool hasBackReferences = false;
  // possessiveRepeat[n] is 1 for a greedy simple repeat at offset n whose smaller counts can
  // never be followed by a match (its successor needs a character the repeat cannot take).
  std::vector<uint8_t> possessiveRepeat;
  // aheadSetOf[n] indexes aheadSets for a simple repeat at offset n followed by a node of one
  // character: the characters that node may take. -1 for every other node.
  std::vector<int32_t> aheadSetOf;
  std::vector<TCharSet> aheadSets;
  // setTableOf[n] indexes setTables, a byte per code, for an opAnyOfSet node at offset n that
  // a simple repeat counts (the first few hundred of them); -1 for every other node. A run is
  // counted faster through a byte than through a bit.
  std::vector<int32_t> setTableOf;
  std::vector<std::array<uint8_t, 256>> setTables;
  // branchLead[n], for an opBranch at offset n that has a next alternative and whose own
  // alternative begins with a literal, holds the characters that literal may begin with (low
  // byte, high byte; equal for a case-sensitive one): on any other character the alternative
  // fails at once, so it is passed over without a choice frame. 0 for every other node, and
  // always for the opBranch nodes of general loops, whose passes must be recorded.
  std::vector<uint16_t> branchLead;

  const TCharSet* AheadSet(std::size_t offset) const {
    const int32_t i = aheadSetOf[offset];
    return i < 0 ? nullptr : &aheadSets[static_cast<std::size_t>(i)];
  }
};

// Fills every table for the program of `size` bytes; the case companion gives the other first
// character of a case-insensitive alternative.
void MapNodes(const uint8_t* program, int32_t size, TCaseInverter caseInverter,
              const void* caseInverterContext, TNodeTables& tables);

// The offset of the opLiteral or opLiteralCI node that the chain from `offset` reaches through
// opComment nodes only, with at least `chars` characters inside the program; -1 where the chain
// meets anything else first.
int64_t LeadLiteralAt(const uint8_t* program, int32_t size, int64_t offset, int32_t chars);
