// The lazy DFA on its own: the byte classes it makes, the bounds its forward, reverse and
// anchored runs find (assertions at both ends of the subject and before the first start, the
// paired separator, a NUL ending the subject, a range of starts that ends early), the settings
// it refuses, and its cache: cleared and still answering, giving up with the first start it
// did not decide, and never holding more than its budget.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "ExecutorSupport.h"

using namespace tregex;

namespace {

using tvf_exec::Repeat;
using tvf_exec::TDfaExecutor;
using tvf_exec::TRegexView;

struct TBuilt {
  std::unique_ptr<TNfa> nfa;
  std::unique_ptr<TLazyDfa> dfa;
  std::string reason;  // the NFA's or the DFA's refusal
};

TBuilt Build(TRegexView& re, std::size_t cacheBytes = TLazyDfa::kDefaultCacheBytes,
             std::size_t cacheCap = 0) {
  TBuilt b;
  b.nfa = tvf_exec::BuildNfa(re, b.reason);
  if (b.nfa) b.dfa = TLazyDfa::Build(*b.nfa, b.reason, cacheBytes, cacheCap);
  return b;
}

// The classes in order, each as the set of its bytes.
std::string Classes(const TLazyDfa& dfa) {
  std::string out;
  for (int32_t k = 0; k < dfa.ClassCount(); ++k) {
    TCharSet set;
    for (int c = 0; c < 256; ++c) {
      if (dfa.ClassOf(static_cast<uint8_t>(c)) == k) set.Add(static_cast<uint8_t>(c));
    }
    out += (k ? " " : "") + DescribeCharSet(set.bits);
  }
  return out;
}

struct ClassRow {
  const char* pattern;
  const char* expected;
};

std::ostream& operator<<(std::ostream& os, const ClassRow& r) {
  return os << "/" << r.pattern << "/";
}

class DfaClasses : public ::testing::TestWithParam<ClassRow> {};

TEST_P(DfaClasses, TellApartWhatTheStatesTellApart) {
  TRegexView re;
  tvf_exec::Configure(re, tvf_exec::Modifiers(""), GetParam().pattern, "");
  const TBuilt b = Build(re);
  ASSERT_TRUE(b.dfa) << b.reason;
  EXPECT_EQ(Classes(*b.dfa), GetParam().expected);
}

// Bytes no set tells apart share a class however far apart they lie; a word boundary splits the
// word characters off, the multi-line anchors the separators and the pair's two characters.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Patterns, DfaClasses, ::testing::Values(
    ClassRow{"a|bc", "[\\x00-`d-\\xFF] [a] [b] [c]"},
    ClassRow{"[a-z]+ing", "[\\x00-`{-\\xFF] [a-fhj-mo-z] [g] [i] [n]"},
    ClassRow{"\\bx", "[\\x00-/:-@[-\\^`{-\\xFF] [0-9A-Z_a-wyz] [x]"},
    ClassRow{"(?m)^a", "[\\x00-\\x09\\x0B\\x0C\\x0E-`b-\\xFF] [\\x0A] [\\x0D] [a]"},
    ClassRow{"(?-s).", "[\\x00-\\x09\\x0B\\x0C\\x0E-\\xFF] [\\x0A\\x0D]"},
    ClassRow{".", "[\\x00-\\xFF]"}));
// clang-format on

// Every byte a class of its own: the last class is column 256, past what a byte holds.
TEST(DfaClassesAll, EveryByteItsOwnClass) {
  std::string pattern;
  for (int c = 1; c < 256; ++c) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%s\\x%02X", c > 1 ? "|" : "", c);
    pattern += hex;
  }
  TRegexView re;
  tvf_exec::Configure(re, tvf_exec::Modifiers(""), pattern, "ab\xFF");
  const TBuilt b = Build(re);
  ASSERT_TRUE(b.dfa) << b.reason;
  EXPECT_EQ(b.dfa->ClassCount(), 256);
  EXPECT_EQ(b.dfa->ClassOf(0xFF), 255);
  const char* s = re.Subject();
  const char* end = s + re.SubjectLength();
  const char* begin = nullptr;
  const char* finish = nullptr;
  ASSERT_EQ(b.dfa->FindBounds({s, end, s + 2, end}, &begin, &finish, nullptr), TExecResult::kMatch);
  EXPECT_EQ(begin - s, 2);
  EXPECT_EQ(finish - s, 3);
}

