// The program emitter: both compiler passes write the program through it.
#include <cstring>

#include "Regex.h"
#include "program/ByteFormat.h"

// In the emitting pass the block was sized by the sizing pass; a write beyond it would mean
// the two passes disagreed. That is a fault of the compiler, so it is reported as one instead
// of corrupting the heap.
static void CheckRoom(const uint8_t* cursor, int32_t count, const uint8_t* program, int32_t size) {
  if (cursor + count > program + size)
    throw ERegexInternal("TRegex emitter: emitting pass writes past the sized program");
}

uint8_t* TRegex::EmitOp(uint8_t op) {
  if (Sizing()) {
    programSize += NodeHeaderSize;
    return &sizingMark;
  }
  CheckRoom(emitCursor, NodeHeaderSize, program, programSize);
  uint8_t* node = emitCursor;
  node[0] = op;
  SetNodeLink(node, 0);
  emitCursor += NodeHeaderSize;
  return node;
}

void TRegex::EmitByte(uint8_t b) {
  if (Sizing()) {
    programSize += 1;
    return;
  }
  CheckRoom(emitCursor, 1, program, programSize);
  *emitCursor++ = b;
}

void TRegex::InsertOpBefore(uint8_t op, uint8_t* operandStart, int32_t size) {
  if (Sizing()) {
    programSize += size;
    return;
  }
  CheckRoom(emitCursor, size, program, programSize);
  // The moved run is the atom just compiled: no link from outside points into it and its own
  // links are relative, so moving it keeps every link valid. The regions overlap.
  std::memmove(operandStart + size, operandStart,
               static_cast<std::size_t>(emitCursor - operandStart));
  emitCursor += size;
  operandStart[0] = op;
  std::memset(operandStart + 1, 0, static_cast<std::size_t>(size - 1));
}

uint8_t* TRegex::NextNode(uint8_t* node) const {
  if (!node || node == &sizingMark) return nullptr;
  const int32_t link = NodeLink(node);
  if (link == 0) return nullptr;
  return node + link;
}

void TRegex::LinkTail(uint8_t* chain, uint8_t* target) {
  if (!chain || chain == &sizingMark) return;
  uint8_t* tail = chain;
  for (uint8_t* next = NextNode(tail); next; next = NextNode(tail)) tail = next;
  SetNodeLink(tail, static_cast<int32_t>(target - tail));
}

void TRegex::LinkOperandTail(uint8_t* node, uint8_t* target) {
  if (!node || node == &sizingMark || OpCode(node) != opBranch) return;
  LinkTail(Operand(node), target);
}
