// The shapes a backtracker answers slowly, through TRegex, on subjects of 10 to 100 MB (a tenth
// under the sanitizers): each ends with its true answer, never 1016 or 1017. The executor that
// answered, the time and the peak memory of the process are printed for the record.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "Regex.h"
#include "SearchOutcome.h"
#include "StressSupport.h"

using namespace tregex;

namespace {

using tvf_stress::kSanitized;

std::string Repeat(const std::string& unit, std::size_t bytes) {
  std::string s;
  s.reserve(bytes + unit.size());
  while (s.size() < bytes) s += unit;
  return s;
}

std::size_t Megabytes(std::size_t n) { return (kSanitized ? n / 10 : n) << 20; }

void Check(const char* pattern, const std::string& subject, const tvf_test::Outcome& expected) {
  TRegex re;
  re.SetExpression(pattern);
  re.SetInputString(subject);
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(tvf_test::Run(re), expected) << pattern;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("/%s/ on %zu bytes: %s by %s in %.2f s; process peak %ld KiB\n", pattern,
              subject.size(), expected.Describe().c_str(), re.LastExecutor(), seconds,
              static_cast<long>(usage.ru_maxrss));
}

TEST(LargeShapes, OptionalGroupBeforeARun) {
  Check("(ab)?a*[cd]", std::string(Megabytes(10), 'a') + "b", tvf_test::Outcome::NoMatch());
}

TEST(LargeShapes, NestedQuantifiers) {
  const std::string subject(Megabytes(10), 'x');
  Check("(x+x+)+y", subject + "!y", tvf_test::Outcome::NoMatch());
  Check("(x+x+)+y", subject + "y",
        tvf_test::Outcome::Match(1, static_cast<int32_t>(subject.size()) + 1));
}

TEST(LargeShapes, WordsAndSpacesBeforePunctuation) {
  Check("^(\\w+\\s?)*$", Repeat("alpha bravo ", Megabytes(10)) + "!", tvf_test::Outcome::NoMatch());
}

TEST(LargeShapes, DotStarBetweenTwoWordsOnALog) {
  Check("ERROR.*timeout", "timeout\n" + Repeat("ERROR in module\n", Megabytes(10)),
        tvf_test::Outcome::NoMatch());
}

TEST(LargeShapes, AlternationInALoopOnAHundredMegabytes) {
  // The whole subject is the match: every character a pass of the loop.
  const std::string subject = Repeat("ab", Megabytes(100)) + "c";
  Check("(a|b)*c", subject, tvf_test::Outcome::Match(1, static_cast<int32_t>(subject.size())));
}

}  // namespace