struct BoundsRow {
  const char* pattern;
  std::string subject;
  int32_t from;          // 0-based, the first start
  int32_t last;          // 0-based, the last start; -1 for the subject's end
  const char* bounds;    // "B..E" of the leftmost-first match (0-based), or "none"
  const char* anchored;  // the end of the match that begins at `from`, or "none"
};

std::ostream& operator<<(std::ostream& os, const BoundsRow& r) {
  return os << "/" << r.pattern << "/ on \"" << tvf_exec::Escaped(r.subject) << "\" from " << r.from
            << " to " << r.last;
}

class DfaBounds : public ::testing::TestWithParam<BoundsRow> {};

TEST_P(DfaBounds, ForwardReverseAndAnchored) {
  const BoundsRow& r = GetParam();
  TRegexView re;
  tvf_exec::Configure(re, tvf_exec::Modifiers(""), r.pattern, r.subject);
  const TBuilt b = Build(re);
  ASSERT_TRUE(b.dfa) << b.reason;
  const char* s = re.Subject();
  const char* end = s + re.SubjectLength();
  const TSearchRange range{s, end, s + r.from, r.last < 0 ? end : s + r.last};
  const auto text = [s](TExecResult result, const char* begin, const char* finish) {
    if (result == TExecResult::kNoMatch) return std::string("none");
    if (result == TExecResult::kGaveUp) return std::string("gave up");
    return (begin ? std::to_string(begin - s) + ".." : std::string()) + std::to_string(finish - s);
  };
  const char* begin = nullptr;
  const char* finish = nullptr;
  const char* resume = nullptr;
  const TExecResult bounded = b.dfa->FindBounds(range, &begin, &finish, &resume);
  EXPECT_EQ(text(bounded, begin, finish), r.bounds);
  const std::string bounds = r.bounds;
  const TExecResult ended = b.dfa->FindEnd(range, &finish, &resume);
  EXPECT_EQ(text(ended, nullptr, finish),
            bounds == "none" ? bounds : bounds.substr(bounds.find("..") + 2));
  EXPECT_EQ(b.dfa->Exists(range, &resume),
            bounds == "none" ? TExecResult::kNoMatch : TExecResult::kMatch);
  const TExecResult anchored = b.dfa->FindAnchoredEnd(range, &finish);
  EXPECT_EQ(text(anchored, nullptr, finish), r.anchored);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Order, DfaBounds, ::testing::Values(
    BoundsRow{"a|ab", "ab", 0, -1, "0..1", "1"},
    BoundsRow{"ab|a", "ab", 0, -1, "0..2", "2"},
    // The later start's "c" ends first, but the earlier start's way has priority over it.
    BoundsRow{"abcd|c", "abcd", 0, -1, "0..4", "4"},
    BoundsRow{"abcd|c", "abce", 0, -1, "2..3", "none"},
    BoundsRow{"a+?", "aaa", 0, -1, "0..1", "1"},
    BoundsRow{"a*", "baa", 0, -1, "0..0", "0"},
    BoundsRow{"a*", "baa", 1, -1, "1..3", "3"},
    BoundsRow{"x*", "", 0, -1, "0..0", "0"},
    BoundsRow{"a.*b", "axbyb", 0, -1, "0..5", "5"},
    BoundsRow{"a.*?b", "axbyb", 0, -1, "0..3", "3"},
    BoundsRow{"(a|b)*c", "abxabc", 0, -1, "3..6", "none"},
    // The reverse run stops at the first start: the run of "a" before it is not the match's.
    BoundsRow{"a*b", "aaab", 2, -1, "2..4", "4"},
    BoundsRow{"(?i)k", "xK", 0, -1, "1..2", "none"},
    BoundsRow{"Holmes.{0,3}Watson|Watson", "xx Watson Holmes Watson", 0, -1, "3..9", "none"}));

