// The sizing pass counts exactly what the emitting pass writes, over listed and generated
// patterns, and every program is well formed.
#include <gtest/gtest.h>

#include <vector>

#include "CompileFixture.h"
#include "PatternGenerator.h"
#include "program/Dump.h"

using namespace tregex;

namespace {

// Bytes of each node in address order; a container's operand nodes follow its header.
int32_t NodeBytes(const uint8_t* node) {
  switch (node[0]) {
    case opLiteral:
    case opLiteralCI:
      return 5 + static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(node + 5))) + 1;
    case opAnyOfTiny:
    case opAnyButTiny:
      return 8;
    case opAnyOfSet:
      return 37;
    case opBackRef:
    case opBackRefCI:
      return 6;
    case opBraces:
    case opBracesLazy:
      return 13;
    case opLoop:
    case opLoopLazy:
      return 17;
    default:
      return 5;
  }
}

// Checks what the matcher relies on: nodes tile the block, every link lands on a node start,
// and the top-level chain from offset 1 reaches the final opEnd.
void ExpectWellFormed(InspectRegex& re) {
  const uint8_t* p = re.Program();
  const int32_t size = re.Size();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p[0], ProgramMagic);
  std::vector<bool> starts(static_cast<std::size_t>(size) + 1, false);
  int32_t off = 1;
  while (off < size) {
    ASSERT_TRUE(IsKnownOpcode(p[off])) << "opcode " << int(p[off]) << " at " << off;
    starts[static_cast<std::size_t>(off)] = true;
    off += NodeBytes(p + off);
  }
  ASSERT_EQ(off, size) << "nodes do not tile the program";
  ASSERT_EQ(p[size - 5], opEnd);
  for (off = 1; off < size; off += NodeBytes(p + off)) {
    const int32_t link = NodeLink(p + off);
    if (link == 0) continue;
    const int32_t target = off + link;
    ASSERT_TRUE(target > 0 && target < size && starts[static_cast<std::size_t>(target)])
        << "link at " << off << " leads to " << target;
    if (p[off] == opLoop || p[off] == opLoopLazy) {
      const int32_t body = off + LoopBodyOffset(p + off);
      ASSERT_TRUE(body > 0 && body < off && starts[static_cast<std::size_t>(body)]);
    }
  }
  off = 1;
  for (int steps = 0; steps < size && p[off] != opEnd; ++steps) {
    ASSERT_NE(NodeLink(p + off), 0) << "top-level chain ends at " << off;
    off += NodeLink(p + off);
  }
  EXPECT_EQ(off, size - 5);
}

const char* const kModSets[] = {"", "i", "x", "-g", "-s", "m", "i-r", "ix-gs"};

void CheckPattern(const std::string& pattern, int* compiled) {
  for (const char* mods : kModSets) {
    SCOPED_TRACE("pattern \"" + pattern + "\" mods \"" + mods + "\"");
    InspectRegex re;
    ApplyMods(re, mods);
    re.SetExpression(pattern);
    try {
      re.Compile();
    } catch (const ERegex&) {
      continue;  // malformed under these modifiers; the error tables cover the codes
    }
    ++*compiled;
    ExpectWellFormed(re);
  }
}

TEST(Emitter, ListedPatterns) {
  const char* patterns[] = {
      "ab*c",
      "|",
      "a{2,3}",
      "(ab){2,3}x",
      "(ab)*x",
      "(ab)+x",
      "a?x",
      "a??x",
      "(ab)*?x",
      "(a)+",
      "a|b|c",
      "(a|b|)",
      "((a)|(b))*c",
      "(a(b(c(d)*)+)?){1,5}?e",
      "[^a-z0-9_]+x",
      "\\s*\\w+\\S?\\W{2}",
      "(?i)[a-f]+|(?-i)q",
      "a#c\n b # d",
      "x(?#note)y",
      "^a.b$",
      "\\bword\\B",
      "\\x41\\x{42}[\\x43-\\x45]",
      "(a)\\1*\\2?",
      "a{0}",
      "(a{0,3})*",
      "[\\xE0-\\xDF]",
      "(?m)^$",
      "a{1,}?b{0,0}",
      "{2}",
      "a{,2}",
      "ab{x",
      "((((((((((a))))))))))",
      "\\x00*",
      "[\\x00-\\x05]{3}",
  };
  int compiled = 0;
  for (const char* p : patterns) CheckPattern(p, &compiled);
  EXPECT_GT(compiled, 0);
}

TEST(Emitter, GeneratedPatterns) {
  PatternGenerator gen(20261222);
  int compiled = 0;
  for (int i = 0; i < 3000; ++i) {
    CheckPattern(gen.Pattern(), &compiled);
    if (HasFatalFailure() || HasFailure()) return;
  }
  // Most generated patterns are well formed, so the check is not vacuous.
  EXPECT_GT(compiled, 3000);
}

}  // namespace

namespace {

// The dump reads programs that may be damaged (a tool may be handed anything): it names what
// it cannot read and never reads past the block.
TEST(Dump, DamagedPrograms) {
  const struct {
    std::vector<uint8_t> bytes;
    const char* text;
  } cases[] = {
      {{0xD8, 0x06, 0x05, 0, 0, 0, 0x04, 0, 0, 0, 0, 0x00, 0, 0, 0, 0},
       "   0  magic 216\n"
       "   1  opBranch           -> 6\n"
       "   6  reserved4          -> -\n"},
      {{0xD8, 0x08, 0, 0, 0, 0, 0x61}, "   0  magic 216\n   1  opLiteral (truncated operand)\n"},
      {{0xD8, 0x1B, 0, 0, 0, 0, 1, 2}, "   0  magic 216\n   1  opAnyOfSet (truncated operand)\n"},
      {{0xD8, 0x06, 0}, "   0  magic 216\n   1  (truncated node)\n"},
  };
  for (const auto& c : cases) {
    // A copy of exactly the given size, so that a read past it is caught by the sanitizers.
    std::vector<uint8_t> block(c.bytes);
    EXPECT_EQ(DumpProgram(block.data(), static_cast<int32_t>(block.size())), c.text);
  }
  EXPECT_EQ(DumpProgram(nullptr, 0), "(no program)\n");
}

}  // namespace
