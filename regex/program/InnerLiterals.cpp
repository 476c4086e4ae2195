// The literal nodes that cut a program in two: which nodes every way from its start to its
// end goes through once, nothing before leading past them and nothing after leading back.
#include "program/InnerLiterals.h"

#include <algorithm>

#include "program/ByteFormat.h"

namespace tregex {

std::vector<int32_t> InnerLiteralNodes(const uint8_t* bytes, int32_t size) {
  std::vector<int32_t> found;
  if (!bytes || size < 1 + 3 * NodeHeaderSize || bytes[0] != ProgramMagic ||
      OpCode(bytes + 1) != opBranch)
    return found;
  // One alternative, whose chain ends at the final opEnd that byte 1 also leads to.
  const int32_t top = NodeLink(bytes + 1);
  if (top <= 0 || int64_t{1} + top + NodeHeaderSize != size || OpCode(bytes + 1 + top) != opEnd ||
      NodeLink(bytes + 1 + top) != 0)
    return found;
  // Per node, in address order: its offset, the highest place it leads to (a link's target
  // counts as itself, an operand behind its header as one past itself: the literal may be
  // linked to, never be another node's operand) and the lowest place it leads to.
  std::vector<int32_t> offsets;
  std::vector<int64_t> highest, lowest;
  for (int32_t at = 1; at < size;) {
    if (size - at < NodeHeaderSize) return {};
    const uint8_t* node = bytes + at;
    const uint8_t op = OpCode(node);
    const int32_t nodeSize = NodeSize(node, bytes + size);
    if (!IsKnownOpcode(op) || nodeSize > size - at) return {};
    int64_t high = -1, low = size;
    const auto leads = [&](int64_t target, bool operand) {
      high = std::max(high, operand ? target + 1 : target);
      low = std::min(low, target);
    };
    if (NodeLink(node) != 0 && at != 1) leads(int64_t{at} + NodeLink(node), false);
    if (op == opBranch || op == opLoopEntry) leads(int64_t{at} + NodeHeaderSize, true);
    if (IsSimpleRepeat(op)) leads(RepeatOperand(node) - bytes, true);
    if (op == opLoop || op == opLoopLazy) leads(int64_t{at} + LoopBodyOffset(node), false);
    offsets.push_back(at);
    highest.push_back(high);
    lowest.push_back(low);
    at += nodeSize;
  }
  const std::size_t count = offsets.size();
  std::vector<int64_t> lowestFrom(count + 1, size);
  for (std::size_t k = count; k-- > 0;) lowestFrom[k] = std::min(lowestFrom[k + 1], lowest[k]);
  int64_t highestBefore = -1;
  for (std::size_t k = 0; k < count && found.size() < kMaxInnerCandidates; ++k) {
    const int32_t at = offsets[k];
    const uint8_t op = OpCode(bytes + at);
    if ((op == opLiteral || op == opLiteralCI) && at != 1 + NodeHeaderSize &&
        bytes[at + NodeHeaderSize] != 0 && NodeLink(bytes + at) > 0 && highestBefore <= at &&
        lowestFrom[k] > at)
      found.push_back(at);
    highestBefore = std::max(highestBefore, highest[k]);
  }
  return found;
}

}  // namespace tregex