// Every assertion at the subject's start and end, and reading the character before the first
// start; the line forms with CR LF as one separator and a lone CR or LF.
INSTANTIATE_TEST_SUITE_P(Assertions, DfaBounds, ::testing::Values(
    BoundsRow{"\\Aa", "aa", 0, -1, "0..1", "1"},
    BoundsRow{"\\Aa|b\\Z", "aab", 1, -1, "2..3", "none"},
    BoundsRow{"a\\Z", "aa", 0, -1, "1..2", "none"},
    BoundsRow{"\\Z", "abc", 0, -1, "3..3", "none"},
    BoundsRow{"$", "ab", 0, -1, "2..2", "none"},
    BoundsRow{"^", "ab", 1, -1, "none", "none"},
    BoundsRow{"^$", "", 0, -1, "0..0", "0"},
    BoundsRow{"\\b", "", 0, -1, "none", "none"},
    BoundsRow{"\\B", "", 0, -1, "0..0", "0"},
    BoundsRow{"\\b", "a", 0, -1, "0..0", "0"},
    BoundsRow{"\\ba", "a", 0, -1, "0..1", "1"},
    BoundsRow{"\\b", "ab", 1, -1, "2..2", "none"},
    BoundsRow{"\\B", "ab ", 2, -1, "3..3", "none"},
    BoundsRow{"\\bb", "ab", 1, -1, "none", "none"},
    BoundsRow{"\\bb", " b", 1, -1, "1..2", "2"},
    BoundsRow{"\\Bb", "ab", 1, -1, "1..2", "2"},
    BoundsRow{"(?m)^", "", 0, -1, "0..0", "0"},
    BoundsRow{"(?m)$", "", 0, -1, "0..0", "0"},
    BoundsRow{"(?m)^", "a\r\nb", 1, -1, "3..3", "none"},
    BoundsRow{"(?m)^b", "a\nb", 2, -1, "2..3", "3"},
    BoundsRow{"(?m)^", "a\r\n", 1, -1, "3..3", "none"},
    BoundsRow{"(?m)$", "a\r\nb", 0, -1, "1..1", "none"},
    BoundsRow{"(?m)$", "a\r\nb", 2, -1, "4..4", "none"},
    BoundsRow{"(?m)$", "a\r\n", 2, -1, "3..3", "none"},
    BoundsRow{"(?m)^$", "a\n\nb", 0, -1, "2..2", "none"},
    BoundsRow{"(?m)a$", "a\r", 0, -1, "0..1", "1"},
    BoundsRow{"(?-s).+", "a\r\nb", 0, -1, "0..1", "1"},
    BoundsRow{"(?-s).+", "\r\r\n", 0, -1, "none", "none"}));

// Starts end at the range's last one while a match runs on; a NUL ends the subject.
INSTANTIATE_TEST_SUITE_P(Range, DfaBounds, ::testing::Values(
    BoundsRow{"b", "aab", 0, 1, "none", "none"},
    BoundsRow{"b", "aab", 0, 2, "2..3", "none"},
    BoundsRow{"\\bab+", "xab abbb", 1, 4, "4..8", "none"},
    BoundsRow{"\\bab+", "xab abbb", 1, 3, "none", "none"},
    BoundsRow{"a+", "aaa", 1, 1, "1..3", "3"},
    BoundsRow{"$", std::string("ab\0cd", 5), 0, -1, "2..2", "none"},
    BoundsRow{"c", std::string("ab\0cd", 5), 0, -1, "none", "none"}));
// clang-format on

struct RefusalRow {
  const char* pattern;
  std::string pair;
  const char* reason;  // "" where the DFA takes the program
};

std::ostream& operator<<(std::ostream& os, const RefusalRow& r) {
  return os << "/" << r.pattern << "/ pair \"" << tvf_exec::Escaped(r.pair) << "\"";
}

class DfaRefusal : public ::testing::TestWithParam<RefusalRow> {};

TEST_P(DfaRefusal, OnlyWhereARuleLooksTwoCharactersAway) {
  const RefusalRow& r = GetParam();
  TRegexView re;
  re.SetLinePairedSeparator(r.pair);
  tvf_exec::Configure(re, tvf_exec::Modifiers(""), r.pattern, "");
  const TBuilt b = Build(re);
  ASSERT_TRUE(b.nfa) << b.reason;
  EXPECT_EQ(b.dfa ? "" : b.reason, r.reason);
}

constexpr const char* kHead = "the paired separator's head is not a line separator";
constexpr const char* kTail = "the paired separator's tail is not a line separator";

