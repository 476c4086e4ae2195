// Every error the compiler, the settings and a search's inputs raise: code, message, position,
// lastError; and the words of every code, whether anything raises it or not.
#include <gtest/gtest.h>

#include <limits>

#include "CompileFixture.h"
#include "SearchOutcome.h"

using namespace tregex;

namespace {

// Provokes errors in the compiler, the settings and the search inputs, and checks what the caller
// sees of them. Most tests walk a table: a fresh regex is set up from a row, the call is made
// inside a try block, and the caught exception is compared with the row's code, position and text.
// The object is then checked too, since LastError() must keep the code while no program may
// remain. Compile errors are also met again through a search, which tvf_test::Run reports as an
// Outcome. Tests that call ErrorText or RaiseError directly cover codes without needing a pattern
// that causes them.
struct ErrorCase {
  std::string pattern;
  const char* mods;
  int32_t code;
  int32_t position;
  const char* message;
};

// One group more than the fourteen that NearMissesCompile accepts. Fourteen groups fill 14 * 3 =
// 42 characters, so the fifteenth "(" is character 43, and the error is reported at 43, before its
// body is read.
std::string FifteenGroups() {
  std::string p;
  for (int i = 0; i < 15; ++i) p += "(a)";
  return p;
}

TEST(CompileErrors, CodeMessageAndPosition) {
  // Positions are offsets into the pattern, but not tied to the offending character in one way.
  // "a**" reports 2, the offset of the second star, while "*a" reports 1, just past the star. When
  // a parser step changes how much it has read before raising, these numbers move. Codes 103 and
  // 104 share their words, so only the code tells a missing ")" from an extra one.
  const ErrorCase cases[] = {
      {FifteenGroups(), "", 102, 43, "TRegex(comp): ParseReg Too Many () (pos 43)"},
      {"(a", "", 103, 2, "TRegex(comp): ParseReg Unmatched () (pos 2)"},
      {"((a)", "", 103, 4, "TRegex(comp): ParseReg Unmatched () (pos 4)"},
      {"(a(b)", "", 103, 5, "TRegex(comp): ParseReg Unmatched () (pos 5)"},
      {"a)", "", 104, 1, "TRegex(comp): ParseReg Unmatched () (pos 1)"},
      {"ab)", "", 104, 2, "TRegex(comp): ParseReg Unmatched () (pos 2)"},
      {"^*", "", 106, 1, "TRegex(comp): *+ Operand Could Be Empty (pos 1)"},
      {"^{", "", 106, 1, "TRegex(comp): *+ Operand Could Be Empty (pos 1)"},
      {"()*", "", 106, 2, "TRegex(comp): *+ Operand Could Be Empty (pos 2)"},
      {"(a|)*", "", 106, 4, "TRegex(comp): *+ Operand Could Be Empty (pos 4)"},
      {"(a{0})*", "", 106, 6, "TRegex(comp): *+ Operand Could Be Empty (pos 6)"},
      {"a *", "x", 106, 2, "TRegex(comp): *+ Operand Could Be Empty (pos 2)"},
      {"a**", "", 107, 2, "TRegex(comp): Nested *?+ (pos 2)"},
      {"a*??", "", 107, 3, "TRegex(comp): Nested *?+ (pos 3)"},
      {"a{2}{3}", "", 107, 4, "TRegex(comp): Nested *?+ (pos 4)"},
      {"a*{", "", 107, 2, "TRegex(comp): Nested *?+ (pos 2)"},
      {"\\xG1", "", 108, 2, "TRegex(comp): Bad Hex Digit (pos 2)"},
      {"\\x4G", "", 108, 3, "TRegex(comp): Bad Hex Digit (pos 3)"},
      {"[\\x4G]", "", 108, 4, "TRegex(comp): Bad Hex Digit (pos 4)"},
      {"[z-a]", "", 109, 3, "TRegex(comp): Invalid [] Range (pos 3)"},
      {"[a-\\]", "", 109, 4, "TRegex(comp): Invalid [] Range (pos 4)"},
      {"[a-\\", "", 109, 4, "TRegex(comp): Invalid [] Range (pos 4)"},
      {"[\\xE0-\\xDF]", "-r", 109, 9, "TRegex(comp): Invalid [] Range (pos 9)"},
      {"[\\", "", 110, 2, "TRegex(comp): Parse Atom Trailing \\ (pos 2)"},
      {"\\x", "", 111, 2, "TRegex(comp): No Hex Code After \\x (pos 2)"},
      {"\\x4", "", 111, 3, "TRegex(comp): No Hex Code After \\x (pos 3)"},
      {"\\x{12", "", 111, 5, "TRegex(comp): No Hex Code After \\x (pos 5)"},
      {"[a-\\x{1", "", 111, 7, "TRegex(comp): No Hex Code After \\x (pos 7)"},
      {"\\x{100}", "", 112, 5, "TRegex(comp): Hex Code After \\x Is Too Big (pos 5)"},
      {"[", "", 113, 1, "TRegex(comp): Unmatched [] (pos 1)"},
      {"[^", "", 113, 2, "TRegex(comp): Unmatched [] (pos 2)"},
      {"[]", "", 113, 2, "TRegex(comp): Unmatched [] (pos 2)"},
      {"[]a", "", 113, 3, "TRegex(comp): Unmatched [] (pos 3)"},
      {"*a", "", 115, 1, "TRegex(comp): ?+*{ Follows Nothing (pos 1)"},
      {"a|?", "", 115, 3, "TRegex(comp): ?+*{ Follows Nothing (pos 3)"},
      {"(+)", "", 115, 2, "TRegex(comp): ?+*{ Follows Nothing (pos 2)"},
      {"a\\", "", 116, 2, "TRegex(comp): Trailing \\ (pos 2)"},
      {"a{123456789}", "", 122, 11, "TRegex(comp): BRACES Argument Too Big (pos 11)"},
      {"a{1,123456789}", "", 122, 13, "TRegex(comp): BRACES Argument Too Big (pos 13)"},
      {"a{2,1}", "", 124, 5, "TRegex(comp): BRACE Min Param Greater then Max (pos 5)"},
      {"(?#a", "", 125, 4, "TRegex(comp): Unclosed (?#Comment) (pos 4)"},
      {"(?#abc", "", 125, 6, "TRegex(comp): Unclosed (?#Comment) (pos 6)"},
      {"(?q)", "", 127, 3, "TRegex(comp): Urecognized Modifier (pos 3)"},
      {"(?:a)", "", 127, 4, "TRegex(comp): Urecognized Modifier (pos 4)"},
      {"(?i", "", 127, 3, "TRegex(comp): Urecognized Modifier (pos 3)"},
      {"(?iz)", "", 127, 4, "TRegex(comp): Urecognized Modifier (pos 4)"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE("pattern \"" + c.pattern + "\" mods \"" + c.mods + "\"");
    // A new object for each row, so that neither modifiers nor a last error carry over from the
    // row before.
    InspectRegex re;
    ApplyMods(re, c.mods);
    re.SetExpression(c.pattern);
    try {
      re.Compile();
      // Reached only if Compile returned. Being non-fatal, it lets the checks below and the
      // remaining rows still run.
      ADD_FAILURE() << "compiled without error";
    } catch (const ERegex& e) {
      EXPECT_EQ(e.code, c.code);
      // The position has to be taken from the exception: by the time it is caught, ErrorPosition()
      // on the object is back to 0, as checked below.
      EXPECT_EQ(e.patternPosition, c.position);
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(re.LastError(), c.code);
    // A failed compilation leaves no program and no position behind.
    EXPECT_EQ(TRegexTestAccess::ProgramBytes(re), nullptr);
    EXPECT_FALSE(re.ExpressionCompiled());
    EXPECT_EQ(re.ErrorPosition(), 0);
    // A search meets the same error, and so does the next one: nothing half-built is run.
    re.SetInputString("abc");
    for (int search = 1; search <= 2; ++search) {
      const tvf_test::Outcome o = tvf_test::Run(re);
      // Outcome::Error is given the code alone, so the message needs its own comparison on the
      // next line.
      EXPECT_EQ(o, tvf_test::Outcome::Error(c.code)) << "search " << search;
      EXPECT_EQ(o.message, c.message) << "search " << search;
      EXPECT_EQ(TRegexTestAccess::ProgramBytes(re), nullptr) << "search " << search;
    }
  }
}

// Patterns that look close to an error but compile.
TEST(CompileErrors, NearMissesCompile) {
  // The largest group count tested as valid; FifteenGroups is its failing neighbour.
  std::string fourteen;
  for (int i = 0; i < 14; ++i) fourteen += "(a)";
  // Several entries sit beside a failing row of the table above. "^?" and "()?" pass where "^*"
  // and "()*" raise 106, and "(a{0,3})*" passes where "(a{0})*" does not. "a{" compiles although
  // "^{" and "a*{" are refused, and "a|{2}" compiles although "a|?" raises 115. The eight digits
  // of 99999999 are accepted, while nine digits raise 122. In "(?#a(b)c" the comment ends at the
  // first ")", so the inner "(" opens no group.
  const char* patterns[] = {"a{99999999}", "^?",        "()?", "a{",           "{2}",
                            "a|{2}",       "(a{0,3})*", "\\9", "(?)",          "(?-)",
                            "(?#a(b)c",    "[a-]",      "\\0", "[\\x00-\\x00]"};
  for (const char* p : patterns) {
    SCOPED_TRACE(p);
    TRegex re;
    re.SetExpression(p);
    EXPECT_NO_THROW(re.Compile());
    EXPECT_NE(TRegexTestAccess::ProgramBytes(re), nullptr);
  }
  TRegex re;
  re.SetExpression(fourteen);
  EXPECT_NO_THROW(re.Compile());
}

// BuildProgram handed no pattern; CompileExpression never does that, so call it directly.
TEST(CompileErrors, NullArgument) {
  // Gives the test a way to call BuildProgram with a pointer of its own choice, past SetExpression
  // and Compile.
  class Direct : public TRegex {
   public:
    bool Build(const char* p) { return TRegexTestAccess::BuildProgram(*this, p); }
    bool Compiled() const { return TRegexTestAccess::ExpressionCompiled(*this); }
  };
  Direct re;
  try {
    re.Build(nullptr);
    ADD_FAILURE() << "built without a pattern";
  } catch (const ERegex& e) {
    EXPECT_EQ(e.code, 100);
    EXPECT_EQ(e.patternPosition, 0);
    EXPECT_STREQ(e.what(), "TRegex(comp): Null Argument (pos 0)");
  }
  // The direct call must leave the same state as a failed Compile: the code kept, the expression
  // not marked compiled and no program.
  EXPECT_EQ(re.LastError(), 100);
  EXPECT_FALSE(re.Compiled());
  EXPECT_EQ(TRegexTestAccess::ProgramBytes(re), nullptr);
}

TEST(SettingErrors, CodeMessageAndPosition) {
  // One object serves the whole test, so LastError() has to move from 1003 to 1013 and then to
  // 128; a value left over from an earlier step would fail the next check.
  TRegex re;
  // No pattern set: the search (and so Compile) reports it.
  try {
    re.Compile();
    ADD_FAILURE() << "no error without a pattern";
  } catch (const ERegex& e) {
    EXPECT_EQ(e.code, 1003);
    EXPECT_EQ(e.patternPosition, 0);
    // No position suffix here, because the code is not below 1000.
    EXPECT_STREQ(e.what(), "TRegex(exec): Not Assigned Expression Property");
  }
  EXPECT_EQ(re.LastError(), 1003);

  EXPECT_EQ(re.Modifiers(), 14u);  // r, s and g
  // The lowest int32_t is included because negating it or subtracting 1 from it would overflow, so
  // an index check built on such arithmetic could go wrong there.
  for (int32_t index : {0, 7, -1, std::numeric_limits<int32_t>::min()}) {
    SCOPED_TRACE(index);
    try {
      re.ModifierFlag(index);
      ADD_FAILURE() << "ModifierFlag accepted the index";
    } catch (const ERegex& e) {
      EXPECT_EQ(e.code, 1013);
      EXPECT_EQ(e.patternPosition, 0);
      EXPECT_STREQ(e.what(), "Unknown error");
    }
    EXPECT_EQ(re.LastError(), 1013);
    // Taken before the refused call to show that SetModifierFlag rejects the index before it
    // changes a bit.
    const uint32_t before = re.Modifiers();
    EXPECT_THROW(re.SetModifierFlag(index, true), ERegex);
    EXPECT_EQ(re.Modifiers(), before);
  }

  // Two equal characters, too few and too many: one string for each way to miss the rule of two
  // different characters. The empty string, which the message allows, is not among them.
  for (const std::string& pair : {std::string("aa"), std::string("a"), std::string("abc")}) {
    SCOPED_TRACE(pair);
    try {
      re.SetLinePairedSeparator(pair);
      ADD_FAILURE() << "pair accepted";
    } catch (const ERegex& e) {
      // A setting error, yet its code is below 1000, so the message still ends in "(pos 0)".
      EXPECT_EQ(e.code, 128);
      EXPECT_EQ(e.patternPosition, 0);
      EXPECT_STREQ(e.what(),
                   "TRegex(comp): LinePairedSeparator must countain two different chars or no "
                   "chars at all (pos 0)");
    }
    EXPECT_EQ(re.LastError(), 128);
  }
}

// What a search needs before it can run: a pattern, a subject, an offset of 1 or more.
TEST(SearchInputErrors, CodeAndMessage) {
  // Each row breaks a single requirement and meets the other two, so the expected code does not
  // depend on the order in which the search checks them.
  const struct {
    const char* what;
    bool setPattern, setSubject;
    int32_t offset;
    int32_t code;
    const char* message;
  } cases[] = {
      {"no pattern", false, true, 1, 1003, "TRegex(exec): Not Assigned Expression Property"},
      {"no subject", true, false, 1, 1005, "TRegex(exec): No Input String Specified"},
      {"offset 0", true, true, 0, 1006, "TRegex(exec): Offset Must Be Greater Then 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TRegex re;
    // The setter is skipped rather than called with an empty string, so the row tests a pattern
    // that was never assigned.
    if (c.setPattern) re.SetExpression("a");
    if (c.setSubject) re.SetInputString("abc");
    const tvf_test::Outcome o = tvf_test::Run(re, c.offset);
    EXPECT_EQ(o, tvf_test::Outcome::Error(c.code)) << o;
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(re.LastError(), c.code);
  }
}

TEST(ErrorText, FixedTexts) {
  // ErrorText gives the bare words: 103 has no "(pos 2)" here, unlike the message of a raised
  // error. Codes without words, -1 among them, return "Unknown error" instead of throwing.
  const struct {
    int32_t code;
    const char* text;
  } cases[] = {
      {0, "No errors"},
      {103, "TRegex(comp): ParseReg Unmatched ()"},
      {104, "TRegex(comp): ParseReg Unmatched ()"},
      {117, "Unknown error"},
      {1013, "Unknown error"},
      {-1, "Unknown error"},
      {1001, "TRegex(exec): MatchPrim Memory Corruption"},
      {1016, "TRegex(exec): Backtrack Stack Exceeded"},
      {1017, "TRegex(exec): Match Step Limit Exceeded"},
      {1018, "TRegex(exec): Input String Too Long"},
      {2000, "TRegex(misc): Bad p-code imported"},
  };
  TRegex re;
  for (const auto& c : cases) EXPECT_EQ(re.ErrorText(c.code), c.text) << c.code;
}

// Every code raised as the engine raises it, those no input can cause included: below 1000 (and
// negative) the message ends in the position suffix, from 1000 on it does not; a code without
// words of its own is "Unknown error".
TEST(ErrorText, RaiseErrorSuffix) {
  // The pairs 999 and 1000 and the two int32_t limits pin the boundary for the suffix. The
  // comparison has to be signed: read as unsigned, the lowest value would be 2147483648 and would
  // lose its "(pos 0)".
  const struct {
    int32_t code;
    const char* message;
  } cases[] = {
      {101, "TRegex(comp): Regexp Too Big (pos 0)"},
      {102, "TRegex(comp): ParseReg Too Many () (pos 0)"},
      {105, "TRegex(comp): ParseReg Junk On End (pos 0)"},
      {114, "TRegex(comp): Internal Urp (pos 0)"},
      {117, "Unknown error (pos 0)"},
      {119, "TRegex(comp): RarseAtom Internal Disaster (pos 0)"},
      {126, "TRegex(comp): Complex Braces And Non-Greedy Loops Are Switched Off (pos 0)"},
      {999, "Unknown error (pos 0)"},
      {-1, "Unknown error (pos 0)"},
      {-5, "Unknown error (pos 0)"},
      {std::numeric_limits<int32_t>::min(), "Unknown error (pos 0)"},
      {1000, "TRegex(exec): RegRepeat Called Inappropriately"},
      {1007, "TRegex(exec): ExecNext Without Exec[Pos]"},
      {1008, "TRegex(exec): GetInputString Without InputString"},
      {1011, "TRegex(dump): Corrupted Opcode"},
      {1012, "Unknown error"},
      {1016, "TRegex(exec): Backtrack Stack Exceeded"},
      {1017, "TRegex(exec): Match Step Limit Exceeded"},
      {2000, "TRegex(misc): Bad p-code imported"},
      {std::numeric_limits<int32_t>::max(), "Unknown error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TRegex re;
    try {
      re.RaiseError(c.code);
      // RaiseError must leave by throwing; a plain return would let its caller carry on after the
      // error.
      ADD_FAILURE() << "returned";
    } catch (const ERegex& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.code, c.code);
      // Nothing is being compiled on this new object, so the position is 0, for codes with the
      // suffix and without it.
      EXPECT_EQ(e.patternPosition, 0);
    }
    EXPECT_EQ(re.LastError(), c.code);
  }
}

// The set builder's checks are internal faults, not pattern errors: a \w over an empty word
// list can reach the first one.
TEST(SetBuilderChecks, ThrowInternalErrorNotERegex) {
  class EmptyWords : public TRegex {
   public:
    // Empties the word list of this object before a pattern is set, so that the \w compiled later
    // finds no characters to build its set from.
    EmptyWords() { TRegexTestAccess::WordChars(*this).clear(); }
  };
  EmptyWords re;
  re.SetExpression("\\w");
  try {
    re.Compile();
    ADD_FAILURE() << "compiled an empty set";
  } catch (const ERegexInternal& e) {
    EXPECT_STREQ(e.what(), "TRegex.ParseAtom(subroutine EmitRangeC): empty range");
  }
  // An internal fault must clean up like a pattern error does: no partly written program stays on
  // the object.
  EXPECT_EQ(TRegexTestAccess::ProgramBytes(re), nullptr);
}

}  // namespace
