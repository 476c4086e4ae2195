// Facts about single nodes of a program, found once by walking its bytes: where the passes of
// general loops begin, which loops of one character run like simple repeats, which simple
// repeats need no choice for their smaller counts, what may follow a repeat, and which
// alternatives can be passed over on their first character.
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

// A loop whose body is one opAnyCharML node ("." under (?-s), which no simple repeat wraps):
// the general "x*" and "x+" and the complex loops of it. Its body consumes one character on
// every pass, so no pass is ever empty, no pass sets anything the rest of the pattern reads,
// and its ways are those of a simple repeat of the same counts: it runs as one.
struct TCharLoop {
  int32_t rest;  // offset of the node the rest of the pattern begins with
  int32_t min;
  int32_t max;
  bool lazy;
};

struct TNodeTables {
  // General loops ("x*" and "x+" of a group), each known by the offset k of its opBack node:
  // loopPassNode[n] is that k for the node at offset n where a pass begins (the opBranch
  // heading "x*", the first node of the body of "x+"), -1 for every other node.
  std::vector<int32_t> loopPassNode;
  bool hasGeneralLoops = false;
  // charLoopOf[n] indexes charLoops for the node at offset n where such a loop is entered (the
  // opBranch heading "x*", the body of "x+", the opLoopEntry), -1 for every other node.
  std::vector<int32_t> charLoopOf;
  std::vector<TCharLoop> charLoops;
  // Also set where the walk met a node it cannot read: beyond it anything may stand.
  bool hasBackReferences = false;
  // possessiveRepeat[n] is 1 for a greedy simple repeat at offset n whose smaller counts can
  // never be followed by a match (its successor needs a character the repeat cannot take).
  std::vector<uint8_t> possessiveRepeat;
  // aheadSetOf[n] indexes aheadSets for a simple repeat or a loop of one character entered at
  // offset n and followed by a node of one character: the characters that node may take. -1
  // for every other node.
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
  const TCharLoop* CharLoop(std::size_t offset) const {
    const int32_t i = charLoopOf[offset];
    return i < 0 ? nullptr : &charLoops[static_cast<std::size_t>(i)];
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