// The separators are CR and LF throughout.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Pairs, DfaRefusal, ::testing::Values(
    RefusalRow{"(?m)^$", "\r\n", ""},
    RefusalRow{"(?m)^$", "\n\r", ""},
    RefusalRow{"(?m)^$", "", ""},
    RefusalRow{"(?-s).", "\r\n", ""},
    RefusalRow{"(?m)$", "ab", kHead},
    RefusalRow{"(?-s).", "ab", kHead},
    RefusalRow{"(?m)^", "ab", kTail},
    RefusalRow{"(?m)$", "\na", ""},
    RefusalRow{"(?m)^", "\na", kTail},
    RefusalRow{"(?m)^", "a\n", ""},
    RefusalRow{"(?m)$", "a\n", kHead},
    RefusalRow{"(?m)^", std::string("\n\0", 2), ""},   // no tail: the pair is never met
    RefusalRow{".\\bx", "ab", ""}));                     // single-line ".", no line rule
// clang-format on

// The log of a search over a long subject with a cache far too small for the automaton.
std::string Letters(int32_t count, uint32_t seed) {
  std::string s;
  for (int32_t i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    s += (seed >> 16) & 1 ? 'a' : 'b';
  }
  return s;
}

// Each letter from k to p begins a run of "a" that the automaton follows in one or two states
// of its own: a cache of a few states is cleared at most letters, but every state it makes
// serves hundreds of bytes, so the search goes on to the one match at the end.
TEST(DfaCache, ClearedOftenAndStillAnswering) {
  std::string pattern, subject;
  for (const char* l = "klmnop"; *l; ++l) {
    pattern +=
        std::string(pattern.empty() ? "" : "|") + *l + "a*" + static_cast<char>(*l - 'a' + 'A');
  }
  for (int round = 0; round < 20; ++round) {
    for (const char* l = "klmnop"; *l; ++l) subject += *l + std::string(300, 'a');
  }
  subject += "paaaP";  // at 20 * 6 * 301 = 36120
  TRegexView re;
  tvf_exec::Configure(re, tvf_exec::Modifiers(""), pattern, subject);
  const TBuilt b = Build(re, 512);
  ASSERT_TRUE(b.dfa) << b.reason;
  const char* s = re.Subject();
  const char* end = s + re.SubjectLength();
  const char* begin = nullptr;
  const char* finish = nullptr;
  const char* resume = nullptr;
  ASSERT_EQ(b.dfa->FindBounds({s, end, s, end}, &begin, &finish, &resume), TExecResult::kMatch);
  EXPECT_EQ(begin - s, 36120);
  EXPECT_EQ(finish - s, 36125);
  const TLazyDfa::TStats st = b.dfa->Stats();
  EXPECT_GE(st.forwardClears, TDfaCache::kMinClears);
  EXPECT_EQ(st.gaveUp, 0);
  EXPECT_LE(st.forwardBytes, 512u);
  EXPECT_LE(st.reverseBytes, 512u);
}

