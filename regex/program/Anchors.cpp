// Where every match of a program must begin or end, from walks over its nodes.
#include "program/Anchors.h"

#include <vector>

#include "program/ByteFormat.h"

namespace tregex {
namespace {

// The nodes of a program as a graph: a node's successors are every node a way may go to next
// from it, whatever the counts and the text say (a superset of the matcher's ways). Reading
// stops at a node that does not lie whole inside the program.
class TNodeWalk {
 public:
  TNodeWalk(const uint8_t* bytes, int32_t size) : bytes_(bytes), size_(size) {}
  bool Inside(int64_t at) const {
    return at >= 1 && at + NodeHeaderSize <= size_ &&
           NodeSize(bytes_ + at, bytes_ + size_) <= size_ - at;
  }
  const uint8_t* Node(int64_t at) const { return bytes_ + at; }
  // The node its link leads to, or -1 for none.
  int64_t Next(int64_t at) const {
    const int32_t link = NodeLink(bytes_ + at);
    return link == 0 ? -1 : at + link;
  }
  // The first node of an alternation's alternative, of a loop's body.
  static int64_t Operand(int64_t at) { return at + NodeHeaderSize; }
  int64_t Body(int64_t at) const { return at + LoopBodyOffset(bytes_ + at); }
  bool IsBranch(int64_t at) const { return Inside(at) && OpCode(bytes_ + at) == opBranch; }
  bool Valid() const { return bytes_ && size_ > 1 + NodeHeaderSize && bytes_[0] == ProgramMagic; }
  int32_t Size() const { return size_; }

 private:
  const uint8_t* bytes_;
  int32_t size_;
};

bool EmptyLiteral(const uint8_t* node) { return node[NodeHeaderSize] == 0; }

}  // namespace

bool MatchesOnlyAtStart(const uint8_t* bytes, int32_t size) {
  const TNodeWalk walk(bytes, size);
  if (!walk.Valid()) return false;
  std::vector<uint8_t> seen(static_cast<std::size_t>(size), 0);
  std::vector<int64_t> todo{1};
  const auto push = [&](int64_t at) {
    if (at >= 0 && at < size && !seen[static_cast<std::size_t>(at)]) {
      seen[static_cast<std::size_t>(at)] = 1;
      todo.push_back(at);
    }
  };
  while (!todo.empty()) {
    const int64_t at = todo.back();
    todo.pop_back();
    if (!walk.Inside(at)) return false;
    const uint8_t* node = walk.Node(at);
    const uint8_t op = OpCode(node);
    if (op == opLineStart) continue;  // this way can go on only from the subject's start
    if (op == opBranch) {
      push(TNodeWalk::Operand(at));
      if (walk.IsBranch(walk.Next(at))) push(walk.Next(at));
      continue;
    }
    const bool passes = (TakesNothing(op) && op != opEnd) ||
                        ((op == opLiteral || op == opLiteralCI) && EmptyLiteral(node));
    if (!passes || walk.Next(at) <= at) return false;  // a character, a choice or the end
    push(walk.Next(at));
  }
  return true;
}

bool MatchesOnlyAtEnd(const uint8_t* bytes, int32_t size) {
  const TNodeWalk walk(bytes, size);
  if (!walk.Valid()) return false;
  // Per node, whether it was reached with the way not yet at the end (bit 0) and with it there
  // (bit 1): "$" met since the way last took a character.
  std::vector<uint8_t> seen(static_cast<std::size_t>(size), 0);
  std::vector<std::pair<int64_t, bool>> todo;
  const auto push = [&](int64_t at, bool atEnd) {
    const uint8_t bit = atEnd ? 2 : 1;
    if (at < 0 || at >= size || (seen[static_cast<std::size_t>(at)] & bit)) return;
    seen[static_cast<std::size_t>(at)] |= bit;
    todo.emplace_back(at, atEnd);
  };
  push(1, false);
  while (!todo.empty()) {
    const auto [at, atEnd] = todo.back();
    todo.pop_back();
    if (!walk.Inside(at)) return false;
    const uint8_t* node = walk.Node(at);
    const uint8_t op = OpCode(node);
    const int64_t next = walk.Next(at);
    if (op == opEnd) {
      if (!atEnd) return false;
      continue;
    }
    if (next < 0) return false;  // only opEnd ends a chain
    if (op == opBranch) {
      push(TNodeWalk::Operand(at), atEnd);
      if (walk.IsBranch(next)) push(next, atEnd);
    } else if (op == opLineEnd) {
      push(next, true);
    } else if (TakesNothing(op) || op == opBack || op == opLoopEntry) {
      push(next, atEnd);
    } else if (op == opLoop || op == opLoopLazy) {
      push(walk.Body(at), atEnd);
      push(next, atEnd);
    } else if (op == opLiteral || op == opLiteralCI) {
      push(next, atEnd && EmptyLiteral(node));
    } else if (TakesOneChar(op)) {
      push(next, false);
    } else if (IsSimpleRepeat(op) || op == opBackRef || op == opBackRefCI) {
      // Some count or copy may take nothing, another something.
      push(next, false);
      push(next, atEnd);
    } else {
      return false;
    }
  }
  return true;
}

bool LeadsWithDotStar(const uint8_t* bytes, int32_t size) {
  const TNodeWalk walk(bytes, size);
  if (!walk.Valid() || !walk.IsBranch(1) || walk.IsBranch(walk.Next(1))) return false;
  int64_t at = TNodeWalk::Operand(1);
  for (int32_t hops = 0; hops < 64 && walk.Inside(at); ++hops) {
    const uint8_t* node = walk.Node(at);
    const uint8_t op = OpCode(node);
    if (op == opStar) return OpCode(RepeatOperand(node)) == opAnyChar;
    if (op == opBranch) {  // a group's alternation of one alternative
      if (walk.IsBranch(walk.Next(at))) return false;
      at = TNodeWalk::Operand(at);
      continue;
    }
    if (!IsOpOpen(op) && op != opComment && op != opEmpty) return false;
    if (walk.Next(at) <= at) return false;
    at = walk.Next(at);
  }
  return false;
}

}  // namespace tregex
