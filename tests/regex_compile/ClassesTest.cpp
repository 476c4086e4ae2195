// Set nodes: members, tiny and full forms, negation, case folding, Cyrillic ranges.
#include <gtest/gtest.h>

#include <set>

#include "CompileFixture.h"

using namespace tregex;

namespace {

// The set node a one-atom pattern compiles to: it follows the first opBranch at offset 6.
struct SetNode {
  uint8_t op = 0;
  std::string tiny;     // the 3 operand bytes of a tiny node
  std::set<int> codes;  // members of the node's test (for opAnyButTiny: the excluded codes)
};

SetNode CompileSet(const std::string& pattern, const std::string& mods = "") {
  TRegex re;
  ApplyMods(re, mods);
  re.SetExpression(pattern);
  re.Compile();
  const uint8_t* node = TRegexTestAccess::ProgramBytes(re) + 6;
  SetNode s;
  s.op = node[0];
  if (s.op == opAnyOfTiny || s.op == opAnyButTiny) {
    s.tiny.assign(reinterpret_cast<const char*>(node + 5), 3);
    for (int i = 0; i < 3; ++i) s.codes.insert(node[5 + i]);
  } else if (s.op == opAnyOfSet) {
    for (int c = 0; c < 256; ++c)
      if ((node[5 + c / 8] >> (c % 8)) & 1) s.codes.insert(c);
  }
  return s;
}

std::set<int> Codes(const std::string& chars) {
  std::set<int> s;
  for (char c : chars) s.insert(static_cast<uint8_t>(c));
  return s;
}
std::set<int> AllBut(const std::string& chars) {
  std::set<int> s;
  const std::set<int> out = Codes(chars);
  for (int c = 0; c < 256; ++c)
    if (!out.count(c)) s.insert(c);
  return s;
}
std::set<int> Span(int first, int last) {
  std::set<int> s;
  for (int c = first; c <= last; ++c) s.insert(c);
  return s;
}
std::set<int> Join(std::set<int> a, const std::set<int>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

TEST(Classes, TinyFormKeepsMembersAscendingAndFilled) {
  const struct {
    const char* pattern;
    const char* mods;
    uint8_t op;
    const char* operand;
  } cases[] = {
      {"[abc]", "", opAnyOfTiny, "abc"}, {"[cab]", "", opAnyOfTiny, "abc"},
      {"[ba]", "", opAnyOfTiny, "abb"},  {"[a]", "", opAnyOfTiny, "aaa"},
      {"[aaa]", "", opAnyOfTiny, "aaa"}, {"[^abc]", "", opAnyButTiny, "abc"},
      {"[a]", "i", opAnyOfTiny, "Aaa"},  {"[5]", "i", opAnyOfTiny, "555"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " mods " + c.mods);
    const SetNode s = CompileSet(c.pattern, c.mods);
    EXPECT_EQ(s.op, c.op);
    EXPECT_EQ(s.tiny, c.operand);
  }
}

TEST(Classes, Members) {
  const struct {
    const char* pattern;
    const char* mods;
    uint8_t op;
    std::set<int> codes;
  } cases[] = {
      {"[abcd]", "", opAnyOfSet, Codes("abcd")},
      // A negated full set is stored as its complement, code 0 included.
      {"[^abcd]", "", opAnyOfSet, AllBut("abcd")},
      {"[]a]", "", opAnyOfTiny, Codes("]a")},
      {"[^]a]", "", opAnyButTiny, Codes("]a")},
      {"[-a]", "", opAnyOfTiny, Codes("-a")},
      {"[a-]", "", opAnyOfTiny, Codes("a-")},
      {"[a\\-]", "", opAnyOfTiny, Codes("a-")},
      {"[a-c-e]", "", opAnyOfSet, Codes("abc-e")},
      // A dash after equal ends is ordinary too: "a-a" is a range, so "-c" is no range.
      {"[a-a-c]", "", opAnyOfTiny, Codes("a-c")},
      {"[\\d-z]", "", opAnyOfSet, Codes("0123456789-z")},
      {"[a-\\d]", "", opAnyOfSet, Codes("a-0123456789")},
      {"[a-\\D]", "", opAnyOfTiny, Codes("a-D")},
      {"[a-a]", "", opAnyOfTiny, Codes("a")},
      {"[\\xFF-\\xFF]", "", opAnyOfTiny, Codes("\xFF")},
      {"[\\x41-\\x43]", "", opAnyOfTiny, Codes("ABC")},
      {"[\\b]", "", opAnyOfTiny, Codes("b")},
      {"[\\n\\t]", "", opAnyOfTiny, Codes("\n\t")},
      {"[\\.]", "", opAnyOfTiny, Codes(".")},
      {"[\\]]", "", opAnyOfTiny, Codes("]")},
      {"[\\A\\Z\\1]", "", opAnyOfTiny, Codes("AZ1")},
      {"[\\s]", "", opAnyOfSet, Codes(" \t\n\r\f")},
      // Code 0 is a member like any other and does not end the class.
      {"[\\x00a]", "", opAnyOfTiny, Join({0}, Codes("a"))},
      {"[a\\x{}bc]", "", opAnyOfSet, Join({0}, Codes("abc"))},
      {"[\\x00-\\x02]", "", opAnyOfTiny, Span(0, 2)},
      {"\\s", "", opAnyOfSet, Codes(" \t\n\r\f")},
      {"\\S", "", opAnyOfSet, AllBut(" \t\n\r\f")},
      {"\\w", "", opAnyOfSet,
       Codes("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_")},
      // Case folding covers every way in: ranges, escapes, and leaves \w alone.
      {"[ab]", "i", opAnyOfSet, Codes("abAB")},
      {"[a-c]", "i", opAnyOfSet, Codes("abcABC")},
      {"[^a-c]", "i", opAnyOfSet, AllBut("abcABC")},
      {"[\\x61\\x{42}]", "i", opAnyOfSet, Codes("abAB")},
      {"[\\xE0\\x8A]", "i", opAnyOfSet, Codes("\xE0\xC0\x8A\x9A")},
      {"\\W", "i", opAnyOfSet,
       AllBut("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " mods " + c.mods);
    const SetNode s = CompileSet(c.pattern, c.mods);
    EXPECT_EQ(s.op, c.op);
    EXPECT_EQ(s.codes, c.codes);
  }
}

TEST(Classes, CyrillicRangeRule) {
  const std::set<int> lower = Join(Span(0xE0, 0xFF), {0xB8});
  const std::set<int> upper = Join(Span(0xC0, 0xDF), {0xA8});
  const struct {
    const char* pattern;
    const char* mods;
    std::set<int> codes;
  } cases[] = {
      {"[\\xE0-\\xFF]", "", lower},
      {"[\\xC0-\\xDF]", "", upper},
      {"[\\xE0-\\xDF]", "", Join(lower, upper)},
      {"[\\xE0-\\xFF]", "-r", Span(0xE0, 0xFF)},
      {"[\\xC0-\\xDF]", "-r", Span(0xC0, 0xDF)},
      // Other ends are ordinary ranges under both settings.
      {"[\\xC0-\\xFF]", "", Span(0xC0, 0xFF)},
      {"[\\xE1-\\xFF]", "", Span(0xE1, 0xFF)},
      // The pattern's own "(?-r)" switches the rule off from there on.
      {"(?-r)[\\xE0-\\xFF]", "", Span(0xE0, 0xFF)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " mods " + c.mods);
    TRegex re;
    ApplyMods(re, c.mods);
    re.SetExpression(c.pattern);
    re.Compile();
    // The set node is the last node before opEnd; find it from the end.
    const uint8_t* p = TRegexTestAccess::ProgramBytes(re);
    const int32_t n = re.ProgramSize();
    const uint8_t* node = p + n - 5 - 37;
    ASSERT_EQ(node[0], opAnyOfSet);
    std::set<int> codes;
    for (int code = 0; code < 256; ++code)
      if ((node[5 + code / 8] >> (code % 8)) & 1) codes.insert(code);
    EXPECT_EQ(codes, c.codes);
  }
}

TEST(CaseCompanion, Windows1252Mapping) {
  const struct {
    uint8_t in, out;
  } cases[] = {
      {'a', 'A'},   {'A', 'a'},   {'z', 'Z'},   {'5', '5'},   {'_', '_'},   {0x00, 0x00},
      {0xE0, 0xC0}, {0xC0, 0xE0}, {0xFE, 0xDE}, {0xDE, 0xFE}, {0xF7, 0xF7}, {0xD7, 0xD7},
      {0xDF, 0xDF}, {0xFF, 0x9F}, {0x9F, 0xFF}, {0x9A, 0x8A}, {0x8A, 0x9A}, {0x9C, 0x8C},
      {0x9E, 0x8E}, {0xB5, 0xB5}, {0xAA, 0xAA},
  };
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<uint8_t>(SwapCaseAnsi(static_cast<char>(c.in))), c.out)
        << "code " << int(c.in);
}

}  // namespace
