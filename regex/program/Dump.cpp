// The readable dump of a program: opcode names, one node per line, the start analysis.
#include "program/Dump.h"

#include <cstdio>
#include <cstring>

#include "program/ByteFormat.h"
#include "program/Program.h"

namespace tregex {

// Turns a compiled program and its start analysis into readable text. DumpProgram walks the block
// by address, not by links, so a repeat's wrapped node and a branch's alternative get lines of
// their own; it takes names from OpcodeName and sizes from NodeSize. Literals and sets pass
// through Quoted and DescribeCharSet, which share EscapeChar, as does DumpStartAnalysis. Nothing
// is kept between calls. An opcode without a name prints as its number, so 39 gives "reserved39".
std::string OpcodeName(uint8_t op) {
  if (IsOpOpen(op)) return "opOpen" + std::to_string(GroupOfOp(op));
  if (IsOpClose(op)) return "opClose" + std::to_string(GroupOfOp(op));
  switch (op) {
    case opEnd:
      return "opEnd";
    case opLineStart:
      return "opLineStart";
    case opLineEnd:
      return "opLineEnd";
    case opAnyChar:
      return "opAnyChar";
    case opBranch:
      return "opBranch";
    case opBack:
      return "opBack";
    case opLiteral:
      return "opLiteral";
    case opEmpty:
      return "opEmpty";
    case opStar:
      return "opStar";
    case opPlus:
      return "opPlus";
    case opDigit:
      return "opDigit";
    case opNotDigit:
      return "opNotDigit";
    case opBraces:
      return "opBraces";
    case opComment:
      return "opComment";
    case opLiteralCI:
      return "opLiteralCI";
    case opLoopEntry:
      return "opLoopEntry";
    case opLoop:
      return "opLoop";
    case opAnyOfTiny:
      return "opAnyOfTiny";
    case opAnyButTiny:
      return "opAnyButTiny";
    case opAnyOfSet:
      return "opAnyOfSet";
    case opBackRef:
      return "opBackRef";
    case opBackRefCI:
      return "opBackRefCI";
    case opStarLazy:
      return "opStarLazy";
    case opPlusLazy:
      return "opPlusLazy";
    case opBracesLazy:
      return "opBracesLazy";
    case opLoopLazy:
      return "opLoopLazy";
    case opLineStartML:
      return "opLineStartML";
    case opLineEndML:
      return "opLineEndML";
    case opAnyCharML:
      return "opAnyCharML";
    case opWordBoundary:
      return "opWordBoundary";
    case opNotWordBoundary:
      return "opNotWordBoundary";
    default:
      return "reserved" + std::to_string(op);
  }
}

namespace {

// Backslash and quote are escaped everywhere; "]", "-" and "^" only inside a set, where they would
// read as syntax. Bytes outside 0x20..0x7E become four characters, so a line feed gives \x0A and a
// dump line never breaks inside a text.
std::string EscapeChar(uint8_t c, bool inBrackets) {
  if (c == '\\' || c == '"' || (inBrackets && (c == ']' || c == '-' || c == '^')))
    return std::string("\\") + static_cast<char>(c);
  if (c >= 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02X", c);
  return buf;
}

// The length is explicit, so a 0 byte within the text prints as \x00 and does not end it.
std::string Quoted(const uint8_t* text, std::size_t n) {
  std::string s = "\"";
  for (std::size_t i = 0; i < n; ++i) s += EscapeChar(text[i], false);
  return s + "\"";
}

}  // namespace

std::string DescribeCharSet(const uint8_t* bits32) {
  // Character c is bit c & 7 of byte c >> 3: "A" (65) is bit 1 of byte 8.
  auto has = [bits32](int c) { return (bits32[c >> 3] >> (c & 7)) & 1; };
  std::string s = "[";
  // The counter is an int because a uint8_t would wrap after 255 and the loop would not end.
  for (int c = 0; c < 256;) {
    if (!has(c)) {
      ++c;
      continue;
    }
    int last = c;
    while (last + 1 < 256 && has(last + 1)) ++last;
    s += EscapeChar(static_cast<uint8_t>(c), true);
    if (last > c) {
      // The dash appears from three members on: "a" to "c" gives a-c, while "a" and "b" alone give
      // ab.
      if (last > c + 1) s += "-";
      s += EscapeChar(static_cast<uint8_t>(last), true);
    }
    c = last + 1;
  }
  return s + "]";
}

std::string DumpProgram(const uint8_t* program, int32_t size) {
  std::string out;
  if (!program || size < 1) return "(no program)\n";
  char line[96];
  std::snprintf(line, sizeof line, "%4d  magic %u\n", 0, program[0]);
  out += line;
  const uint8_t* end = program + size;
  for (int32_t off = 1; off < size;) {
    const uint8_t* node = program + off;
    const uint8_t op = OpCode(node);
    // The link takes four bytes behind the opcode, so this test must come before NodeLink; the
    // opcode itself is readable since off < size.
    if (size - off < NodeHeaderSize) {
      std::snprintf(line, sizeof line, "%4d  (truncated node)\n", off);
      return out + line;
    }
    const int32_t nodeSize = NodeSize(node, end);
    // A literal without its closing 0 gets a size one past the remaining bytes and stops here,
    // before any operand is read.
    if (nodeSize > size - off) {
      std::snprintf(line, sizeof line, "%4d  %s (truncated operand)\n", off,
                    OpcodeName(op).c_str());
      return out + line;
    }
    const int32_t link = NodeLink(node);
    char target[24];
    if (link == 0)
      std::snprintf(target, sizeof target, "-");
    else
      std::snprintf(target, sizeof target, "%d", off + link);
    std::snprintf(line, sizeof line, "%4d  %-18s -> %-5s", off, OpcodeName(op).c_str(), target);
    std::string text = line;
    const uint8_t* operand = Operand(node);
    switch (op) {
      case opLiteral:
      case opLiteralCI:
        // The size counts the 5-byte header and the closing 0: "abc" takes 9 bytes, leaving 3 to
        // quote.
        text += " " + Quoted(operand, static_cast<std::size_t>(nodeSize - NodeHeaderSize - 1));
        break;
      case opAnyOfTiny:
      case opAnyButTiny:
        text += " " + Quoted(operand, TinySetSize);
        break;
      case opAnyOfSet: {
        TCharSet set;
        std::memcpy(set.bits, operand, FullSetSize);
        text += " " + DescribeCharSet(operand) + " (" + std::to_string(set.Count()) + ")";
        break;
      }
      case opBackRef:
      case opBackRefCI:
        text += " \\" + std::to_string(BackRefGroup(node));
        break;
      case opBraces:
      case opBracesLazy:
        text +=
            " {" + std::to_string(RepeatMin(node)) + "," + std::to_string(RepeatMax(node)) + "}";
        break;
      case opLoop:
      case opLoopLazy:
        text += " {" + std::to_string(RepeatMin(node)) + "," + std::to_string(RepeatMax(node)) +
                "} body " + std::to_string(off + LoopBodyOffset(node));
        break;
      default:
        break;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out += text + "\n";
    // A reserved opcode has no known operand length, so the next node cannot be located; the walk
    // ends after printing this one.
    if (!IsKnownOpcode(op)) return out;
    off += nodeSize;
  }
  return out;
}

std::string DumpStartAnalysis(const TStartAnalysis& start) {
  std::string out = "firstChar: ";
  const uint8_t fc = static_cast<uint8_t>(start.firstChar);
  // Code 0 stands for no known first character, so it prints as none.
  out += fc ? Quoted(&fc, 1) : std::string("none");
  out += "\nanchoredStart: ";
  out += start.anchoredStart ? "yes" : "no";
  out += "\nmustLiteral: ";
  out += start.mustLiteral && start.mustLiteralLength > 0
             ? Quoted(reinterpret_cast<const uint8_t*>(start.mustLiteral),
                      static_cast<std::size_t>(start.mustLiteralLength))
             : std::string("none");
  out += "\nfirstCharSet: " + DescribeCharSet(start.firstCharSet.bits) + " (" +
         std::to_string(start.firstCharSet.Count()) + ")\n";
  return out;
}

}  // namespace tregex
