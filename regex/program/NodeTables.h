// Facts about single nodes of a program, found once by walking its bytes: where the passes of
// general loops begin, which loops of one character run like simple repeats, what must follow
// a repeat (and so which repeats need no choice for their smaller counts), and which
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

#include "Common.h"
#include "Regex.h"

namespace tregex {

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

// A repeat (simple, or a loop of one character) and what must stand behind it for one of its
// counts to be worth a try. That is read at the first node that takes a character on the one
// way from the repeat's successor through nodes that take none, choose nothing and raise
// nothing (comments, empty nodes, group marks, single alternatives, assertions): every way
// through them fails unless that node finds its character there.
struct TRepeatFacts {
  uint8_t literal = 0;  // the first character of a case-sensitive literal there; 0 for none
  int32_t set = -1;     // aheadSets index: the characters that may stand there; -1 for any
  // A case-sensitive back-reference there, to a group whose marks the way does not pass: its
  // text's first character must stand there (known only while matching), and while the group
  // is not set no count can lead to a match. 0 for none.
  uint8_t backRefGroup = 0;
  // A greedy repeat whose characters can never stand there: every count below the largest
  // leaves one of them in front of that node, so those counts need no choice frame.
  bool possessive = false;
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
  // repeatOf[n] indexes repeats for a simple repeat at offset n, or a loop of one character
  // entered there, -1 for every other node: each repeat's number, in the order of offsets.
  std::vector<int32_t> repeatOf;
  std::vector<TRepeatFacts> repeats;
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

  const TRepeatFacts* Repeat(std::size_t offset) const {
    const int32_t i = repeatOf[offset];
    return i < 0 ? nullptr : &repeats[static_cast<std::size_t>(i)];
  }
  const TCharSet* AheadSet(const TRepeatFacts* ahead) const {
    return ahead && ahead->set >= 0 ? &aheadSets[static_cast<std::size_t>(ahead->set)] : nullptr;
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

// The characters that the node of one character at `offset` takes, where it is one and its
// operand lies whole inside the program of `size` bytes: false for every other node, and for
// case-insensitive ones, whose other case comes from the case companion at match time. Code 0
// stands for the subject's end and is no character a node takes, but may be in the set.
bool OneCharSetAt(const uint8_t* program, int32_t size, int64_t offset, TCharSet& set);

// The offset of the opLiteral or opLiteralCI node that the chain from `offset` reaches through
// opComment nodes only, with at least `chars` characters inside the program; -1 where the chain
// meets anything else first.
int64_t LeadLiteralAt(const uint8_t* program, int32_t size, int64_t offset, int32_t chars);

}  // namespace tregex
