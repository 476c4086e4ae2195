// A program damaged after compilation makes the matcher raise its corruption errors instead
// of reading or jumping anywhere.
#include <gtest/gtest.h>

#include "Regex.h"
#include "RegexTestAccess.h"

namespace {

// Reaches the program block, which only the engine itself may change.
class PatchableRegex : public TRegex {
 public:
  void Patch(int32_t offset, uint8_t value) {
    TRegexTestAccess::ProgramBytes(*this)[offset] = value;
  }
};

struct DamageRow {
  const char* pattern;
  const char* subject;
  int32_t offset;  // of the byte to change, in the compiled program
  uint8_t value;
  int32_t code;
};

std::ostream& operator<<(std::ostream& os, const DamageRow& r) {
  return os << "/" << r.pattern << "/ byte " << r.offset << " := " << int(r.value);
}

class DamagedProgram : public ::testing::TestWithParam<DamageRow> {};

TEST_P(DamagedProgram, RaisesItsError) {
  const DamageRow& r = GetParam();
  PatchableRegex re;
  re.SetExpression(r.pattern);
  re.SetInputString(r.subject);
  re.Compile();
  re.Patch(r.offset, r.value);
  try {
    re.Exec();
    FAIL() << "no error";
  } catch (const ERegex& e) {
    EXPECT_EQ(e.code, r.code);
  }
}

// "ab": opBranch at 1, opLiteral "ab" at 6 (link at 7), opEnd at 14.
// "(a){2}": opLoopEntry at 6, opLoop at 33.  "a*": opStar at 6, its opLiteral at 11.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Matcher, DamagedProgram, ::testing::Values(
    DamageRow{"ab", "ab", 6, 4, 1001},      // a reserved opcode
    DamageRow{"ab", "ab", 6, 39, 1001},     // what would open group 0
    DamageRow{"ab", "ab", 6, 69, 1001},
    DamageRow{"ab", "ab", 7, 0, 1002},      // the literal's chain ends before opEnd
    DamageRow{"(a){2}", "aa", 6, 19, 1015}, // the loop node is reached without its entry
    DamageRow{"a*", "aa", 11, 9, 1000}));   // RegRepeat given a node it cannot count
// clang-format on

}  // namespace
