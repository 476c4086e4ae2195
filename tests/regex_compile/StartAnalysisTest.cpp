// The start analysis: firstChar, anchoredStart, mustLiteral and the first-character set.
#include <gtest/gtest.h>

#include <set>

#include "CompileFixture.h"
#include "PatternGenerator.h"

using namespace tregex;

namespace {

// A set written out: "*" for the complete set, "^xyz" for every code but x, y, z,
// otherwise the members; "\0" members are added separately.
std::set<int> Members(const TCharSet& s) {
  std::set<int> m;
  for (int c = 0; c < 256; ++c)
    if (s.Has(static_cast<uint8_t>(c))) m.insert(c);
  return m;
}
std::set<int> Of(const std::string& chars) {
  std::set<int> m;
  for (char c : chars) m.insert(static_cast<uint8_t>(c));
  return m;
}
std::set<int> All() {
  std::set<int> m;
  for (int c = 0; c < 256; ++c) m.insert(c);
  return m;
}
std::set<int> AllBut(const std::string& chars) {
  std::set<int> m = All();
  for (char c : chars) m.erase(static_cast<uint8_t>(c));
  return m;
}

const std::string kDigits = "0123456789";

struct StartCase {
  std::string pattern;
  const char* mods;
  char firstChar;
  bool anchored;
  const char* mustLiteral;
  std::set<int> firstChars;
};

TEST(StartAnalysis, ListedPatterns) {
  const StartCase cases[] = {
      {"abc", "", 'a', false, "", Of("a")},
      {"ab|cd", "", 0, false, "", Of("ac")},
      {"^abc", "", 0, true, "", Of("a")},
      // Under modMultiLine "^" is opLineStartML, which never anchors.
      {"^abc", "m", 0, false, "", Of("a")},
      // Equal lengths: the later literal wins.
      {"x*abc+de", "", 0, false, "de", Of("xa")},
      {"a*bc", "", 0, false, "bc", Of("ab")},
      {"\\d+abc", "", 0, false, "abc", Of(kDigits)},
      // Without a leading repeat there is no mustLiteral.
      {"ab*cde", "", 'a', false, "", Of("a")},
      // Literals inside groups are no must: the walk never enters operands.
      {"a*(bcd)e", "", 0, false, "e", Of("ab")},
      {"(?i)abc", "", 0, false, "", Of("aA")},
      {"(?i)x*abc", "", 0, false, "", Of("xXaA")},
      {"x?y", "", 0, false, "", Of("xy")},
      {"\\d|q", "", 0, false, "", Of(kDigits + "q")},
      {"a*", "", 0, false, "", All()},
      {"x?", "", 0, false, "", All()},
      {"a|", "", 0, false, "", All()},
      {"(?#c)", "", 0, false, "", All()},
      {".b", "", 0, false, "", All()},
      {"(a)\\1", "", 0, false, "", Of("a")},
      {"\\1a", "", 0, false, "", All()},
      {"$", "", 0, false, "", {0}},
      {"(?m)$", "", 0, false, "", Of(std::string("\0\r\n", 3))},
      // opLineEnd reads the object's modifiers; "(?-m)" keeps it an opLineEnd.
      {"(?-m)$", "m", 0, false, "", Of(std::string("\0\r\n", 3))},
      {"(?i)k", "", 0, false, "", Of("kK")},
      {"[^abc]", "", 0, false, "", AllBut("abc")},
      {"\\D", "", 0, false, "", AllBut(kDigits)},
      {"(ab){0,2}c", "", 0, false, "c", Of("ac")},
      {"(ab){1,2}c", "", 0, false, "c", Of("a")},
      {"a{0,2}b", "", 0, false, "b", Of("ab")},
      {"(ab)*?c", "", 0, false, "c", Of("ac")},
      {"\\bfoo", "", 0, false, "", Of("f")},
      {"\\x00", "", 0, false, "", {0}},
      // A general loop whose body can pass without consuming: the walk must still end.
      {"(a{0,3})*b", "", 0, false, "b", Of("ab")},
      {"(a*)(\\1)*c", "", 0, false, "c", All()},
      {"(x{0,2})+y", "", 0, false, "y", Of("xy")},
      // A complex loop whose body can pass without consuming: its minimum can be met by
      // empty passes, so what follows the loop can begin a match too.
      {"(a{0,2}){2}b", "", 0, false, "b", Of("ab")},
      {"(a{0,2}){2,3}?c", "", 0, false, "c", Of("ac")},
      {"((a{0,2}){1,2}b{0,1}){3}c", "", 0, false, "c", Of("abc")},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE("pattern \"" + c.pattern + "\" mods \"" + c.mods + "\"");
    TRegex re;
    ApplyMods(re, c.mods);
    re.SetExpression(c.pattern);
    re.Compile();
    EXPECT_EQ(TRegexTestAccess::FirstChar(re), c.firstChar);
    EXPECT_EQ(TRegexTestAccess::AnchoredStart(re), c.anchored);
    EXPECT_EQ(TRegexTestAccess::MustLiteral(re), c.mustLiteral);
    EXPECT_EQ(Members(TRegexTestAccess::FirstCharSet(re)), c.firstChars);
  }
}

// A start analysis never outlives its program.
TEST(StartAnalysis, GoesWithTheProgram) {
  TRegex re;
  re.SetExpression("x*abc");
  re.Compile();
  ASSERT_EQ(TRegexTestAccess::MustLiteral(re), "abc");
  re.SetExpression("(");
  EXPECT_THROW(re.Compile(), ERegex);
  EXPECT_EQ(TRegexTestAccess::MustLiteral(re), "");
  EXPECT_EQ(TRegexTestAccess::FirstChar(re), 0);
  EXPECT_EQ(TRegexTestAccess::FirstCharSet(re).Count(), 0);
}

// The shortcuts only skip positions where no match can begin: every search gives the same
// answer with them and without them (which tries every position).
TEST(StartAnalysis, ShortcutsNeverChangeResults) {
  PatternGenerator gen(424242);
  const char* const modSets[] = {"", "i", "m", "-s", "x", "-g"};
  const char subjectChars[] = "abxyAB1 \r\n";
  int searched = 0;
  for (int i = 0; i < 5000; ++i) {
    const std::string pattern = gen.Pattern();
    const char* mods = modSets[gen.Pick(6)];
    TRegex with, without;
    for (TRegex* re : {&with, &without}) {
      ApplyMods(*re, mods);
      re->SetExpression(pattern);
    }
    TRegexTestAccess::SetSearchShortcuts(without, false);
    try {
      with.Compile();
    } catch (const ERegex&) {
      continue;
    }
    for (int k = 0; k < 4; ++k) {
      std::string subject;
      for (uint32_t n = gen.Pick(8); n > 0; --n) subject += subjectChars[gen.Pick(10)];
      const int32_t offset =
          1 + static_cast<int32_t>(gen.Pick(static_cast<uint32_t>(subject.size()) + 2));
      with.SetInputString(subject);
      without.SetInputString(subject);
      int32_t errorWith = 0, errorWithout = 0;
      bool foundWith = false, foundWithout = false;
      try {
        foundWith = with.ExecPos(offset);
      } catch (const ERegex& e) {
        errorWith = e.code;
      }
      try {
        foundWithout = without.ExecPos(offset);
      } catch (const ERegex& e) {
        errorWithout = e.code;
      }
      ++searched;
      SCOPED_TRACE("pattern \"" + pattern + "\" mods \"" + mods + "\" subject \"" + subject +
                   "\" offset " + std::to_string(offset));
      ASSERT_EQ(foundWith, foundWithout);
      ASSERT_EQ(errorWith, errorWithout);
      ASSERT_EQ(with.MatchPosition(0), without.MatchPosition(0));
      ASSERT_EQ(with.MatchLength(0), without.MatchLength(0));
    }
  }
  EXPECT_GT(searched, 5000);
}

}  // namespace
