// The paired line separator when one of its two characters is code 0. A subject ends at its
// first code 0, so such a pair can never stand complete inside it: the character that ends
// the subject must not be taken for the pair's tail.
#include <gtest/gtest.h>

#include <string>

#include "Regex.h"

using namespace tregex;

namespace {

struct PairRow {
  const char* pattern;
  std::string pair;
  std::string subject;
  int32_t offset;
  int32_t position;  // expected group 0, or -1 for no match
  int32_t length;
};

std::ostream& operator<<(std::ostream& os, const PairRow& r) {
  return os << "/" << r.pattern << "/ on \"" << r.subject << "\" offset " << r.offset;
}

class NulInPair : public ::testing::TestWithParam<PairRow> {};

TEST_P(NulInPair, JudgesLinesByTheSeparatorListAlone) {
  const PairRow& r = GetParam();
  TRegex re;
  re.SetLinePairedSeparator(r.pair);
  re.SetExpression(r.pattern);
  re.SetInputString(r.subject);
  EXPECT_EQ(re.ExecPos(r.offset), r.position > 0);
  EXPECT_EQ(re.MatchPosition(0), r.position);
  EXPECT_EQ(re.MatchLength(0), r.length);
}

using namespace std::string_literals;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Tables, NulInPair, ::testing::Values(
    // A last character equal to the head is no line end: "a" is no separator.
    PairRow{"(?m)x$", "a\0"s, "xa", 1, -1, -1},
    PairRow{"(?m)$", "a\0"s, "xa", 1, 3, 0},
    // ... and "." takes it like any character that is not a separator.
    PairRow{"(?-s)a.", "b\0"s, "ab", 1, 1, 2},
    // After a final LF (a separator of the list) a line starts, head of the pair or not.
    PairRow{"(?m)^", "\n\0"s, "a\n", 2, 3, 0},
    // A head of code 0 never occurs either; the list alone decides.
    PairRow{"(?m)x$", "\0a"s, "xa", 1, -1, -1},
    PairRow{"(?m)x$", "\0a"s, "x\r", 1, 1, 1},
    // The default pair is untouched: between CR and LF there is no line boundary.
    PairRow{"(?m)^", "\r\n"s, "a\r\nb", 2, 4, 0}));
// clang-format on

}  // namespace
