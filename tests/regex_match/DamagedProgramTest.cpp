// A program damaged after compilation, as a stray write would damage it, makes the search raise
// the matching corruption error instead of reading or jumping anywhere, with the search
// shortcuts on and off.
#include <gtest/gtest.h>

#include <cstring>

#include "Regex.h"
#include "RegexTestAccess.h"
#include "SearchOutcome.h"

using namespace tregex;

namespace {

// Reaches the program block, which only the engine itself may change.
class DamagedRegex : public TRegex {
 public:
  void Poke(int32_t offset, uint8_t value) {
    TRegexTestAccess::ProgramBytes(*this)[offset] = value;
  }
  void PokeLink(int32_t nodeOffset, int32_t link) {
    std::memcpy(TRegexTestAccess::ProgramBytes(*this) + nodeOffset + 1, &link, 4);
  }
};

struct DamageRow {
  const char* what;
  const char* pattern;
  const char* subject;
  void (*damage)(DamagedRegex&);
  int32_t code;
  const char* message;
};

std::ostream& operator<<(std::ostream& os, const DamageRow& r) {
  return os << r.what << " in /" << r.pattern << "/";
}

class DamagedProgram : public ::testing::TestWithParam<DamageRow> {
 protected:
  static tvf_test::Outcome SearchDamaged(const DamageRow& r, bool shortcuts) {
    DamagedRegex re;
    re.SetExpression(r.pattern);
    re.SetInputString(r.subject);
    re.Compile();
    r.damage(re);
    TRegexTestAccess::SetSearchShortcuts(re, shortcuts);
    return tvf_test::Run(re);
  }
};

TEST_P(DamagedProgram, RaisesItsError) {
  const DamageRow& r = GetParam();
  for (bool shortcuts : {true, false}) {
    SCOPED_TRACE(shortcuts ? "with the search shortcuts" : "without the search shortcuts");
    const tvf_test::Outcome o = SearchDamaged(r, shortcuts);
    EXPECT_EQ(o, tvf_test::Outcome::Error(r.code)) << o;
    EXPECT_EQ(o.message, r.message);
  }
}

// "ab": opBranch at 1, opLiteral "ab" at 6 (link at 7), opEnd at 14.
// "a*": opBranch at 1, opStar at 6 with its operand at 11.
// "(a){2}" and "(ab){2,3}x": opLoopEntry at 6, its opLoop further on.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Matcher, DamagedProgram, ::testing::Values(
    DamageRow{"magic byte", "ab", "ab", [](DamagedRegex& r) { r.Poke(0, 0); },
              1004, "TRegex(exec): Corrupted Program"},
    DamageRow{"reserved opcode", "ab", "ab", [](DamagedRegex& r) { r.Poke(6, 4); },
              1001, "TRegex(exec): MatchPrim Memory Corruption"},
    DamageRow{"opcode past the table", "ab", "ab", [](DamagedRegex& r) { r.Poke(6, 250); },
              1001, "TRegex(exec): MatchPrim Memory Corruption"},
    DamageRow{"what would open group 0", "ab", "ab", [](DamagedRegex& r) { r.Poke(6, 39); },
              1001, "TRegex(exec): MatchPrim Memory Corruption"},
    DamageRow{"what would close group 15", "ab", "ab", [](DamagedRegex& r) { r.Poke(6, 69); },
              1001, "TRegex(exec): MatchPrim Memory Corruption"},
    DamageRow{"chain cut before opEnd", "ab", "ab", [](DamagedRegex& r) { r.PokeLink(6, 0); },
              1002, "TRegex(exec): MatchPrim Corrupted Pointers"},
    DamageRow{"repeat of a branch", "a*", "aaa", [](DamagedRegex& r) { r.Poke(11, 6); },
              1000, "TRegex(exec): RegRepeat Called Inappropriately"},
    DamageRow{"repeat of an empty node", "a*", "aa", [](DamagedRegex& r) { r.Poke(11, 9); },
              1000, "TRegex(exec): RegRepeat Called Inappropriately"},
    DamageRow{"loop without entry", "(a){2}", "aa", [](DamagedRegex& r) { r.Poke(6, 19); },
              1015, "TRegex(exec): Loop Without LoopEntry !"},
    DamageRow{"bounded loop without entry", "(ab){2,3}x", "ababx",
              [](DamagedRegex& r) { r.Poke(6, 19); },
              1015, "TRegex(exec): Loop Without LoopEntry !"}));
// clang-format on

// A link that leads back to the node before it closes two digits into a circle: no attempt
// ever reaches the end, but each one ends where the digits do, and so does the search.
TEST(DamagedProgramRun, NodesLinkedIntoACircleEndAtTheFirstOtherCharacter) {
  // "\\d\\d": opBranch at 1, opDigit at 6 and at 11, opEnd at 16.
  for (bool shortcuts : {true, false}) {
    DamagedRegex re;
    re.SetExpression("\\d\\d");
    re.SetInputString("12345x12");
    re.Compile();
    re.PokeLink(11, -5);
    TRegexTestAccess::SetSearchShortcuts(re, shortcuts);
    EXPECT_EQ(tvf_test::Run(re), tvf_test::Outcome::NoMatch()) << shortcuts;
  }
}

// Runs of one-character nodes longer than a run's tables hold, and literals too long to join
// one, still match as their nodes do.
TEST(LongRuns, MatchAsTheirNodesDo) {
  std::string digits;
  for (int i = 0; i < 300; ++i) digits += "\\d";
  const std::string subject = std::string(299, '1') + "x" + std::string(300, '2') + "y";
  EXPECT_EQ(tvf_test::Search(digits + "y", subject), tvf_test::Outcome::Match(301, 301));
  const std::string literal(70, 'a');
  EXPECT_EQ(tvf_test::Search(literal + "\\d", std::string(71, 'a') + "7"),
            tvf_test::Outcome::Match(2, 71));
}

}  // namespace
