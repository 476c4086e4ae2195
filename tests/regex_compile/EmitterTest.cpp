// The sizing pass counts exactly what the emitting pass writes, over listed and generated
// patterns, and every program is well formed.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "CompileFixture.h"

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
  ASSERT_EQ(re.EmitCursor(), p + size) << "emitCursor is not at program + programSize";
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

// A small generator over the syntax. std::mt19937's output is fixed by the standard, and the
// choices use it directly, so the same patterns come out everywhere.
class PatternGenerator {
 public:
  explicit PatternGenerator(uint32_t seed) : rng_(seed) {}
  std::string Pattern() { return Alternation(0); }

 private:
  uint32_t Pick(uint32_t n) { return rng_() % n; }

  std::string Alternation(int depth) {
    std::string s = Sequence(depth);
    while (Pick(4) == 0) s += "|" + Sequence(depth);
    return s;
  }
  std::string Sequence(int depth) {
    std::string s;
    const uint32_t pieces = Pick(5);
    for (uint32_t i = 0; i < pieces; ++i) s += Atom(depth) + Quantifier();
    return s;
  }
  std::string Atom(int depth) {
    static const char* const atoms[] = {"a",
                                        "b",
                                        "ab",
                                        "xyz",
                                        ".",
                                        "^",
                                        "$",
                                        "\\d",
                                        "\\D",
                                        "\\w",
                                        "\\W",
                                        "\\s",
                                        "\\S",
                                        "\\b",
                                        "\\B",
                                        "\\A",
                                        "\\Z",
                                        "\\1",
                                        "\\2",
                                        "\\x41",
                                        "\\x{0}",
                                        "\\n",
                                        "\\.",
                                        "[abc]",
                                        "[^a-c]",
                                        "[a-z0-9]",
                                        "[]x-]",
                                        "[\\d\\s]",
                                        "[\\xE0-\\xFF]",
                                        "(?i)",
                                        "(?-g)",
                                        "(?x)",
                                        "(?-s)",
                                        "(?m)",
                                        "(?#c)",
                                        " ",
                                        "#c\n",
                                        "]",
                                        "}",
                                        "{",
                                        "{1}",
                                        "a{"};
    if (depth < 3 && Pick(4) == 0) {
      return "(" + Alternation(depth + 1) + ")";
    }
    return atoms[Pick(sizeof atoms / sizeof atoms[0])];
  }
  std::string Quantifier() {
    static const char* const quantifiers[] = {"*",   "+",     "?",  "{2}", "{1,3}", "{0,}",
                                              "{0}", "{0,2}", "*?", "+?",  "??",    "{2,}?"};
    if (Pick(3) != 0) return "";
    return quantifiers[Pick(sizeof quantifiers / sizeof quantifiers[0])];
  }
  std::mt19937 rng_;
};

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