// "x[ab]*a[ab]{6}c" needs a state for each of the 128 ways the last seven letters can be:
// on random letters a small cache makes a state for nearly every byte and gives up. The
// automaton saw nothing alive before the "x", so the search is to go on from there; the Pike VM
// does, and finds the match the default cache finds itself.
TEST(DfaCache, GivesUpWithTheFirstStartNotDecided) {
  std::string letters = Letters(4000, 1);
  letters[letters.size() - 7] = 'a';
  const std::string subject = std::string(1000, 'z') + "x" + letters + "c";  // 5002 characters
  TRegexView re;
  tvf_exec::Configure(re, tvf_exec::Modifiers(""), "x[ab]*a[ab]{6}c", subject);
  const TBuilt small = Build(re, 4096);
  ASSERT_TRUE(small.dfa) << small.reason;
  const char* s = re.Subject();
  const char* end = s + re.SubjectLength();
  const TSearchRange range{s, end, s, end};
  const char* begin = nullptr;
  const char* finish = nullptr;
  const char* resume = nullptr;
  ASSERT_EQ(small.dfa->FindBounds(range, &begin, &finish, &resume), TExecResult::kGaveUp);
  EXPECT_EQ(resume - s, 1000);
  EXPECT_EQ(small.dfa->Stats().gaveUp, 1);
  EXPECT_GE(small.dfa->Stats().forwardClears, TDfaCache::kMinClears);
  EXPECT_LE(small.dfa->Stats().forwardBytes, 4096u);
  // The runs that find only the end, or only whether a match exists, give up at that start too.
  for (const bool exists : {false, true}) {
    const TBuilt fresh = Build(re, 4096);
    resume = nullptr;
    const TExecResult r =
        exists ? fresh.dfa->Exists(range, &resume) : fresh.dfa->FindEnd(range, &finish, &resume);
    EXPECT_EQ(r, TExecResult::kGaveUp) << exists;
    ASSERT_NE(resume, nullptr) << exists;
    EXPECT_EQ(resume - s, 1000) << exists;
  }

  // The executor passes the give-up on; the Pike VM takes the search on from the point given.
  TDfaExecutor executor(*small.nfa, *small.dfa);
  TGroupSlots slots;
  EXPECT_EQ(executor.Search(range, slots, &resume), TExecResult::kGaveUp);
  EXPECT_EQ(resume - s, 1000);
  TPikeVM pike(*small.nfa);
  ASSERT_EQ(pike.Search({s, end, resume, end}, slots, nullptr), TExecResult::kMatch);
  EXPECT_EQ(slots.begin[0] - s, 1000);
  EXPECT_EQ(slots.end[0] - s, 5002);

  const TBuilt roomy = Build(re);
  ASSERT_TRUE(roomy.dfa) << roomy.reason;
  ASSERT_EQ(roomy.dfa->FindBounds(range, &begin, &finish, &resume), TExecResult::kMatch);
  EXPECT_EQ(begin - s, 1000);
  EXPECT_EQ(finish - s, 5002);
  EXPECT_EQ(roomy.dfa->Stats().gaveUp, 0);

  // With room to grow, the small cache doubles its budget where it thrashes, and at 64 KiB
  // holds the automaton's states: the DFA answers alone.
  const TBuilt growing = Build(re, 4096, 64 << 10);
  ASSERT_TRUE(growing.dfa) << growing.reason;
  ASSERT_EQ(growing.dfa->FindBounds(range, &begin, &finish, &resume), TExecResult::kMatch);
  EXPECT_EQ(begin - s, 1000);
  EXPECT_EQ(finish - s, 5002);
  EXPECT_EQ(growing.dfa->Stats().gaveUp, 0);
  EXPECT_GE(growing.dfa->Stats().forwardGrows, 1);
  EXPECT_LE(growing.dfa->Stats().forwardBytes, std::size_t(64) << 10);
}

// A cache at its cap that still makes a state at nearly every byte weighs itself against the
// Pike VM, which steps the NFA states alive at each byte: where those are little more than the
// automaton's kernel ("[ab]*a[ab]{12}c") the Pike VM costs less and the DFA gives up; where a
// kernel's walk passes many states that take no byte (the groups and choices of
// "((((a|b))))*a..."), making states costs less and the DFA goes on.
TEST(DfaCache, AtItsCapWeighsThePikeVM) {
  const std::string subject = Letters(20000, 3) + "c";
  const struct {
    const char* pattern;
    TExecResult result;
  } rows[] = {
      {"[ab]*a[ab]{12}c", TExecResult::kGaveUp},
      {"((((((a|b)))))*)a((a|b)){12}c", TExecResult::kMatch},
  };
  for (const auto& row : rows) {
    TRegexView re;
    tvf_exec::Configure(re, tvf_exec::Modifiers(""), row.pattern, subject);
    const TBuilt b = Build(re, 4096, 16 << 10);
    ASSERT_TRUE(b.dfa) << b.reason;
    const char* end = re.Subject() + re.SubjectLength();
    const char* found[3] = {};  // the match's begin and end, where the search is to go on
    EXPECT_EQ(
        b.dfa->FindBounds({re.Subject(), end, re.Subject(), end}, &found[0], &found[1], &found[2]),
        row.result)
        << row.pattern;
    const TLazyDfa::TStats st = b.dfa->Stats();
    EXPECT_GE(st.forwardGrows, 1) << row.pattern;
    EXPECT_GE(st.forwardClears, TDfaCache::kMinClears) << row.pattern;
  }
}

