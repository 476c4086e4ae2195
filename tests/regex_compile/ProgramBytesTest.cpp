// Whole programs, byte for byte, for the shapes the compiler builds.
#include <gtest/gtest.h>

#include "CompileFixture.h"

using namespace tregex;

namespace {

struct BytesCase {
  const char* pattern;
  const char* mods;
  const char* hex;
};

void ExpectPrograms(const BytesCase* cases, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(std::string("pattern \"") + cases[i].pattern + "\" mods \"" + cases[i].mods +
                 "\"");
    EXPECT_EQ(CompiledHex(cases[i].pattern, cases[i].mods), cases[i].hex);
  }
}

// Alternation, groups and the general shapes (opBranch / opBack / opEmpty).
TEST(ProgramBytes, AlternationGroupsAndGeneralShapes) {
  const BytesCase cases[] = {
      {"ab*c", "",
       "D8 06 1F 00 00 00 08 07 00 00 00 61 00 0A 0C 00 00 00 08 00 00 00 00 62 00 "
       "08 07 00 00 00 63 00 00 00 00 00 00"},
      {"|", "", "D8 06 0A 00 00 00 09 0F 00 00 00 06 0A 00 00 00 09 05 00 00 00 00 00 00 00 00"},
      {"a|", "",
       "D8 06 0C 00 00 00 08 11 00 00 00 61 00 06 0A 00 00 00 09 05 00 00 00 00 00 00 00 00"},
      {"ab|cd", "",
       "D8 06 0D 00 00 00 08 15 00 00 00 61 62 00 06 0D 00 00 00 08 08 00 00 00 63 64 00 "
       "00 00 00 00 00"},
      // Groups are numbered by their "(" from the left: the outer one is 1.
      {"((a)b)", "",
       "D8 06 31 00 00 00 28 05 00 00 00 06 22 00 00 00 29 05 00 00 00 06 0C 00 00 00 "
       "08 07 00 00 00 61 00 38 05 00 00 00 08 07 00 00 00 62 00 37 05 00 00 00 00 00 00 00 00"},
      // General star: A(X -> back -> A) -> C(E) -> E.
      {"(ab)*x", "",
       "D8 06 37 00 00 00 06 21 00 00 00 28 05 00 00 00 06 0D 00 00 00 08 08 00 00 00 61 62 00 "
       "37 05 00 00 00 07 E4 FF FF FF 06 05 00 00 00 09 05 00 00 00 08 07 00 00 00 78 00 "
       "00 00 00 00 00"},
      // General plus: X -> C1(back -> X) -> C2(E) -> E.
      {"(ab)+x", "",
       "D8 06 37 00 00 00 28 05 00 00 00 06 0D 00 00 00 08 08 00 00 00 61 62 00 37 05 00 00 00 "
       "06 0A 00 00 00 07 E4 FF FF FF 06 05 00 00 00 09 05 00 00 00 08 07 00 00 00 78 00 "
       "00 00 00 00 00"},
      // General option, even for a simple atom: A(X -> E) -> C(E) -> E.
      {"a?x", "",
       "D8 06 22 00 00 00 06 0C 00 00 00 08 0C 00 00 00 61 00 06 05 00 00 00 09 05 00 00 00 "
       "08 07 00 00 00 78 00 00 00 00 00 00"},
      // Without modSingleLine the dot is not simple, so ".*" is a general star.
      {".*", "-s",
       "D8 06 1E 00 00 00 06 0F 00 00 00 24 05 00 00 00 07 F6 FF FF FF 06 05 00 00 00 "
       "09 05 00 00 00 00 00 00 00 00"},
  };
  ExpectPrograms(cases, sizeof cases / sizeof cases[0]);
}

