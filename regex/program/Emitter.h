// TEmitter: the one writer of program bytes, run twice by the compiler (sizing, then emitting).
//
// In the sizing pass nothing is written: every node is the same mark, links are not made, and
// the emitter only counts the bytes the emitting pass will write. The emitting pass then writes
// into a block of exactly that size; the compiler takes the same decisions in both passes, so
// both count alike, and a write beyond the block (the passes disagreeing) is refused as a fault
// of the engine (ERegexInternal) rather than corrupting the heap.
#pragma once

#include <cstdint>

namespace tregex {

class TRegex;

class TEmitter {
 public:
  TEmitter() = default;
  TEmitter(const TEmitter&) = delete;  // nodes of the sizing pass are the address of its mark
  TEmitter& operator=(const TEmitter&) = delete;

  // The largest program: sizes and links are 32-bit, and a block beyond this could not be
  // addressed by them. A pattern whose program would be larger raises 101 through `owner`.
  static constexpr int32_t kMaxProgramSize = 0x7FFFFFF0;

  void BeginSizing(TRegex& owner);
  void BeginEmitting(uint8_t* program, int32_t programSize);
  bool Sizing() const { return cursor == &sizingMark; }
  // Sizing: the bytes counted so far. Emitting: the block's size.
  int32_t Size() const { return size; }
  // Where the next byte goes; at the block's end once the emitting pass is complete.
  const uint8_t* Cursor() const { return cursor; }

  // A node header with no link yet; the node (the mark while sizing).
  uint8_t* EmitOp(uint8_t op);
  void EmitByte(uint8_t b);
  // Room for `count` operand bytes that the caller writes; nullptr while sizing.
  uint8_t* EmitRaw(int32_t count);
  // Moves the run from `operandStart` to the cursor up by `headerSize` bytes and puts a header
  // of that size (the opcode, then zeros) in front of it.
  void InsertOpBefore(uint8_t op, uint8_t* operandStart, int32_t headerSize);

  // The node a link leads to; nullptr for none, and always while sizing.
  uint8_t* NextNode(uint8_t* node) const;
  // Links the last node of the chain from `chain` to `target`.
  void LinkTail(uint8_t* chain, uint8_t* target);
  // For an opBranch: links the last node of its operand (its alternative) to `target`.
  void LinkOperandTail(uint8_t* node, uint8_t* target);

 private:
  // In the emitting pass the block was sized by the sizing pass; a write beyond it would mean
  // the two passes disagreed. That is a fault of the compiler, so it is reported as one instead
  // of corrupting the heap.
  void CheckRoom(int32_t count) const {
    if (cursor + count > block + size) WritePastBlock();
  }
  [[noreturn]] static void WritePastBlock();
  // Sizing: `count` more bytes, or 101 where the program would outgrow kMaxProgramSize.
  void Grow(int32_t count) {
    if (count > kMaxProgramSize - size) TooBig();
    size += count;
  }
  [[noreturn]] void TooBig();

  uint8_t sizingMark = 0;  // only its address is used: the sizing pass emits "to" it
  uint8_t* cursor = nullptr;
  uint8_t* block = nullptr;
  int32_t size = 0;
  TRegex* owner = nullptr;  // while sizing: who raises 101
};

}  // namespace tregex
