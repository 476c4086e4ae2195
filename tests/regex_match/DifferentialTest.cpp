// TRegex against PCRE2 on generated patterns and subjects: the first match and every group
// must agree at every offset tried, with the search shortcuts on and off.
//
// The generator writes only the syntax the two engines read alike and maps TRegex's defaults
// onto PCRE2's options (s: DOTALL; "$" and "\Z": the very end, DOLLAR_ENDONLY and \z;
// m: MULTILINE with NEWLINE_ANYCRLF and ALT_CIRCUMFLEX; -g: UNGREEDY; \s: an explicit class
// without VT). PCRE2 is run anchored at each start position in turn, since its own scan
// skips a start at the LF of a CR LF pair.
//
// Differences that remain, each left out of the comparison for its reason (the comparison
// in Oracle.cpp recognises the last two and reports them as excluded):
//  - patterns TRegex refuses to compile (a quantified piece that may be empty, "(a|)*",
//    error 106): PCRE2 accepts them, so there is no answer to compare. The generator
//    avoids writing them.
//  - TRegex ends with 1017 (or 1016) where PCRE2 answers, or PCRE2 reaches its own match,
//    depth or heap limit: the pattern backtracks exponentially even on a short subject, and
//    the two engines' bounds count different things.
//  - the same whole match but different groups, in a pattern that repeats a group that can
//    match empty text: TRegex ends a loop at an optional pass that consumed nothing and keeps
//    its captures, while PCRE2 compiles a counted repeat into copies of the group and treats
//    an empty copy its own way. In "1((b{0,1}|aac){2}){0,2}b" on "1aacb" TRegex gives group 1
//    as the outer loop's last pass, empty, at "b"; PCRE2 drops that pass and keeps "aac".
#include <gtest/gtest.h>

#include "Oracle.h"

using namespace tregex;