// The reverse run over a long match of "(a[ab]{0,12}b|b[ab]{0,12}a){30}" makes a state at
// nearly every byte, each over many times the NFA states the forward run keeps alive: a cache
// that may grow weighs itself before it is full and gives up, for the Pike VM to take the
// search from its start, where the forward run alone finds the match's end. A cache that may
// not grow never weighs itself, and answers.
TEST(DfaCache, TheReverseCacheWeighsItselfEarly) {
  TRegexView re;
  tvf_exec::Configure(re, tvf_exec::Modifiers(""), "(a[ab]{0,12}b|b[ab]{0,12}a){30}",
                      Letters(20000, 5));
  const char* end = re.Subject() + re.SubjectLength();
  const TSearchRange range{re.Subject(), end, re.Subject(), end};
  const char* found[3] = {};  // the match's begin and end, where the search is to go on
  const TBuilt growing = Build(re, TLazyDfa::kDefaultCacheBytes, TLazyDfa::kDefaultCacheCap);
  ASSERT_TRUE(growing.dfa) << growing.reason;
  EXPECT_EQ(growing.dfa->FindEnd(range, &found[1], &found[2]), TExecResult::kMatch);
  EXPECT_EQ(growing.dfa->FindBounds(range, &found[0], &found[1], &found[2]), TExecResult::kGaveUp);
  EXPECT_EQ(found[2], re.Subject());
  EXPECT_LT(growing.dfa->Stats().reverseStates, 1000);
  const TBuilt fixed = Build(re);
  ASSERT_TRUE(fixed.dfa) << fixed.reason;
  EXPECT_EQ(fixed.dfa->FindBounds(range, &found[0], &found[1], &found[2]), TExecResult::kMatch);
}

// A way that can reach a match only through "^" outside (?m) is dead past the subject's first
// position: the forward run drops it, and ends once the match's end is known, rather than read
// to the subject's end behind it.
TEST(DfaCache, WaysThatNeedTheStartEndPastIt) {
  TRegexView re;
  tvf_exec::Configure(re, tvf_exec::Modifiers(""), "[ab]*^b|ab", "ab" + std::string(100000, 'a'));
  const TBuilt b = Build(re);
  ASSERT_TRUE(b.dfa) << b.reason;
  const char* end = re.Subject() + re.SubjectLength();
  const char* found[3] = {};
  ASSERT_EQ(
      b.dfa->FindBounds({re.Subject(), end, re.Subject(), end}, &found[0], &found[1], &found[2]),
      TExecResult::kMatch);
  EXPECT_EQ(found[0] - re.Subject(), 0);
  EXPECT_EQ(found[1] - re.Subject(), 2);
  EXPECT_LE(b.dfa->LastScanned(), 4);
}

// A cache that holds the automaton makes its states once: a second search over the same
// subject makes none.
TEST(DfaCache, KeepsItsStatesFromOneSearchToTheNext) {
  TRegexView re;
  tvf_exec::Configure(re, tvf_exec::Modifiers(""), "\\w+\\s+Holmes",
                      Repeat("Sherlock Holmes and Doctor Watson. ", 200));
  const TBuilt b = Build(re);
  ASSERT_TRUE(b.dfa) << b.reason;
  const char* s = re.Subject();
  const char* end = s + re.SubjectLength();
  const auto findAll = [&] {
    int32_t n = 0;
    for (const char* from = s; from <= end;) {
      const char* begin = nullptr;
      const char* finish = nullptr;
      if (b.dfa->FindBounds({s, end, from, end}, &begin, &finish, nullptr) != TExecResult::kMatch)
        break;
      ++n;
      from = finish > begin ? finish : begin + 1;
    }
    return n;
  };
  EXPECT_EQ(findAll(), 200);
  const TLazyDfa::TStats first = b.dfa->Stats();
  EXPECT_EQ(findAll(), 200);
  const TLazyDfa::TStats second = b.dfa->Stats();
  EXPECT_EQ(second.forwardStates, first.forwardStates);
  EXPECT_EQ(second.reverseStates, first.reverseStates);
  EXPECT_EQ(second.forwardClears + second.reverseClears, 0);
}

}  // namespace
