// The compiled program of a TRegex: opcodes, compile flags, node layout and accessors.
//
// A program is one heap block: byte 0 is ProgramMagic, then nodes back to back with no
// alignment and no gaps. A node is a 5-byte header (opcode, then a signed 32-bit
// little-endian link) followed by an operand whose layout the opcode fixes. The link is the
// byte distance from this node's opcode byte to its successor's; 0 means no successor. The
// successor is found only through the link: the bytes right behind a header are the operand.
// Since links are relative, a run of nodes whose links stay inside it can be moved whole.
//
// Shapes the compiler builds, and the matcher and first-character walk rely on:
// - an alternation is a chain of opBranch nodes; each one's operand (the chain starting right
//   behind its header) is one alternative, whose tail leads to the node behind the whole
//   alternation (an opClose, or opEnd for the pattern);
// - a group n is opOpen n (leading to the first opBranch), its alternation, then opClose n;
// - a simple repeat (opStar ... opBracesLazy) wraps exactly one simple node whose link is 0;
// - a complex loop is opLoopEntry (leading to the loop node), the body right behind the
//   entry's header with its tail leading to the loop node, then opLoop/opLoopLazy whose body
//   offset (negative) leads back to the body's first node;
// - a general loop or option is made of opBranch, opBack and opEmpty; an opBack always ends
//   an opBranch's operand and leads back to the start of the loop.
// Every chain followed by links from offset 1 ends at the final opEnd.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "Regex.h"