namespace {

struct Tally {
  int compared = 0;
  int refused = 0;
  int excluded = 0;
};

void RunSeeds(uint64_t first, int count, bool shortcuts, Tally& tally,
              TExecutorChoice executor = TExecutorChoice::kPlanned) {
  for (int i = 0; i < count; ++i) {
    tvf_oracle::ByteSource source(first + static_cast<uint64_t>(i));
    const tvf_oracle::Case c = tvf_oracle::GenerateCase(source);
    const tvf_oracle::Verdict v = tvf_oracle::CompareWithPcre2(c, shortcuts, executor);
    if (v.kind == tvf_oracle::Verdict::kRefused) {
      ++tally.refused;
      continue;
    }
    ++tally.compared;
    if (v.kind == tvf_oracle::Verdict::kExcluded) {
      ++tally.excluded;
      continue;
    }
    ASSERT_EQ(v.kind, tvf_oracle::Verdict::kAgree) << "seed " << first + i << ": " << v.detail;
  }
}

TEST(Differential, AgreesWithPcre2) {
  Tally tally;
  RunSeeds(1, 30000, true, tally);
  // Most generated patterns must compile, or the comparison would test little.
  EXPECT_GT(tally.compared, tally.refused * 4);
  // The known differences are rare corners; many of them would mean a class has grown.
  EXPECT_LT(tally.excluded * 200, tally.compared);
}

TEST(Differential, AgreesWithPcre2WithoutSearchShortcuts) {
  Tally tally;
  RunSeeds(1000001, 15000, false, tally);
  EXPECT_GT(tally.compared, tally.refused * 4);
  // The known differences are rare corners; many of them would mean a class has grown.
  EXPECT_LT(tally.excluded * 200, tally.compared);
}

// The executors over the NFA against PCRE2 on their own (a program without an NFA runs on the
// backtracker, as it does whatever the choice).
TEST(Differential, PikeVMAgreesWithPcre2) {
  Tally tally;
  RunSeeds(3000001, 15000, true, tally, TExecutorChoice::kPikeVM);
  EXPECT_GT(tally.compared, tally.refused * 4);
  EXPECT_LT(tally.excluded * 200, tally.compared);
}

TEST(Differential, NfaBacktrackerAgreesWithPcre2) {
  Tally tally;
  RunSeeds(4000001, 15000, true, tally, TExecutorChoice::kNfaBacktrack);
  EXPECT_GT(tally.compared, tally.refused * 4);
  EXPECT_LT(tally.excluded * 200, tally.compared);
}

TEST(Differential, DfaAgreesWithPcre2) {
  Tally tally;
  RunSeeds(5000001, 15000, true, tally, TExecutorChoice::kDfa);
  EXPECT_GT(tally.compared, tally.refused * 4);
  EXPECT_LT(tally.excluded * 200, tally.compared);
}

TEST(Differential, ShortcutsNeverChangeAnAnswer) {
  // Also patterns PCRE2 cannot judge: errors and refusals must be the same both ways.
  for (uint64_t seed = 2000001; seed < 2015001; ++seed) {
    tvf_oracle::ByteSource source(seed);
    const tvf_oracle::Case c = tvf_oracle::GenerateCase(source);
    for (int32_t offset : c.offsets) {
      const auto with = tvf_test::RunTRegex(c.pattern, c.modifiers, c.subject, offset, true);
      const auto without = tvf_test::RunTRegex(c.pattern, c.modifiers, c.subject, offset, false);
      ASSERT_EQ(with.Describe(), without.Describe())
          << "seed " << seed << ": " << tvf_oracle::DescribeCase(c) << " offset " << offset;
    }
  }
}

// Patterns that open with a group of one repeated set, a separator and the group's
// back-reference, where the start loop tries only the starts whose text stands again behind
// the separator: on every subject of a small alphabet (cases, digits, separators of either
// kind) and from every offset, the first match and its groups are PCRE2's.
TEST(Differential, RepeatedTextAgreesWithPcre2) {
  const char* const patterns[][2] = {
      {"(\\w+)\\s+\\1", "(\\w+)[ \\t\\n\\r\\f]+\\1"},
      {"(?i)(\\w+)\\s+\\1", "(?i)(\\w+)[ \\t\\n\\r\\f]+\\1"},
      {"(\\w{2,3})\\s{1,2}\\1", "(\\w{2,3})[ \\t\\n\\r\\f]{1,2}\\1"},
      {"(\\w+?) \\1", "(\\w+?) \\1"},
      {"\\b(\\d+)-\\1\\b", "\\b(\\d+)-\\1\\b"},
      {"([ab]+)[^ab]\\1B", "([ab]+)[^ab]\\1B"},
      {"(?i)([a-b]*)\\d\\1", "(?i)([a-b]*)\\d\\1"},
      {"(\\w)\\s\\1(\\w*)", "(\\w)[ \\t\\n\\r\\f]\\1(\\w*)"},
  };
  const char alphabet[] = "abAB1- \t";
  const uint32_t defaults = modCyrillicRanges | modSingleLine | modGreedy;
  tvf_oracle::ByteSource source(77);
  for (const auto& p : patterns) {
    for (int round = 0; round < 1500; ++round) {
      std::string subject;
      const uint32_t length = source.Below(20);
      for (uint32_t i = 0; i < length; ++i) subject += alphabet[source.Below(sizeof alphabet - 1)];
      for (int32_t offset = 1; offset <= static_cast<int32_t>(length) + 1; ++offset) {
        const std::string theirs = tvf_oracle::RunPcre2(p[1], defaults, subject, offset).Describe();
        ASSERT_EQ(tvf_test::RunTRegex(p[0], defaults, subject, offset, true).Describe(), theirs)
            << p[0] << " on \"" << subject << "\" from " << offset;
      }
    }
  }
}

TEST(Differential, FuzzerBytesGiveCasesToo) {
  // The fuzzers feed their bytes through the same generator; running out of bytes must give
  // the smallest choices, not garbage.
  const uint8_t bytes[] = {0, 0, 0, 0, 0, 0};
  tvf_oracle::ByteSource source(bytes, sizeof bytes);
  const tvf_oracle::Case c = tvf_oracle::GenerateCase(source);
  EXPECT_FALSE(c.pattern.empty());
  EXPECT_EQ(tvf_oracle::CompareWithPcre2(c, true).kind, tvf_oracle::Verdict::kAgree)
      << tvf_oracle::DescribeCase(c);
}

}  // namespace
