// The Pike VM and the DFA over subjects of 10 to 100 MB (a tenth of that under the
// sanitizers), where the backtracker alone ends with its bound errors: each search gives its
// true answer, the VM holds no more memory after it than the automaton sized it to, and the
// DFA's caches stay inside their budget. The peak memory of the process is printed for the
// record.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "ExecutorSupport.h"
#include "StressSupport.h"

using namespace tregex;

namespace {

using tvf_exec::Repeat;
using tvf_stress::kSanitized;

void Check(const std::string& pattern, const std::string& subject, const char* expected) {
  tvf_exec::TRegexView re;
  tvf_exec::Configure(re, tvf_exec::Modifiers(""), pattern, subject);
  std::string reason;
  const std::unique_ptr<TNfa> nfa = tvf_exec::BuildNfa(re, reason);
  ASSERT_TRUE(nfa) << reason;
  TPikeVM pike(*nfa);
  const std::size_t held = pike.MemoryBytes();
  EXPECT_EQ(tvf_exec::RunExecutor(pike, re, 1).Describe(), expected);
  EXPECT_EQ(pike.MemoryBytes(), held);
  const std::unique_ptr<TLazyDfa> dfa = TLazyDfa::Build(*nfa, reason);
  ASSERT_TRUE(dfa) << reason;
  TDfaExecutor byDfa(*nfa, *dfa);
  EXPECT_EQ(tvf_exec::RunExecutor(byDfa, re, 1).Describe(), expected);
  const TLazyDfa::TStats st = dfa->Stats();
  EXPECT_EQ(st.gaveUp, 0);
  EXPECT_LE(st.forwardBytes, TLazyDfa::kDefaultCacheBytes);
  EXPECT_LE(st.reverseBytes, TLazyDfa::kDefaultCacheBytes);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "/%s/ on %zu bytes: %d states, the VM holds %zu bytes, the DFA %zu (%lld + %lld states); "
      "process peak %ld KiB\n",
      pattern.c_str(), subject.size(), nfa->StateCount(), held, dfa->MemoryBytes(),
      static_cast<long long>(st.forwardStates), static_cast<long long>(st.reverseStates),
      static_cast<long>(usage.ru_maxrss));
}

TEST(ExecutorLarge, AlternationInALoopMatchesTheWholeSubject) {
  if (kSanitized) {
    Check("(a|b)*c", Repeat("ab", 5000000) + "c", "match 0:1+10000001 1:10000000+1");
  } else {
    Check("(a|b)*c", Repeat("ab", 50000000) + "c", "match 0:1+100000001 1:100000000+1");
  }
}

TEST(ExecutorLarge, NestedQuantifiersFindNothing) {
  Check("(x+x+)+y", "y" + std::string(kSanitized ? 1000000 : 10000000, 'x'), "no match");
}

TEST(ExecutorLarge, WordsBeforePunctuationFindNothing) {
  // "alpha bravo " repeated: 12 characters a time.
  Check("^(\\w+\\s?)*$", Repeat("alpha bravo ", kSanitized ? 100000 : 1000000) + "!", "no match");
}

}  // namespace