// Simple repeats, counted braces and complex loops, greedy and not.
TEST(ProgramBytes, RepeatsAndLoops) {
  const BytesCase cases[] = {
      {"a{2,3}", "",
       "D8 06 19 00 00 00 12 14 00 00 00 02 00 00 00 03 00 00 00 08 00 00 00 00 61 00 "
       "00 00 00 00 00"},
      {"a{2,}", "",
       "D8 06 19 00 00 00 12 14 00 00 00 02 00 00 00 FE FF FF 7F 08 00 00 00 00 61 00 "
       "00 00 00 00 00"},
      {"a??x", "",
       "D8 06 20 00 00 00 20 14 00 00 00 00 00 00 00 01 00 00 00 08 00 00 00 00 61 00 "
       "08 07 00 00 00 78 00 00 00 00 00 00"},
      {"[a]{2,3}?", "",
       "D8 06 1A 00 00 00 20 15 00 00 00 02 00 00 00 03 00 00 00 19 00 00 00 00 61 61 61 "
       "00 00 00 00 00"},
      {"a*", "-g", "D8 06 11 00 00 00 1E 0C 00 00 00 08 00 00 00 00 61 00 00 00 00 00 00"},
      {"a*?", "-g", "D8 06 11 00 00 00 1E 0C 00 00 00 08 00 00 00 00 61 00 00 00 00 00 00"},
      {"a+?", "", "D8 06 11 00 00 00 1F 0C 00 00 00 08 00 00 00 00 61 00 00 00 00 00 00"},
      // "abc*": the star takes the run's last character alone.
      {"abc*", "",
       "D8 06 19 00 00 00 08 08 00 00 00 61 62 00 0A 0C 00 00 00 08 00 00 00 00 63 00 "
       "00 00 00 00 00"},
      {"(ab){2,3}x", "",
       "D8 06 39 00 00 00 17 1C 00 00 00 28 05 00 00 00 06 0D 00 00 00 08 08 00 00 00 61 62 00 "
       "37 05 00 00 00 18 11 00 00 00 02 00 00 00 03 00 00 00 E9 FF FF FF 08 07 00 00 00 78 00 "
       "00 00 00 00 00"},
      {"(ab)*?x", "",
       "D8 06 39 00 00 00 17 1C 00 00 00 28 05 00 00 00 06 0D 00 00 00 08 08 00 00 00 61 62 00 "
       "37 05 00 00 00 21 11 00 00 00 00 00 00 00 FE FF FF 7F E9 FF FF FF 08 07 00 00 00 78 00 "
       "00 00 00 00 00"},
      {"(a)+", "-g",
       "D8 06 31 00 00 00 17 1B 00 00 00 28 05 00 00 00 06 0C 00 00 00 08 07 00 00 00 61 00 "
       "37 05 00 00 00 21 11 00 00 00 01 00 00 00 FE FF FF 7F EA FF FF FF 00 00 00 00 00"},
  };
  ExpectPrograms(cases, sizeof cases / sizeof cases[0]);
}

