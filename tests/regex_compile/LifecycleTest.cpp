// The object's settings and when its program survives.
#include <gtest/gtest.h>

#include <cstring>

#include "CompileFixture.h"

using namespace tregex;

namespace {

// Spoils the compiled program's magic byte: if the next Compile() keeps the program it
// raises 1004; if it discarded the program it compiles afresh and succeeds.
class ProgramLifecycle : public ::testing::Test {
 protected:
  void CompileAndMark() {
    re.Compile();
    ASSERT_NE(re.Program(), nullptr);
    re.Program()[0] = 0;
  }
  bool ProgramWasKept() {
    try {
      re.Compile();
      return false;
    } catch (const ERegex& e) {
      EXPECT_EQ(e.code, 1004);
      return true;
    }
  }
  InspectRegex re;
};

TEST_F(ProgramLifecycle, SamePatternAfterSuccessKeepsTheProgram) {
  re.SetExpression("ab+");
  CompileAndMark();
  re.SetExpression("ab+");
  EXPECT_TRUE(ProgramWasKept());
}

TEST_F(ProgramLifecycle, OtherPatternDiscardsTheProgram) {
  re.SetExpression("ab+");
  CompileAndMark();
  re.SetExpression("ab*");
  EXPECT_FALSE(ProgramWasKept());
}

TEST_F(ProgramLifecycle, SamePatternAfterFailureCompilesAgain) {
  re.SetExpression("(a");
  EXPECT_THROW(re.Compile(), ERegex);
  re.SetExpression("(a");
  try {
    re.Compile();
    ADD_FAILURE() << "compiled";
  } catch (const ERegex& e) {
    EXPECT_EQ(e.code, 103);
  }
  EXPECT_EQ(re.LastError(), 103);
}

TEST_F(ProgramLifecycle, NewSubjectKeepsTheProgram) {
  re.SetExpression("a");
  CompileAndMark();
  re.SetInputString("xyz");
  EXPECT_TRUE(ProgramWasKept());
}

TEST_F(ProgramLifecycle, ModifierChangeRecompilesAtTheNextSearch) {
  re.SetExpression("a");
  CompileAndMark();
  re.SetModifierFlag(1, true);
  EXPECT_NE(re.Program(), nullptr);  // discarded only when the next search starts
  EXPECT_FALSE(ProgramWasKept());
  EXPECT_EQ(TRegexTestAccess::ProgramBytes(re)[6], opLiteralCI);
}

TEST_F(ProgramLifecycle, ModifierSetAndSetBackKeepsTheProgram) {
  re.SetExpression("a");
  CompileAndMark();
  re.SetModifierFlag(1, true);
  re.SetModifierFlag(1, false);
  EXPECT_TRUE(ProgramWasKept());
}

TEST_F(ProgramLifecycle, PairedSeparator) {
  re.SetExpression("a");
  CompileAndMark();
  re.SetLinePairedSeparator("\r\n");  // the pair already in force
  EXPECT_TRUE(ProgramWasKept());

  EXPECT_THROW(re.SetLinePairedSeparator("xx"), ERegex);  // refused: old pair and program stay
  EXPECT_TRUE(re.PairOn());
  EXPECT_EQ(re.PairHead(), '\r');
  EXPECT_EQ(re.PairTail(), '\n');
  EXPECT_TRUE(ProgramWasKept());

  re.SetLinePairedSeparator("ab");
  EXPECT_EQ(TRegexTestAccess::ProgramBytes(re), nullptr);
  EXPECT_EQ(re.PairHead(), 'a');
  EXPECT_EQ(re.PairTail(), 'b');

  CompileAndMark();
  re.SetLinePairedSeparator("");
  EXPECT_FALSE(re.PairOn());
  EXPECT_EQ(TRegexTestAccess::ProgramBytes(re), nullptr);

  CompileAndMark();
  re.SetLinePairedSeparator("");  // already off: nothing changes
  EXPECT_TRUE(ProgramWasKept());
}

// The empty pattern never leaves an older program to run.
TEST_F(ProgramLifecycle, EmptyPatternRaises1003) {
  re.SetExpression("abc");
  re.Compile();
  re.SetExpression("");
  EXPECT_EQ(TRegexTestAccess::ProgramBytes(re), nullptr);
  try {
    re.Compile();
    ADD_FAILURE() << "compiled without a pattern";
  } catch (const ERegex& e) {
    EXPECT_EQ(e.code, 1003);
  }
  // A pattern that is empty before its NUL is a pattern: it compiles and matches empty text.
  re.SetExpression(std::string("\0abc", 4));
  EXPECT_NO_THROW(re.Compile());
  EXPECT_NE(TRegexTestAccess::ProgramBytes(re), nullptr);
  // ...and the empty text after it still leaves nothing to run.
  re.SetExpression("");
  EXPECT_EQ(TRegexTestAccess::ProgramBytes(re), nullptr);
  EXPECT_THROW(re.Compile(), ERegex);
  EXPECT_EQ(re.LastError(), 1003);
}

TEST(Settings, Defaults) {
  InspectRegex re;
  const bool expected[] = {false, true, true, true, false, false};
  for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(re.ModifierFlag(i), expected[i - 1]) << i;
  EXPECT_EQ(re.Modifiers(), 14u);
  EXPECT_TRUE(re.PairOn());
  EXPECT_EQ(re.LastError(), 0);
  EXPECT_EQ(re.ErrorPosition(), 0);
  EXPECT_EQ(TRegexTestAccess::ProgramBytes(re), nullptr);
  EXPECT_EQ(re.ProgramSize(), 0);
  for (int32_t n : {-1, 0, 14, 15}) {
    EXPECT_EQ(re.MatchPosition(n), -1) << n;
    EXPECT_EQ(re.MatchLength(n), -1) << n;
  }
}

// The whole word at once: only the six modifier bits are kept, and a change takes effect at
// the next search, as one made flag by flag does.
TEST(Settings, SetModifiers) {
  TRegex re;
  re.SetModifiers(modCaseInsensitive | modMultiLine | 0x40 | 0x80000000u);
  EXPECT_EQ(re.Modifiers(), 17u);
  const bool expected[] = {true, false, false, false, true, false};
  for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(re.ModifierFlag(i), expected[i - 1]) << i;
  re.SetExpression("a");
  re.SetInputString("A");
  EXPECT_TRUE(re.Exec());
  re.SetModifiers(kDefaultModifiers);
  EXPECT_EQ(re.Modifiers(), 14u);
  EXPECT_FALSE(re.Exec());
}

TEST(Settings, ParseModifierLetters) {
  const struct {
    const char* letters;
    uint32_t before, after;
    bool ok;
  } cases[] = {
      {"i-s", 4, 1, true}, {"iq", 0, 1, false}, {"IX", 0, 33, true}, {"-ig", 9, 0, true},
      {"m-", 0, 16, true}, {"--i", 1, 0, true}, {"", 14, 14, true},  {"r:s", 0, 2, false},
  };
  for (const auto& c : cases) {
    uint32_t bits = c.before;
    EXPECT_EQ(TRegex::ParseModifierLetters(c.letters, std::strlen(c.letters), bits), c.ok)
        << c.letters;
    EXPECT_EQ(bits, c.after) << c.letters;
  }
}

// Both buffers end at the first NUL of the text they were given.
TEST(Settings, NulEndsPatternAndSubject) {
  InspectRegex re;
  re.SetExpression(std::string("ab\0cd", 5));
  EXPECT_STREQ(re.ExpressionBuffer(), "ab");
  re.SetInputString(std::string("xy\0ab", 5));
  EXPECT_STREQ(re.InputBuffer(), "xy");
  EXPECT_FALSE(re.Exec());  // "ab" lies behind the NUL
  re.SetInputString(std::string("xyab\0", 5));
  EXPECT_TRUE(re.Exec());
  EXPECT_EQ(re.MatchPosition(0), 3);
  EXPECT_EQ(re.MatchLength(0), 2);
}

TEST(Settings, NewSubjectClearsGroups) {
  TRegex re;
  re.SetExpression("(b)");
  re.SetInputString("abc");
  ASSERT_TRUE(re.Exec());
  EXPECT_EQ(re.MatchPosition(1), 2);
  EXPECT_EQ(re.MatchLength(1), 1);
  re.SetInputString("abc");
  EXPECT_EQ(re.MatchPosition(0), -1);
  EXPECT_EQ(re.MatchLength(1), -1);
}

// "\x00" compiles to a node for code 0, which no subject holds before its end: no match, and
// in particular no empty match at the end.
TEST(Settings, NulEscapeNeverMatches) {
  for (const char* p : {"\\x00", "\\x{}", "a\\x{0}", "[\\x00]"}) {
    TRegex re;
    re.SetExpression(p);
    re.SetInputString("a");
    EXPECT_FALSE(re.Exec()) << p;
  }
  TRegex re;
  re.SetExpression("[\\x00a]");
  re.SetInputString("xa");
  ASSERT_TRUE(re.Exec());
  EXPECT_EQ(re.MatchPosition(0), 2);
}

}  // namespace