namespace tregex {

class TRegex;

// First byte of every program; ProgramReady refuses a program without it (error 1004).
constexpr uint8_t ProgramMagic = 216;

// The maximum stored for "{n,}" and for lazy complex "*" and "+".
constexpr int32_t UnboundedMax = 2147483646;
// The maximum of "*" and "+" on a simple node, which store no counts: above every stored one.
constexpr int32_t kRepeatUnbounded = 2147483647;

// Node layout.
constexpr int32_t NodeHeaderSize = 5;     // opcode + link; the operand starts here
constexpr int32_t BracesHeaderSize = 13;  // header + minimum + maximum, then the repeated node
constexpr int32_t LoopOperandSize = 12;   // minimum, maximum, body offset
constexpr int32_t TinySetSize = 3;
constexpr int32_t FullSetSize = 32;

// Opcodes. Values are fixed: 4, 5, 14..17, 21, 22, 39, 54 and 69..255 are reserved and make
// the matcher and the first-character walk raise 1001.
enum : uint8_t {
  opEnd = 0,               // the match succeeds
  opLineStart = 1,         // succeeds only at the start of the subject
  opLineEnd = 2,           // succeeds only at the end of the subject
  opAnyChar = 3,           // any one character
  opBranch = 6,            // try the operand (one alternative), else the next opBranch
  opBack = 7,              // no test; its link leads back to the start of a general loop
  opLiteral = 8,           // operand: characters then 0; the exact string
  opEmpty = 9,             // no test (empty alternative, empty way of a general repeat)
  opStar = 10,             // operand: one simple node; it 0 or more times, most first
  opPlus = 11,             // operand: one simple node; 1 or more times, most first
  opDigit = 12,            // one of "0".."9"
  opNotDigit = 13,         // one character that is not a digit
  opBraces = 18,           // operand: min, max (int32 each), simple node; min..max, most first
  opComment = 19,          // no test (comment, inline modifiers, extended whitespace)
  opLiteralCI = 20,        // operand: characters then 0; the string in either case
  opLoopEntry = 23,        // operand: the loop body; opens a loop counter, goes to the loop node
  opLoop = 24,             // operand: min, max, body offset; one more pass, most first
  opAnyOfTiny = 25,        // operand: 3 characters; one of them
  opAnyButTiny = 26,       // operand: 3 characters; none of them
  opAnyOfSet = 27,         // operand: 32-byte set; a member of the set
  opBackRef = 28,          // operand: group number 1..9; the text of that group
  opBackRefCI = 29,        // operand: group number 1..9; that text in either case
  opStarLazy = 30,         // as opStar, fewest first
  opPlusLazy = 31,         // as opPlus, fewest first
  opBracesLazy = 32,       // as opBraces, fewest first
  opLoopLazy = 33,         // as opLoop, fewest first
  opLineStartML = 34,      // at the start of any line
  opLineEndML = 35,        // at the end of any line
  opAnyCharML = 36,        // any character but a line separator
  opWordBoundary = 37,     // at a word boundary
  opNotWordBoundary = 38,  // not at a word boundary
  opOpen = 40,             // opOpen + n - 1, n = 1..kMaxGroups: records where group n begins
  opOpenLast = 53,
  opClose = 55,  // opClose + n - 1, n = 1..kMaxGroups: records where group n ends
  opCloseLast = 68,
};

static_assert(opOpenLast - opOpen + 1 == kMaxGroups && opCloseLast - opClose + 1 == kMaxGroups,
              "one opOpen and one opClose per group");

constexpr uint8_t OpOpenOf(int32_t group) { return static_cast<uint8_t>(opOpen + group - 1); }
constexpr uint8_t OpCloseOf(int32_t group) { return static_cast<uint8_t>(opClose + group - 1); }
constexpr bool IsOpOpen(uint8_t op) { return op >= opOpen && op <= opOpenLast; }
constexpr bool IsOpClose(uint8_t op) { return op >= opClose && op <= opCloseLast; }
// The characters opDigit takes (and opNotDigit refuses); code 0, the subject's end, is none.
constexpr bool IsDigitByte(uint8_t c) { return c >= '0' && c <= '9'; }
// The one-character nodes that a simple repeat counts (besides back-references, which count
// copies of a text).
constexpr bool IsOneCharRepeatOperand(uint8_t op) {
  return op == opAnyChar || op == opLiteral || op == opLiteralCI || op == opDigit ||
         op == opNotDigit || op == opAnyOfTiny || op == opAnyButTiny || op == opAnyOfSet;
}
// Group number of an opOpen or opClose opcode.
constexpr int32_t GroupOfOp(uint8_t op) {
  return IsOpOpen(op) ? op - opOpen + 1 : op - opClose + 1;
}

// Compile flags handed upwards by ParseAtom, ParseQuantified, ParseSequence and ParseReg.
enum : uint32_t {
  flagHasWidth = 1,        // taken to consume at least one character whenever it matches
  flagSimple = 2,          // a single simple node: a quantifier can wrap it in one node
  flagStartsWithStar = 4,  // begins with a repeated piece; asks for the mustLiteral analysis
};

// --- Unaligned little-endian 32-bit access --------------------------------------------------
inline int32_t ReadInt32(const uint8_t* p) {
  uint8_t b[4];
  std::memcpy(b, p, 4);
  uint32_t v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  int32_t r;
  std::memcpy(&r, &v, 4);
  return r;
}
inline void WriteInt32(uint8_t* p, int32_t value) {
  uint32_t v;
  std::memcpy(&v, &value, 4);
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  std::memcpy(p, b, 4);
}

// --- Node accessors ---------------------------------------------------------------------------
inline uint8_t OpCode(const uint8_t* node) { return node[0]; }
inline int32_t NodeLink(const uint8_t* node) { return ReadInt32(node + 1); }
inline void SetNodeLink(uint8_t* node, int32_t link) { WriteInt32(node + 1, link); }
inline uint8_t* Operand(uint8_t* node) { return node + NodeHeaderSize; }
inline const uint8_t* Operand(const uint8_t* node) { return node + NodeHeaderSize; }

// opLiteral, opLiteralCI: the NUL-terminated string.
inline const char* LiteralString(const uint8_t* node) {
  return reinterpret_cast<const char*>(node + NodeHeaderSize);
}
// opBraces, opBracesLazy, opLoop, opLoopLazy: the counts.
inline int32_t RepeatMin(const uint8_t* node) { return ReadInt32(node + 5); }
inline int32_t RepeatMax(const uint8_t* node) { return ReadInt32(node + 9); }
// opBraces, opBracesLazy: the repeated node, behind the counts.
inline uint8_t* BracesOperand(uint8_t* node) { return node + BracesHeaderSize; }
inline const uint8_t* BracesOperand(const uint8_t* node) { return node + BracesHeaderSize; }
// opStar, opPlus and twins: the repeated node; opBraces and twin: likewise behind the counts.
inline uint8_t* RepeatOperand(uint8_t* node) {
  return (node[0] == opBraces || node[0] == opBracesLazy) ? node + BracesHeaderSize
                                                          : node + NodeHeaderSize;
}
inline const uint8_t* RepeatOperand(const uint8_t* node) {
  return (node[0] == opBraces || node[0] == opBracesLazy) ? node + BracesHeaderSize
                                                          : node + NodeHeaderSize;
}
// The six simple repeats, opStar .. opBracesLazy, each wrapping one simple node.
constexpr bool IsSimpleRepeat(uint8_t op) {
  return op == opStar || op == opPlus || op == opBraces || op == opStarLazy || op == opPlusLazy ||
         op == opBracesLazy;
}
constexpr bool IsGreedyRepeat(uint8_t op) { return op == opStar || op == opPlus || op == opBraces; }
// A simple repeat's counts: braces store theirs; "*" is 0.., "+" 1.., both without a bound.
struct TRepeatBounds {
  int32_t min;
  int32_t max;
};
inline TRepeatBounds RepeatBounds(const uint8_t* node) {
  const uint8_t op = OpCode(node);
  if (op == opBraces || op == opBracesLazy) return {RepeatMin(node), RepeatMax(node)};
  return {op == opPlus || op == opPlusLazy ? 1 : 0, kRepeatUnbounded};
}
// opLoop, opLoopLazy: the (negative) distance from the loop node to the body's first node.
inline int32_t LoopBodyOffset(const uint8_t* node) { return ReadInt32(node + 13); }
inline uint8_t* LoopBody(uint8_t* node) { return node + LoopBodyOffset(node); }
inline const uint8_t* LoopBody(const uint8_t* node) { return node + LoopBodyOffset(node); }
// opBackRef, opBackRefCI: the group number.
inline uint8_t BackRefGroup(const uint8_t* node) { return node[NodeHeaderSize]; }
// The node its link leads to, or nullptr where the link is 0.
inline uint8_t* Successor(uint8_t* node) {
  const int32_t link = NodeLink(node);
  return link == 0 ? nullptr : node + link;
}
inline const uint8_t* Successor(const uint8_t* node) {
  const int32_t link = NodeLink(node);
  return link == 0 ? nullptr : node + link;
}

// Bytes of a node in address order: a container's operand nodes follow its header and count
// as nodes of their own. A literal's string is searched for its 0 no further than `end`; one
// without it gets a size that reaches past `end`, so a caller that walks the block sees the node
// does not fit.
inline int32_t NodeSize(const uint8_t* node, const uint8_t* end) {
  switch (OpCode(node)) {
    case opLiteral:
    case opLiteralCI: {
      const uint8_t* p = node + NodeHeaderSize;
      while (p < end && *p) ++p;
      return static_cast<int32_t>(p - node) + 1;
    }
    case opAnyOfTiny:
    case opAnyButTiny:
      return NodeHeaderSize + TinySetSize;
    case opAnyOfSet:
      return NodeHeaderSize + FullSetSize;
    case opBackRef:
    case opBackRefCI:
      return NodeHeaderSize + 1;
    case opBraces:
    case opBracesLazy:
      return BracesHeaderSize;
    case opLoop:
    case opLoopLazy:
      return NodeHeaderSize + LoopOperandSize;
    default:
      return NodeHeaderSize;
  }
}

// True for the values that name an opcode (group opcodes included).
constexpr bool IsKnownOpcode(uint8_t op) {
  switch (op) {
    case 4:
    case 5:
    case 14:
    case 15:
    case 16:
    case 17:
    case 21:
    case 22:
    case 39:
    case 54:
      return false;
    default:
      return op <= opCloseLast;
  }
}

}  // namespace tregex
