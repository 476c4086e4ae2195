// The prefilters: leftmost-first hits on fixed cases, agreement with the plain reference on
// generated literal sets, subjects and companions, every vector path forced on and off.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <map>
#include <set>

#include "PrefilterCases.h"
#include "Regex.h"
#include "prefilter/TwoWay.h"

using namespace tregex;

namespace {

using prefiltercases::CpuLevels;
using prefiltercases::HostRuns;
using prefiltercases::MultiLiteralScans;
using prefiltercases::ScansUnderTest;
using prefiltercases::TGenerated;
using prefiltercases::TRandom;
using prefiltercases::TScanUnderTest;

// Bytes placed right before a page that may not be read, so that a scan reading past the end
// of the subject stops the test instead of passing by chance.
class TGuardedBuffer {
 public:
  TGuardedBuffer() {
    page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* p =
        mmap(nullptr, kCapacity + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    base = static_cast<char*>(p);
    if (mprotect(base + kCapacity, page, PROT_NONE) != 0) {
      munmap(base, kCapacity + page);
      base = nullptr;
    }
  }
  ~TGuardedBuffer() {
    if (base) munmap(base, kCapacity + page);
  }
  TGuardedBuffer(const TGuardedBuffer&) = delete;
  TGuardedBuffer& operator=(const TGuardedBuffer&) = delete;

  // A copy of s ending at the guard page; valid until the next call.
  const char* Place(const std::string& s) {
    if (!base || s.size() > kCapacity) return nullptr;
    char* at = base + kCapacity - s.size();
    std::memcpy(at, s.data(), s.size());
    return at;
  }

 private:
  static constexpr std::size_t kCapacity = std::size_t{1} << 20;  // a multiple of every page size
  std::size_t page = 4096;
  char* base = nullptr;
};

// --- Processor features ----------------------------------------------------------------

TEST(CpuFeatures, MatchTheCompilersOwnDetection) {
  const TCpuFeatures& host = HostCpuFeatures();
#if defined(__i386__) || defined(__x86_64__)
  __builtin_cpu_init();
  EXPECT_EQ(host.sse2, __builtin_cpu_supports("sse2") != 0);
  EXPECT_EQ(host.ssse3, __builtin_cpu_supports("ssse3") != 0);
  EXPECT_EQ(host.avx2, __builtin_cpu_supports("avx2") != 0);
#endif
#if defined(__x86_64__)
  EXPECT_TRUE(host.sse2);  // part of the x86-64 base
#endif
  EXPECT_TRUE(!host.avx2 || host.ssse3);
  EXPECT_TRUE(!host.ssse3 || host.sse2);
}

TEST(CpuFeatures, UsableNeverAddsWhatTheHostLacks) {
  const TCpuFeatures& host = HostCpuFeatures();
  const TCpuFeatures all = UsableCpuFeatures(kAllCpuFeatures);
  EXPECT_EQ(all.sse2, host.sse2);
  EXPECT_EQ(all.ssse3, host.ssse3);
  EXPECT_EQ(all.avx2, host.avx2);
  const TCpuFeatures none = UsableCpuFeatures(TCpuFeatures{});
  EXPECT_FALSE(none.sse2 || none.ssse3 || none.avx2);
  const TCpuFeatures some = UsableCpuFeatures(TCpuFeatures{true, false, true});
  EXPECT_FALSE(some.ssse3);
  EXPECT_EQ(some.avx2, host.avx2);
}

// --- Fixed cases --------------------------------------------------------------------------

class ScanTest : public testing::TestWithParam<TScanUnderTest> {
 protected:
  void SetUp() override {
    if (!HostRuns(GetParam().cpu))
      GTEST_SKIP() << GetParam().name << ": this processor lacks the instructions";
  }
};

}  // namespace

// gtest prints a parameter with this instead of its bytes.
void PrintTo(const TScanUnderTest& scan, std::ostream* os) { *os << scan.name; }

namespace {

std::string ScanName(const testing::TestParamInfo<TScanUnderTest>& info) {
  std::string name;
  for (const char c : info.param.name)
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

struct TMultiCase {
  std::vector<TLiteral> literals;
  std::string subject;
  int from;
  int at;  // -1: no hit
  int index;
  int length;
};

TLiteral Cs(const char* s) { return TLiteral{s, false}; }
TLiteral Ci(const char* s) { return TLiteral{s, true}; }

const TMultiCase kMultiCases[] = {
    // A literal hidden behind a longer one that does not finish.
    {{Cs("abcd"), Cs("b")}, "abx", 0, 1, 1, 1},
    // At one start the first in the list wins, not the longest; a longer first one does too.
    {{Cs("ab"), Cs("abcd")}, "xabcd", 0, 1, 0, 2},
    {{Cs("abcd"), Cs("ab")}, "xabcd", 0, 1, 0, 4},
    {{Cs("abcd"), Cs("ab")}, "xabce", 0, 1, 1, 2},
    // The leftmost start wins over the first in the list.
    {{Cs("bc"), Cs("abcd")}, "abcd", 0, 0, 1, 4},
    {{Cs("cd"), Cs("bcd"), Cs("abcd")}, "abcd", 0, 0, 2, 4},
    // A short literal found first, beaten by one that began earlier and ends later.
    {{Cs("abcde"), Cs("bcd"), Cs("c")}, "abcdx", 0, 1, 1, 3},
    {{Cs("aab"), Cs("ab")}, "aaab", 0, 1, 0, 3},
    {{Cs("a"), Cs("aa")}, "baa", 0, 1, 0, 1},
    // The subject's end: nothing runs past it, an empty subject holds nothing.
    {{Cs("xyz")}, "axy", 0, -1, -1, 0},
    {{Cs("a"), Cs("b")}, "", 0, -1, -1, 0},
    {{Cs("yz"), Cs("z")}, "xyz", 0, 1, 0, 2},
    {{Cs("yz"), Cs("z")}, "xyz", 2, 2, 1, 1},
    // Case-insensitive literals beside case-sensitive ones.
    {{Ci("Sherlock"), Cs("holmes")}, "mr HOLMES and SHERLOCK", 0, 14, 0, 8},
    {{Cs("ab"), Ci("AB")}, "xAb", 0, 1, 1, 2},
    {{Ci("ab"), Cs("AB")}, "AB", 0, 0, 0, 2},
    {{Cs("AB"), Ci("ab")}, "aB", 0, 0, 1, 2},
    // High bytes with Windows-1252 companions; sharp s has none.
    {{Ci("\xE9t\xE9")}, "xx\xC9T\xC9", 0, 2, 0, 3},
    {{Ci("\xFF")}, "a\x9F", 0, 1, 0, 1},
    {{Ci("\x9A"), Ci("\xDF")}, "SS\xDF\x8A", 0, 2, 1, 1},
    // An empty literal occurs at the start, unless one before it does.
    {{Cs("b"), Cs(""), Cs("a")}, "ab", 0, 0, 1, 0},
    {{Cs("b"), Cs(""), Cs("a")}, "ab", 1, 1, 0, 1},
    {{Cs("")}, "ab", 2, 2, 0, 0},
};

class MultiLiteralTest : public ScanTest {};

TEST_P(MultiLiteralTest, FixedCases) {
  for (const TMultiCase& c : kMultiCases) {
    const auto find = GetParam().build(c.literals, TCaseCompanion());
    const char* s = c.subject.data();
    const TLiteralHit hit = find(s + c.from, s + c.subject.size());
    const std::string label = prefiltercases::Describe(TGenerated{c.literals, c.subject});
    EXPECT_EQ(hit.at ? hit.at - s : -1, c.at) << label;
    EXPECT_EQ(hit.index, c.index) << label;
    EXPECT_EQ(hit.length, c.length) << label;
  }
}

INSTANTIATE_TEST_SUITE_P(Scans, MultiLiteralTest, testing::ValuesIn(MultiLiteralScans()), ScanName);

struct TFoldedCase {
  const char* literal;
  std::string subject;
  int from;
  int at;  // -1: not found
};

const TFoldedCase kFoldedCases[] = {
    {"sherlock holmes", "Mr. SHERLOCK Holmes.", 0, 4},
    {"sherlock holmes", "sherlock holme", 0, -1},
    {"x-ray", "an X-RAY", 0, 3},
    {"quiet", "QuIeT", 0, 0},
    {"quiet", "QuIeT", 1, -1},
    {"e", "xxE", 0, 2},
    {"\xE9t\xE9", "\xC9T\xE9", 0, 0},
    {"", "abc", 1, 1},
    {"ab", "xab", 2, -1},
};

TEST(FoldedLiteralScan, FixedCasesOnEveryLevel) {
  for (const auto& level : CpuLevels()) {
    if (!HostRuns(level.cpu)) continue;
    for (const TFoldedCase& c : kFoldedCases) {
      const TFoldedLiteralScan scan(c.literal, TCaseCompanion(), level.cpu);
      const char* s = c.subject.data();
      const char* at = scan.Find(s + c.from, s + c.subject.size());
      EXPECT_EQ(at ? at - s : -1, c.at) << level.name << ": " << c.literal << " in " << c.subject;
    }
  }
}

// Which bytes the scan stands on, and the path each level gives; a path the level forbids is
// never taken, and one it allows is.
TEST(FoldedLiteralScan, ChoosesItsBytesAndFollowsTheLevel) {
  const std::map<std::string, std::string> widest = {
      {"plain", "plain"}, {"SSE2", "SSE2"}, {"SSSE3", "SSE2"}, {"AVX2", "AVX2"}};
  for (const auto& level : CpuLevels()) {
    if (!HostRuns(level.cpu)) continue;
    const std::string path = widest.at(level.name);
    const auto describe = [&](const char* literal) {
      return TFoldedLiteralScan(literal, TCaseCompanion(), level.cpu).Describe();
    };
    // '-' has no companion and is rarer than x and X together.
    EXPECT_EQ(describe("x-ray"), "rare byte, memchr");
    EXPECT_EQ(describe("quiet"), "rare byte, " + path);
    EXPECT_EQ(describe("e"), "rare byte, " + path);
    EXPECT_EQ(describe("sherlock holmes"), "pair, " + path);
  }
}

TEST(PackedLiteralScan, FollowsTheLevel) {
  const std::map<std::string, std::string> widest = {
      {"plain", "plain"}, {"SSE2", "plain"}, {"SSSE3", "SSSE3"}, {"AVX2", "AVX2"}};
  for (const auto& level : CpuLevels()) {
    if (!HostRuns(level.cpu)) continue;
    const std::string path = widest.at(level.name);
    EXPECT_EQ(
        TPackedLiteralScan({Cs("Sherlock"), Cs("Holmes")}, TCaseCompanion(), level.cpu).Describe(),
        "packed, 3-byte tables, " + path);
    EXPECT_EQ(TPackedLiteralScan({Cs("ab"), Ci("c")}, TCaseCompanion(), level.cpu).Describe(),
              "packed, 1-byte tables, " + path);
  }
}

TEST(MultiLiteralScan, TakesThePackedScanOnlyWhereFewStartsPassItsTables) {
  std::vector<TLiteral> few = {Cs("Sherlock"), Cs("Holmes"), Cs("Watson")};
  std::vector<TLiteral> many;
  for (int i = 0; i <= TPackedLiteralScan::kMaxLiterals; ++i)
    many.push_back(Cs(("w" + std::to_string(i)).c_str()));
  const TCpuFeatures sse2{true, false, false};
  EXPECT_EQ(TMultiLiteralScan(few, TCaseCompanion(), sse2).Describe().rfind("Aho-Corasick", 0), 0u);
  EXPECT_EQ(TMultiLiteralScan(many).Describe().rfind("Aho-Corasick", 0), 0u);
  if (HostRuns(TCpuFeatures{true, true, false})) {
    EXPECT_EQ(TMultiLiteralScan(few).Describe().rfind("packed", 0), 0u);
    // Common words: most starts of ordinary text would pass the tables.
    std::vector<TLiteral> common;
    for (const char* w :
         {"the", "of",  "and", "to",  "in",  "that", "was", "his", "he", "it", "with",
          "is",  "for", "as",  "had", "you", "not",  "be",  "her", "on", "at", "by"})
      common.push_back(Ci(w));
    EXPECT_EQ(TMultiLiteralScan(common).Describe().rfind("Aho-Corasick", 0), 0u);
    // Two seldom capitals begin every literal: the automaton skips to them.
    const std::string names =
        TMultiLiteralScan({Cs("Holmes"), Cs("Watson"), Cs("Hudson")}).Describe();
    EXPECT_EQ(names.rfind("Aho-Corasick, 18 states", 0), 0u) << names;
    EXPECT_NE(names.find("skip on bytes"), std::string::npos) << names;
    EXPECT_EQ(TMultiLiteralScan({Ci("holmes"), Cs("Watson")}).Describe().rfind("packed", 0), 0u);
  }
}

// --- Agreement with the reference on generated sets ----------------------------------------

class GeneratedTest : public ScanTest {};

TEST_P(GeneratedTest, AgreesWithReference) {
  const TScanUnderTest& scan = GetParam();
  TGuardedBuffer guard;
  const TCaseCompanion ansi;
  const TCaseCompanion rotating(prefiltercases::RotateCase);
  TRandom rnd(0x5eed0000u + std::hash<std::string>{}(scan.name) % 1000);
  const int sets = scan.singleFoldedLiteral ? 4000 : 2500;
  for (int k = 0; k < sets; ++k) {
    const TCaseCompanion& companion = k % 4 == 3 ? rotating : ansi;
    TGenerated g = prefiltercases::GenerateCase(rnd, companion, k % 2 ? 80 : 12);
    if (scan.singleFoldedLiteral) g = prefiltercases::SingleFolded(g);
    const char* subject = guard.Place(g.subject);
    ASSERT_NE(subject, nullptr);
    const auto find = scan.build(g.literals, companion);
    const std::string why = prefiltercases::CompareWithReference(g, subject, companion, find, rnd);
    ASSERT_EQ(why, "") << scan.name << ", set " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Scans, GeneratedTest, testing::ValuesIn(ScansUnderTest()), ScanName);

// The generated sets must keep reaching every form the scans take, or the agreement above
// would pass without trying some of them.
TEST(GeneratedSets, ReachEveryForm) {
  TRandom rnd(7);
  const TCaseCompanion ansi;
  std::set<std::string> seen;
  for (int k = 0; k < 2000; ++k) {
    const TGenerated g = prefiltercases::GenerateCase(rnd, ansi, k % 2 ? 80 : 12);
    const std::string ac = TAhoCorasick(g.literals).Describe();
    seen.insert(ac.find("verified") != std::string::npos ? "verified" : "exact");
    seen.insert(ac.find("skip on bytes") != std::string::npos          ? "skip on bytes"
                : ac.find("skip on a byte table") != std::string::npos ? "skip table"
                                                                       : "no skip");
    const std::string packed = TPackedLiteralScan(g.literals).Describe();
    seen.insert(packed.substr(0, packed.find(" tables")));
    const std::string folded = TFoldedLiteralScan(g.literals[0].text).Describe();
    seen.insert(folded.substr(0, folded.find(',')));
  }
  for (const char* form :
       {"verified", "exact", "skip on bytes", "skip table", "no skip", "packed, 1-byte",
        "packed, 2-byte", "packed, 3-byte", "rare byte", "pair"})
    EXPECT_EQ(seen.count(form), 1u) << form;
}

// Sets the size of a word list, against the reference on text made of their words.
TEST(AhoCorasick, WordListsAgreeWithReference) {
  TRandom rnd(11);
  const TCaseCompanion ansi;
  const char* letters = "etaoinshrdlcumwfgypbvkjxqz";
  std::vector<std::string> words;
  for (int i = 0; i < 1500; ++i) {
    std::string w;
    for (uint32_t n = 2 + rnd.Below(8); n > 0; --n)
      w += letters[rnd.Below(rnd.Chance(70) ? 12 : 26)];
    words.push_back(w);
  }
  std::string text;
  while (text.size() < 30000) {
    std::string w = words[rnd.Below(static_cast<uint32_t>(words.size()))];
    if (rnd.Chance(30)) w[0] = static_cast<char>(ansi(static_cast<uint8_t>(w[0])));
    if (rnd.Chance(20)) w += letters[rnd.Below(26)];
    text += w + (rnd.Chance(80) ? " " : ", ");
  }
  for (const int mode : {0, 1, 2}) {  // case-sensitive, insensitive, mixed
    TGenerated g;
    g.subject = text;
    for (std::size_t i = 0; i < words.size(); ++i)
      g.literals.push_back(TLiteral{words[i], mode == 1 || (mode == 2 && i % 3 == 0)});
    for (const std::size_t budget : {TAhoCorasick::kTableBudget, std::size_t{0}}) {
      const auto ac = std::make_shared<TAhoCorasick>(g.literals, ansi, HostCpuFeatures(), budget);
      EXPECT_EQ(ac->Describe().find("verified") != std::string::npos, mode == 2) << ac->Describe();
      const prefiltercases::TFind find = [ac](const char* f, const char* e) {
        return ac->Find(f, e);
      };
      const std::string why =
          prefiltercases::CompareWithReference(g, g.subject.data(), ansi, find, rnd);
      EXPECT_EQ(why.substr(why.rfind('\n') + 1), "") << "mode " << mode << ", " << ac->Describe();
    }
  }
}

// --- The two-way search and the linear literal scan ---------------------------------------

// Every string over `alphabet` of `length` characters.
std::vector<std::string> AllStrings(const std::string& alphabet, std::size_t length) {
  std::vector<std::string> all{""};
  for (std::size_t i = 0; i < length; ++i) {
    std::vector<std::string> longer;
    for (const std::string& s : all)
      for (const char c : alphabet) longer.push_back(s + c);
    all.swap(longer);
  }
  return all;
}

// Every occurrence of the literal in the text, one find after another from each hit on, against
// the standard library's find; "" when all agree.
std::string TwoWayDisagreement(const std::string& literal, const std::string& text) {
  const TTwoWay search(literal.data(), literal.size());
  const char* const end = text.data() + text.size();
  for (std::size_t from = 0;; ++from) {
    const std::size_t want = text.find(literal, from);
    const char* got = search.Find(text.data() + from, end);
    const std::size_t at = got ? static_cast<std::size_t>(got - text.data()) : std::string::npos;
    if (at != want)
      return "\"" + prefiltercases::Hex(literal) + "\" in \"" + prefiltercases::Hex(text) +
             "\" from " + std::to_string(from) + ": " + std::to_string(at) + " against " +
             std::to_string(want);
    if (want == std::string::npos) return "";
    from = want;
  }
}

// The critical factorization and the shifts hold for every short literal over two and over
// three letters, in every short text: where a period, a factorization or a shift were wrong,
// some text of this size would show an occurrence missed or one found too early.
TEST(TwoWaySearch, EveryShortLiteralAgreesWithTheStandardFind) {
  const struct {
    const char* alphabet;
    std::size_t longestLiteral, longestText;
  } sets[] = {{"a\xE9", 8, 10}, {"abc", 5, 7}};
  for (const auto& set : sets) {
    std::vector<std::string> literals, texts;
    for (std::size_t n = 1; n <= set.longestLiteral; ++n)
      for (std::string& s : AllStrings(set.alphabet, n)) literals.push_back(std::move(s));
    for (std::size_t n = 0; n <= set.longestText; ++n)
      for (std::string& s : AllStrings(set.alphabet, n)) texts.push_back(std::move(s));
    for (const std::string& literal : literals)
      for (const std::string& text : texts) {
        const std::string why = TwoWayDisagreement(literal, text);
        ASSERT_EQ(why, "");
      }
  }
}

// Literals long enough that both parts are compared sixteen characters at a time, changed in
// one place, each place in turn: the change is seen wherever it falls, at the edges of the
// sixteen-character blocks too, and the literal is found right after it.
TEST(TwoWaySearch, SeesAChangeAtEveryPlace) {
  TRandom rnd(16);
  for (std::size_t n = 1; n <= 80; ++n) {
    std::string random;
    for (std::size_t i = 0; i < n; ++i) random += "ab"[rnd.Below(2)];
    std::string periodic;
    for (std::size_t i = 0; i < n; ++i) periodic += "abcab"[i % 5];
    const std::string shapes[] = {std::string(n - 1, 'a') + "b", "b" + std::string(n - 1, 'a'),
                                  random, periodic};
    for (const std::string& literal : shapes) {
      for (std::size_t i = 0; i < n; ++i) {
        std::string changed = literal;
        changed[i] = 'c';
        const std::string why = TwoWayDisagreement(literal, changed + literal);
        ASSERT_EQ(why, "");
      }
    }
  }
}

// Repetitive texts, where the quick scans hand over to the two-way search part-way through:
// the public search and the two-way search alone, from the start and from a few other places,
// against the standard library's find, the text ending at a page that may not be read.
TEST(TwoWaySearch, RepetitiveTextsAgreeWithTheStandardFind) {
  TGuardedBuffer guard;
  TRandom rnd(24);
  for (int k = 0; k < 300; ++k) {
    const prefiltercases::TRepetitive r = prefiltercases::GenerateRepetitive(rnd, k);
    SCOPED_TRACE("unit \"" + prefiltercases::Hex(r.unit) + "\", literal of " +
                 std::to_string(r.literal.size()) + ", text of " + std::to_string(r.text.size()));
    const char* placed = guard.Place(r.text);
    ASSERT_NE(placed, nullptr);
    const char* const end = placed + r.text.size();
    const TTwoWay twoWay(r.literal.data(), r.literal.size());
    for (const std::size_t from : r.froms) {
      const std::size_t want = r.text.find(r.literal, from);
      for (const char* got :
           {FindLiteralText(placed + from, end, r.literal.data(), r.literal.size()),
            twoWay.Find(placed + from, end)}) {
        ASSERT_EQ(got ? static_cast<std::size_t>(got - placed) : std::string::npos, want)
            << "from " << from;
      }
    }
  }
}

// The literal scan on every vector path this processor has, over texts of every kind, as a
// find-all makes it (its plan of bytes changing part-way), against the standard library's find.
TEST(LiteralScan, EveryPathAgreesWithTheStandardFind) {
  TGuardedBuffer guard;
  for (const prefiltercases::TCpuLevel& level : prefiltercases::CpuLevels()) {
    if (!prefiltercases::HostRuns(level.cpu)) continue;
    TRandom rnd(31);
    EXPECT_EQ(prefiltercases::LiteralScanDisagreement(
                  rnd, WidestPath(level.cpu), [&](const std::string& s) { return guard.Place(s); }),
              "")
        << level.name;
  }
}

// Where the bytes planned from English prove common in the text at hand, the scan counts the
// text's own bytes and tests others; where they are rare there too, it keeps them. A find-all
// of a Cyrillic name in UTF-8 (every letter led by D0 or D1) and in Windows-1251, and of a word
// in DNA.
TEST(LiteralScan, ReplansWhereItsBytesAreCommonInTheText) {
  TRandom rnd(32);
  const struct {
    int kind;
    std::string literal;
    bool replans;
  } cases[] = {
      {1, "\xD0\xA5\xD0\xBE\xD0\xBB\xD0\xBC\xD1\x81", true},  // "Холмс" in UTF-8
      {2, "\xD5\xEE\xEB\xEC\xF1", false},                     // "Холмс" in Windows-1251
      {4, "GATTACA", true},
      {0, "Moriarty", false},
  };
  for (const auto& c : cases) {
    const std::string text = prefiltercases::KindOfText(rnd, c.kind, 200000) + c.literal;
    TLiteralScan scan = PlanLiteralScan(c.literal.data(), c.literal.size());
    const TByteTest planned = scan.test;
    std::size_t found = 0;
    for (const char* at = text.data(); (at = FindLiteral(at, text.data() + text.size(), scan));
         ++at)
      ++found;
    EXPECT_GE(found, 1u) << prefiltercases::Hex(c.literal);
    const bool replanned = scan.test.count != planned.count ||
                           scan.test.offset[0] != planned.offset[0] ||
                           scan.test.byte[0] != planned.byte[0];
    EXPECT_EQ(replanned, c.replans) << prefiltercases::Hex(c.literal);
  }
}

// Where a count of the text shows each literal a byte far rarer than where the planned scan
// stops (UTF-8 Cyrillic or Chinese, whose lead bytes begin every literal), the set is scanned
// for those inner bytes; every occurrence of every literal must still be proposed: a find-all
// from one past each hit's start over texts with the literals planted overlapping, at the
// start and at the end, against the reference.
TEST(MultiLiteralScan, KeyedOnInnerBytesMissesNoOccurrence) {
  TRandom rnd(25);
  const struct {
    int kind;  // of prefiltercases::KindOfText
    std::vector<TLiteral> literals;
    bool keyed;
    std::string extra = "";  // planted 150 times too, so that its bytes are the commoner ones
  } cases[] = {
      // "Шерлок", "Холмс", "Ватсон"; then "Холмс", "Холм", "мс", which overlap and end alike.
      {1,
       {Cs("\xD0\xA8\xD0\xB5\xD1\x80\xD0\xBB\xD0\xBE\xD0\xBA"),
        Cs("\xD0\xA5\xD0\xBE\xD0\xBB\xD0\xBC\xD1\x81"),
        Cs("\xD0\x92\xD0\xB0\xD1\x82\xD1\x81\xD0\xBE\xD0\xBD")},
       true},
      {1,
       {Cs("\xD0\xA5\xD0\xBE\xD0\xBB\xD0\xBC\xD1\x81"), Cs("\xD0\xA5\xD0\xBE\xD0\xBB\xD0\xBC"),
        Cs("\xD0\xBC\xD1\x81")},
       true},
      // "ШБВ" keyed on its "Ш", inside "АШБВГДЩ" keyed on its last letter: the key of the
      // later start comes first, and the earlier start still wins.
      {1,
       {Cs("\xD0\xA8\xD0\x91\xD0\x92"),
        Cs("\xD0\x90\xD0\xA8\xD0\x91\xD0\x92\xD0\x93\xD0\x94\xD0\xA9")},
       true,
       "\xD0\xA8"},
      // "福尔摩斯", "华生" among characters of the same lead bytes.
      {3,
       {Cs("\xE7\xA6\x8F\xE5\xB0\x94\xE6\x91\xA9\xE6\x96\xAF"), Cs("\xE5\x8D\x8E\xE7\x94\x9F")},
       true},
      // Where the planned scan's guess holds, it stays: English names, Windows-1251 ones, DNA.
      {0, {Cs("Holmes"), Cs("Watson")}, false},
      {2, {Cs("\xD5\xEE\xEB\xEC\xF1"), Cs("\xC2\xE0\xF2\xF1\xEE\xED")}, false},
      {4, {Cs("GATTACA"), Cs("TTAGG")}, false},
  };
  for (const auto& c : cases) {
    std::string text = prefiltercases::KindOfText(rnd, c.kind, 30000);
    for (int k = 0; k < 150 && !c.extra.empty(); ++k)
      text.replace(rnd.Below(29000) & ~1u, c.extra.size(), c.extra);
    for (int k = 0; k < 60; ++k) {
      const std::string& t = c.literals[rnd.Below(static_cast<uint32_t>(c.literals.size()))].text;
      const std::size_t at = k == 0 ? 0 : k == 1 ? text.size() - t.size() : rnd.Below(29000);
      text.replace(at, t.size(), t);
      if (rnd.Chance(3)) text.replace(at + t.size() / 2, t.size(), t);  // overlapping
    }
    const TMultiLiteralScan scan(c.literals);
    const char* s = text.data();
    const char* end = s + text.size();
    const std::string label = prefiltercases::Describe(TGenerated{c.literals, ""});
    int hits = 0;
    for (const char* from = s; from <= end; ++hits) {
      const TLiteralHit want =
          prefiltercases::ReferenceFind(c.literals, TCaseCompanion(), from, end);
      const TLiteralHit got = scan.Find(from, end);
      ASSERT_EQ(got.at ? got.at - s : -1, want.at ? want.at - s : -1)
          << label << " from " << (from - s) << ", " << scan.Describe();
      ASSERT_EQ(got.index, want.index) << label << " from " << (from - s);
      ASSERT_EQ(got.length, want.length) << label;
      if (!got.at) break;
      from = got.at + 1;
    }
    EXPECT_GE(hits, 30) << label;
    EXPECT_EQ(scan.Describe().rfind("keyed on", 0) == 0, c.keyed)
        << label << ": " << scan.Describe();
  }
}

// The public search's edges: an empty literal, a literal longer than the text, a NUL compared as
// any character, the first of overlapping occurrences.
TEST(LiteralText, Table) {
  const struct {
    std::string text, literal;
    long at;  // -1: none
  } cases[] = {
      {"abc", "", 0},
      {"", "", 0},
      {"ab", "abc", -1},
      {std::string("a\0b\0c", 5), std::string("b\0c", 3), 2},
      {std::string("a\0b", 3), std::string("a\0c", 3), -1},
      {"aaaa", "aa", 0},
      {"xyzxyzxyw", "xyzxyw", 3},
      {"Moriarty", "Moriarty", 0},
      {"moriarty Moriarty", "Moriarty", 9},
  };
  TGuardedBuffer guard;
  for (const auto& c : cases) {
    const char* placed = guard.Place(c.text);
    ASSERT_NE(placed, nullptr);
    const char* got =
        FindLiteralText(placed, placed + c.text.size(), c.literal.data(), c.literal.size());
    EXPECT_EQ(got ? got - placed : -1, c.at)
        << "\"" << prefiltercases::Hex(c.literal) << "\" in \"" << prefiltercases::Hex(c.text);
  }
}

}  // namespace
