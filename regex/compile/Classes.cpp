// Set nodes: bracketed classes and the escapes \s \S \w \W, with case folding and the
// Cyrillic range rule settled at compile time.
#include <cstring>

#include "Regex.h"
#include "compile/Compiler.h"
#include "program/ByteFormat.h"

namespace tregex {

namespace {

const char Digits[] = "0123456789";

// Windows-1251: the 32 small letters 0xE0..0xFF with small IO (0xB8), and the 32 capitals
// 0xC0..0xDF with capital IO (0xA8); IO lies outside both runs.
std::string CyrillicRange(uint8_t first, uint8_t io) {
  std::string s;
  for (int c = first; c < first + 32; ++c) s += static_cast<char>(c);
  s += static_cast<char>(io);
  return s;
}
const std::string& CyrillicLowerRange() {
  static const std::string s = CyrillicRange(0xE0, 0xB8);
  return s;
}
const std::string& CyrillicUpperRange() {
  static const std::string s = CyrillicRange(0xC0, 0xA8);
  return s;
}

bool IsShorthandLetter(char c) {
  return c == 'D' || c == 'S' || c == 'W' || c == 'd' || c == 's' || c == 'w';
}

}  // namespace

// One set node from open to finish. Both passes make the same additions, so they reach the
// same member count and therefore the same operand size.
struct TCompiler::TSetBuilder {
  explicit TSetBuilder(TCompiler& owner) : compiler(owner) {}

  TCompiler& compiler;
  TCharSet setMembers;
  int setMemberCount = 0;
  uint8_t RangeChMin = 255;
  uint8_t RangeChMax = 0;
  bool caseFold = false;
  uint8_t* node = nullptr;
  uint8_t rangeStartChar = 0;
  bool rangeAllowed = false;

  uint8_t* OpenSetNode(bool negated, bool fold) {
    node = compiler.emit.EmitOp(negated ? opAnyButTiny : opAnyOfTiny);
    setMembers.Clear();
    setMemberCount = 0;
    RangeChMin = 255;
    RangeChMax = 0;
    caseFold = fold;
    rangeStartChar = 0;
    rangeAllowed = false;
    return node;
  }

  void MarkSetMember(uint8_t c) {
    if (setMembers.Has(c)) return;
    setMembers.Add(c);
    ++setMemberCount;
    if (c < RangeChMin) RangeChMin = c;
    if (c > RangeChMax) RangeChMax = c;
  }

  // Code 0 is a member like any other: the set is finished by the class's "]" only.
  void EmitRangeC(uint8_t c) {
    rangeAllowed = false;
    MarkSetMember(c);
    if (caseFold) MarkSetMember(static_cast<uint8_t>(compiler.InvertCase(static_cast<char>(c))));
  }

  void AddSingleSetChar(uint8_t c) {
    rangeStartChar = c;
    EmitRangeC(c);
    rangeAllowed = true;
  }

  void AddSetChars(const std::string& chars) {
    for (char c : chars) EmitRangeC(static_cast<uint8_t>(c));
  }

  void FinishSet() {
    if (setMemberCount < 1)
      throw ERegexInternal("TRegex.ParseAtom(subroutine EmitRangeC): empty range");
    if (RangeChMin > RangeChMax)
      throw ERegexInternal("TRegex.ParseAtom(subroutine EmitRangeC): RangeChMin > RangeChMax");
    // Nothing is emitted between the header and here, so the operand follows the header.
    const int32_t operandSize = setMemberCount <= 3 ? TinySetSize : FullSetSize;
    uint8_t* operandStart = compiler.emit.EmitRaw(operandSize);
    if (!operandStart) return;  // sizing
    if (operandSize == TinySetSize) {
      // Members in ascending order, found a byte of the set at a time: most bytes are empty.
      int written = 0;
      for (int i = 0; i < 32 && written < 3; ++i) {
        unsigned byte = setMembers.bits[i];
        while (byte != 0 && written < 3) {
          const int bit = __builtin_ctz(byte);
          operandStart[written++] = static_cast<uint8_t>(i * 8 + bit);
          byte &= byte - 1;
        }
      }
      while (written < 3) operandStart[written++] = RangeChMax;
    } else {
      if (node[0] == opAnyButTiny)
        for (auto& b : setMembers.bits) b = static_cast<uint8_t>(~b);
      node[0] = opAnyOfSet;
      std::memcpy(operandStart, setMembers.bits, FullSetSize);
    }
  }
};

uint8_t* TCompiler::EmitSetEscape(const std::string& members, bool negated) {
  // \s and \w never fold case, not even under modCaseInsensitive.
  TSetBuilder set(*this);
  uint8_t* node = set.OpenSetNode(negated, false);
  set.AddSetChars(members);
  set.FinishSet();
  return node;
}

uint8_t* TCompiler::ParseClass() {
  bool negated = false;
  if (*parseCursor == '^') {
    negated = true;
    ++parseCursor;
  }
  TSetBuilder set(*this);
  uint8_t* node = set.OpenSetNode(negated, (parseModifiers & modCaseInsensitive) != 0);
  if (*parseCursor == ']') {
    set.AddSingleSetChar(']');
    ++parseCursor;
  }
  while (*parseCursor != '\0' && *parseCursor != ']') {
    const char c = *parseCursor;
    if (c == '-' && parseCursor[1] != '\0' && parseCursor[1] != ']' && set.rangeAllowed) {
      ++parseCursor;
      // Whatever follows, a "-" after a range is an ordinary member.
      set.rangeAllowed = false;
      if (parseCursor[0] == '\\' && IsShorthandLetter(parseCursor[1])) {
        // "a-\d": the dash is a member and the shorthand is read as usual next round.
        set.EmitRangeC('-');
        continue;
      }
      uint8_t high;
      if (*parseCursor == '\\') {
        ++parseCursor;
        // A backslash that ends the pattern has no character to decode and the cursor must
        // not step past the terminator.
        if (*parseCursor == '\0') RaiseError(109);
        high = static_cast<uint8_t>(DecodeEscapeChar());
      } else {
        high = static_cast<uint8_t>(*parseCursor);
      }
      const uint8_t low = set.rangeStartChar;
      const bool cyrillic = (parseModifiers & modCyrillicRanges) != 0;
      if (cyrillic && low == 0xE0 && high == 0xFF) {
        set.AddSetChars(CyrillicLowerRange());
      } else if (cyrillic && low == 0xC0 && high == 0xDF) {
        set.AddSetChars(CyrillicUpperRange());
      } else if (cyrillic && low == 0xE0 && high == 0xDF) {
        set.AddSetChars(CyrillicLowerRange());
        set.AddSetChars(CyrillicUpperRange());
      } else {
        if (high < low) RaiseError(109);
        for (int code = low + 1; code <= high; ++code) set.EmitRangeC(static_cast<uint8_t>(code));
      }
      ++parseCursor;
    } else if (c == '\\') {
      ++parseCursor;
      if (*parseCursor == '\0') RaiseError(110);
      switch (*parseCursor) {
        case 'd':
          set.AddSetChars(Digits);
          break;
        case 's':
          set.AddSetChars(settings.spaceChars);
          break;
        case 'w':
          set.AddSetChars(settings.wordChars);
          break;
        default:
          set.AddSingleSetChar(static_cast<uint8_t>(DecodeEscapeChar()));
          break;
      }
      ++parseCursor;
    } else {
      set.AddSingleSetChar(static_cast<uint8_t>(c));
      ++parseCursor;
    }
  }
  if (*parseCursor == '\0') RaiseError(113);
  set.FinishSet();
  ++parseCursor;
  return node;
}

}  // namespace tregex