// Atoms: literal runs, escapes, anchors, comments and inline modifiers.
TEST(ProgramBytes, Atoms) {
  const BytesCase cases[] = {
      {"a.b\\.c", "",
       "D8 06 26 00 00 00 08 07 00 00 00 61 00 03 05 00 00 00 08 07 00 00 00 62 00 "
       "08 07 00 00 00 2E 00 08 07 00 00 00 63 00 00 00 00 00 00"},
      // Each escaped character is a node of its own.
      {"a\\x41b", "",
       "D8 06 1A 00 00 00 08 07 00 00 00 61 00 08 07 00 00 00 41 00 08 07 00 00 00 62 00 "
       "00 00 00 00 00"},
      // "{x" is no quantifier: "b" and "{x" are separate literals.
      {"ab{x", "",
       "D8 06 1B 00 00 00 08 07 00 00 00 61 00 08 07 00 00 00 62 00 08 08 00 00 00 7B 78 00 "
       "00 00 00 00 00"},
      {"a{,2}", "",
       "D8 06 16 00 00 00 08 07 00 00 00 61 00 08 0A 00 00 00 7B 2C 32 7D 00 00 00 00 00 00"},
      {"x]y}", "", "D8 06 0F 00 00 00 08 0A 00 00 00 78 5D 79 7D 00 00 00 00 00 00"},
      // A back-reference reads one digit: "\12" is group 1, then "2".
      {"\\12", "", "D8 06 12 00 00 00 1C 06 00 00 00 01 08 07 00 00 00 32 00 00 00 00 00 00"},
      {"(?i)\\1", "", "D8 06 10 00 00 00 13 05 00 00 00 1D 06 00 00 00 01 00 00 00 00 00"},
      // The case is kept in the operand; folding happens at match time.
      {"(?i)aBc", "", "D8 06 13 00 00 00 13 05 00 00 00 14 09 00 00 00 61 42 63 00 00 00 00 00 00"},
      {"(?#a(b)c", "", "D8 06 11 00 00 00 13 05 00 00 00 08 07 00 00 00 63 00 00 00 00 00 00"},
      // An inline modifier holds to the end of its group, across the later alternatives.
      {"(a(?i)b|c)d", "",
       "D8 06 3A 00 00 00 28 05 00 00 00 06 18 00 00 00 08 07 00 00 00 61 00 13 05 00 00 00 "
       "14 13 00 00 00 62 00 06 0C 00 00 00 14 07 00 00 00 63 00 37 05 00 00 00 "
       "08 07 00 00 00 64 00 00 00 00 00 00"},
      {"a{2,x}", "",
       "D8 06 17 00 00 00 08 07 00 00 00 61 00 08 0B 00 00 00 7B 32 2C 78 7D 00 00 00 00 00 00"},
      {"^$", "m", "D8 06 0F 00 00 00 22 05 00 00 00 23 05 00 00 00 00 00 00 00 00"},
      {"\\A\\Z", "m", "D8 06 0F 00 00 00 01 05 00 00 00 02 05 00 00 00 00 00 00 00 00"},
      {"\\bx\\B", "",
       "D8 06 16 00 00 00 25 05 00 00 00 08 07 00 00 00 78 00 26 05 00 00 00 00 00 00 00 00"},
      {"\\d\\D", "", "D8 06 0F 00 00 00 0C 05 00 00 00 0D 05 00 00 00 00 00 00 00 00"},
      {".", "-s", "D8 06 0A 00 00 00 24 05 00 00 00 00 00 00 00 00"},
      // Code 0 becomes a class of that one member, never an empty literal.
      {"\\x00", "", "D8 06 0D 00 00 00 19 08 00 00 00 00 00 00 00 00 00 00 00"},
      {"\\x{}", "", "D8 06 0D 00 00 00 19 08 00 00 00 00 00 00 00 00 00 00 00"},
      {"\\x{0}*", "", "D8 06 12 00 00 00 0A 0D 00 00 00 19 00 00 00 00 00 00 00 00 00 00 00 00"},
  };
  ExpectPrograms(cases, sizeof cases / sizeof cases[0]);
}

// Extended syntax: whitespace and "#" comments.
TEST(ProgramBytes, ExtendedSyntax) {
  const BytesCase cases[] = {
      {"a b", "x", "D8 06 0D 00 00 00 08 08 00 00 00 61 62 00 00 00 00 00 00"},
      {"a#note\nb", "x",
       "D8 06 18 00 00 00 08 07 00 00 00 61 00 13 05 00 00 00 08 07 00 00 00 62 00 "
       "00 00 00 00 00"},
      // The "?" applies to the whitespace comment, so the literal stays "ab".
      {"ab ?", "x",
       "D8 06 21 00 00 00 08 08 00 00 00 61 62 00 06 0A 00 00 00 13 0A 00 00 00 06 05 00 00 00 "
       "09 05 00 00 00 00 00 00 00 00"},
  };
  ExpectPrograms(cases, sizeof cases / sizeof cases[0]);
}

// "^" and "$" take their line forms only when some line separator exists.
TEST(ProgramBytes, LineAnchorsNeedASeparator) {
  class NoSeparators : public TRegex {
   public:
    NoSeparators() { TRegexTestAccess::LineSeparators(*this).clear(); }
  };
  NoSeparators re;
  re.SetModifierFlag(5, true);
  re.SetExpression("^$");
  re.Compile();
  EXPECT_EQ(Hex(TRegexTestAccess::ProgramBytes(re), re.ProgramSize()),
            "D8 06 0F 00 00 00 22 05 00 00 00 23 05 00 00 00 00 00 00 00 00");
  re.SetLinePairedSeparator("");
  re.Compile();
  EXPECT_EQ(Hex(TRegexTestAccess::ProgramBytes(re), re.ProgramSize()),
            "D8 06 0F 00 00 00 01 05 00 00 00 02 05 00 00 00 00 00 00 00 00");
}

// A NUL ends the pattern: what follows it is never compiled.
TEST(ProgramBytes, PatternEndsAtNul) {
  EXPECT_EQ(CompiledHex(std::string("ab\0c(", 5)), CompiledHex("ab"));
}

}  // namespace
