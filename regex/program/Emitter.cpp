// The program emitter: both compiler passes write the program through it.
#include "program/Emitter.h"

#include <cstring>

#include "Raise.h"
#include "Regex.h"
#include "program/ByteFormat.h"

namespace tregex {

void TEmitter::BeginSizing(TRegex& raiseTo) {
  owner = &raiseTo;
  block = nullptr;
  size = 0;
  cursor = &sizingMark;
}

void TEmitter::BeginEmitting(uint8_t* program, int32_t programSize) {
  block = program;
  size = programSize;
  cursor = program;
}

void TEmitter::TooBig() { RaiseThrough(*owner, 101); }

void TEmitter::WritePastBlock() {
  throw ERegexInternal("TRegex emitter: emitting pass writes past the sized program");
}

uint8_t* TEmitter::EmitOp(uint8_t op) {
  if (Sizing()) {
    Grow(NodeHeaderSize);
    return &sizingMark;
  }
  CheckRoom(NodeHeaderSize);
  uint8_t* node = cursor;
  node[0] = op;
  SetNodeLink(node, 0);
  cursor += NodeHeaderSize;
  return node;
}

void TEmitter::EmitByte(uint8_t b) {
  if (Sizing()) {
    Grow(1);
    return;
  }
  CheckRoom(1);
  *cursor++ = b;
}

uint8_t* TEmitter::EmitRaw(int32_t count) {
  if (Sizing()) {
    Grow(count);
    return nullptr;
  }
  CheckRoom(count);
  uint8_t* room = cursor;
  cursor += count;
  return room;
}

void TEmitter::InsertOpBefore(uint8_t op, uint8_t* operandStart, int32_t headerSize) {
  if (Sizing()) {
    Grow(headerSize);
    return;
  }
  CheckRoom(headerSize);
  // The moved run is the atom just compiled: no link from outside points into it and its own
  // links are relative, so moving it keeps every link valid. The regions overlap.
  std::memmove(operandStart + headerSize, operandStart,
               static_cast<std::size_t>(cursor - operandStart));
  cursor += headerSize;
  operandStart[0] = op;
  std::memset(operandStart + 1, 0, static_cast<std::size_t>(headerSize - 1));
}

uint8_t* TEmitter::NextNode(uint8_t* node) const {
  if (!node || node == &sizingMark) return nullptr;
  return Successor(node);
}

void TEmitter::LinkTail(uint8_t* chain, uint8_t* target) {
  if (!chain || chain == &sizingMark) return;
  uint8_t* tail = chain;
  for (uint8_t* next = NextNode(tail); next; next = NextNode(tail)) tail = next;
  SetNodeLink(tail, static_cast<int32_t>(target - tail));
}

void TEmitter::LinkOperandTail(uint8_t* node, uint8_t* target) {
  if (!node || node == &sizingMark || OpCode(node) != opBranch) return;
  LinkTail(Operand(node), target);
}

}  // namespace tregex
