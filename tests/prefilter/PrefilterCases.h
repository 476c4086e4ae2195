// Generated literal sets and subjects, the plain reference every prefilter is checked against,
// and the list of scans and paths to check. Shared by the unit tests and by the check that runs
// the Windows build under Wine, so it uses nothing but the prefilters and the standard library.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "prefilter/AhoCorasick.h"
#include "prefilter/Cpu.h"
#include "prefilter/FoldedScan.h"
#include "prefilter/Literals.h"
#include "prefilter/MultiLiteral.h"
#include "prefilter/PackedScan.h"
#include "prefilter/StartScans.h"

namespace prefiltercases {

using namespace tregex;

// splitmix64: the same numbers on every platform and standard library.
class TRandom {
 public:
  explicit TRandom(uint64_t seed) : state(seed) {}
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1; 0 when n is 0.
  uint32_t Below(uint32_t n) { return n ? static_cast<uint32_t>(Next() % n) : 0; }
  bool Chance(int percent) { return Below(100) < static_cast<uint32_t>(percent); }

 private:
  uint64_t state;
};

// The hit by definition: every position from `from` on, the subject's end included (where only
// an empty literal occurs), and at each the literals in order.
inline TLiteralHit ReferenceFind(const std::vector<TLiteral>& literals,
                                 const TCaseCompanion& companion, const char* from,
                                 const char* end) {
  for (const char* p = from; p <= end; ++p) {
    for (std::size_t i = 0; i < literals.size(); ++i) {
      const std::string& t = literals[i].text;
      if (static_cast<std::size_t>(end - p) < t.size()) continue;
      bool all = true;
      for (std::size_t j = 0; j < t.size() && all; ++j) {
        const auto s = static_cast<uint8_t>(p[j]), c = static_cast<uint8_t>(t[j]);
        all = s == c || (literals[i].caseInsensitive && s == companion(c));
      }
      if (all) return TLiteralHit{p, static_cast<int32_t>(i), static_cast<int32_t>(t.size())};
    }
  }
  return TLiteralHit{};
}

// A companion that is no pairing: a -> b -> c -> a, and every other byte its own companion.
// The matcher's rule (c matches c or companion(c)) is then no equivalence, which nothing in a
// scan may assume it is.
inline char RotateCase(char c, const void*) {
  if (c == 'a') return 'b';
  if (c == 'b') return 'c';
  if (c == 'c') return 'a';
  return c;
}

struct TGenerated {
  std::vector<TLiteral> literals;
  std::string subject;
};

// Literal sets made to hold what is easy to get wrong: prefixes of one another in both orders,
// duplicates in other cases, overlaps, one-byte literals, high bytes with companions, now and
// then an empty literal; subjects with the literals planted in either case, some cut short.
inline TGenerated GenerateCase(TRandom& rnd, const TCaseCompanion& companion, int maxLiterals) {
  static const char* const kAlphabets[] = {
      "ab",          "abc",      "abAB",          "aA\xE0\xC0\xFF\x9F\xDF", "abcdefgh",
      "ab\x9A\x8A ", "xyzXYZ01", "thequickbrown", "Ee\xE9\xC9\x80\xFE",     "abcABC\xE4\xC4"};
  std::string alphabet = kAlphabets[rnd.Below(sizeof kAlphabets / sizeof kAlphabets[0])];
  if (rnd.Chance(10)) {
    for (int k = 0; k < 4; ++k) alphabet += static_cast<char>(1 + rnd.Below(255));
  }
  const auto pick = [&] { return alphabet[rnd.Below(static_cast<uint32_t>(alphabet.size()))]; };

  TGenerated g;
  const uint32_t count =
      1 + (rnd.Chance(50) ? rnd.Below(4) : rnd.Below(static_cast<uint32_t>(maxLiterals)));
  const uint32_t caseMode = rnd.Below(3);  // none, every, some literals case-insensitive
  // Short literals stop the packed tables at one leading byte; longer ones give them two or
  // three, and the pair scan offsets far apart.
  const uint32_t shortest = 1 + rnd.Below(3),
                 longest = shortest + rnd.Below(rnd.Chance(30) ? 12 : 4);
  for (uint32_t i = 0; i < count; ++i) {
    TLiteral lit;
    lit.caseInsensitive = caseMode == 1 || (caseMode == 2 && rnd.Chance(50));
    if (!g.literals.empty() && rnd.Chance(30)) {
      const std::string& base =
          g.literals[rnd.Below(static_cast<uint32_t>(g.literals.size()))].text;
      lit.text = base;
      switch (rnd.Below(3)) {
        case 0:  // a prefix
          lit.text.resize(rnd.Below(static_cast<uint32_t>(base.size()) + 1));
          break;
        case 1:  // a longer one
          for (uint32_t k = 1 + rnd.Below(3); k > 0; --k) lit.text += pick();
          break;
        default:  // the same in another case
          for (char& c : lit.text) {
            if (rnd.Chance(50)) c = static_cast<char>(companion(static_cast<uint8_t>(c)));
          }
      }
    } else {
      const uint32_t n = shortest + rnd.Below(longest - shortest + 1);
      for (uint32_t k = 0; k < n; ++k) lit.text += pick();
    }
    if (lit.text.empty() && !rnd.Chance(20)) lit.text = std::string(1, pick());
    g.literals.push_back(lit);
  }

  const uint32_t length = rnd.Chance(20) ? rnd.Below(24) : rnd.Below(400);
  // Stretches of a byte no literal holds, so that scans run whole blocks without a hit and
  // reach the subject's end from every distance.
  const int noise = rnd.Chance(50) ? static_cast<int>(rnd.Below(95)) : 0;
  while (g.subject.size() < length) {
    if (rnd.Chance(noise)) {
      g.subject += '.';
    } else if (rnd.Chance(25)) {
      const TLiteral& lit = g.literals[rnd.Below(static_cast<uint32_t>(g.literals.size()))];
      std::string planted = lit.text;
      if (lit.caseInsensitive) {
        for (char& c : planted) {
          if (rnd.Chance(50)) c = static_cast<char>(companion(static_cast<uint8_t>(c)));
        }
      }
      if (rnd.Chance(20) && !planted.empty()) planted.pop_back();
      g.subject += planted;
    } else {
      g.subject += pick();
    }
  }
  return g;
}

inline std::string Hex(const std::string& s) {
  std::string out;
  char b[8];
  for (const char c : s) {
    const auto u = static_cast<uint8_t>(c);
    if (u >= 0x21 && u < 0x7F && c != '\\') {
      out += c;
    } else {
      std::snprintf(b, sizeof b, "\\x%02X", u);
      out += b;
    }
  }
  return out;
}

inline std::string Describe(const TGenerated& g) {
  std::string d = "literals:";
  for (const TLiteral& l : g.literals)
    d += " \"" + Hex(l.text) + "\"" + (l.caseInsensitive ? "i" : "");
  return d + "\nsubject: \"" + Hex(g.subject) + "\"";
}

using TFind = std::function<TLiteralHit(const char*, const char*)>;

// Every find-all step from the subject's start, a few other starting places and a few shorter
// ends: the scan against the reference. "" when all agree, else the first disagreement.
// `subject` holds the generated subject's bytes (the caller may place them before a guard page).
inline std::string CompareWithReference(const TGenerated& g, const char* subject,
                                        const TCaseCompanion& companion, const TFind& find,
                                        TRandom& rnd) {
  const char* end = subject + g.subject.size();
  const auto check = [&](const char* from, const char* stop) -> std::string {
    const TLiteralHit want = ReferenceFind(g.literals, companion, from, stop);
    const TLiteralHit got = find(from, stop);
    if (want.at == got.at && want.index == got.index && want.length == got.length) return "";
    const auto pos = [&](const char* p) {
      return p ? std::to_string(p - subject) : std::string("none");
    };
    return Describe(g) + "\nfrom " + std::to_string(from - subject) + " to " +
           std::to_string(stop - subject) + ": want at " + pos(want.at) + " index " +
           std::to_string(want.index) + " length " + std::to_string(want.length) + ", got at " +
           pos(got.at) + " index " + std::to_string(got.index) + " length " +
           std::to_string(got.length);
  };
  for (const char* from = subject; from <= end;) {
    if (std::string why = check(from, end); !why.empty()) return why;
    const TLiteralHit hit = ReferenceFind(g.literals, companion, from, end);
    if (!hit.at) break;
    from = hit.at + (hit.length > 0 ? hit.length : 1);
  }
  const auto size = static_cast<uint32_t>(g.subject.size());
  for (int k = 0; k < 3; ++k) {
    const char* from = subject + rnd.Below(size + 1);
    if (std::string why = check(from, end); !why.empty()) return why;
    const char* stop = subject + rnd.Below(size + 1);
    if (std::string why = check(subject, stop); !why.empty()) return why;
  }
  return "";
}

// The CPU levels a scan can be held to, from none to every extension.
struct TCpuLevel {
  const char* name;
  TCpuFeatures cpu;
};
inline std::vector<TCpuLevel> CpuLevels() {
  return {{"plain", TCpuFeatures{}},
          {"SSE2", TCpuFeatures{true, false, false}},
          {"SSSE3", TCpuFeatures{true, true, false}},
          {"AVX2", TCpuFeatures{true, true, true}}};
}
inline bool HostRuns(const TCpuFeatures& cpu) {
  const TCpuFeatures u = UsableCpuFeatures(cpu);
  return u.sse2 == cpu.sse2 && u.ssse3 == cpu.ssse3 && u.avx2 == cpu.avx2;
}

// One scan of a literal set, held to one CPU level.
struct TScanUnderTest {
  std::string name;
  TCpuFeatures cpu;
  bool singleFoldedLiteral;  // takes only sets of one case-insensitive literal
  std::function<TFind(const std::vector<TLiteral>&, const TCaseCompanion&)> build;
};

// Every scan at every level; those the host cannot run are left to the caller to skip.
inline std::vector<TScanUnderTest> ScansUnderTest() {
  std::vector<TScanUnderTest> scans;
  for (const TCpuLevel& level : CpuLevels()) {
    const TCpuFeatures cpu = level.cpu;
    const std::string at = std::string("/") + level.name;
    scans.push_back({"packed" + at, cpu, false, [cpu](const auto& lits, const auto& comp) {
                       auto s = std::make_shared<TPackedLiteralScan>(lits, comp, cpu);
                       return TFind([s](const char* f, const char* e) { return s->Find(f, e); });
                     }});
    scans.push_back({"aho-corasick" + at, cpu, false, [cpu](const auto& lits, const auto& comp) {
                       auto s = std::make_shared<TAhoCorasick>(lits, comp, cpu);
                       return TFind([s](const char* f, const char* e) { return s->Find(f, e); });
                     }});
    scans.push_back({"multi" + at, cpu, false, [cpu](const auto& lits, const auto& comp) {
                       auto s = std::make_shared<TMultiLiteralScan>(lits, comp, cpu);
                       return TFind([s](const char* f, const char* e) { return s->Find(f, e); });
                     }});
    scans.push_back({"folded" + at, cpu, true, [cpu](const auto& lits, const auto& comp) {
                       auto s = std::make_shared<TFoldedLiteralScan>(lits[0].text, comp, cpu);
                       const auto n = static_cast<int32_t>(lits[0].text.size());
                       return TFind([s, n](const char* f, const char* e) {
                         const char* at = s->Find(f, e);
                         return at ? TLiteralHit{at, 0, n} : TLiteralHit{};
                       });
                     }});
  }
  // The automaton without its table, stepping along failure links.
  scans.push_back(
      {"aho-corasick/sparse", TCpuFeatures{}, false, [](const auto& lits, const auto& comp) {
         auto s = std::make_shared<TAhoCorasick>(lits, comp, TCpuFeatures{}, 0);
         return TFind([s](const char* f, const char* e) { return s->Find(f, e); });
       }});
  return scans;
}

inline std::vector<TScanUnderTest> MultiLiteralScans() {
  std::vector<TScanUnderTest> all = ScansUnderTest(), multi;
  for (auto& s : all) {
    if (!s.singleFoldedLiteral) multi.push_back(s);
  }
  return multi;
}

// A text of one unit repeated and a literal made of it too (changed in one place, with a tail of
// its own, its last character changed, or as it is), planted in the text now and then: a quick
// literal scan meets a candidate at every unit and must hand over to the two-way search.
struct TRepetitive {
  std::string unit, literal, text;
  std::vector<std::size_t> froms;  // where searches start
};

inline TRepetitive GenerateRepetitive(TRandom& rnd, int k) {
  // Units with capitals (a scan anchored on a rare byte), without (sixteen starts at once on
  // two picked bytes), with a NUL and high bytes.
  const std::string alphabets[] = {
      "ab", "abc", "The quick", std::string("a\0b", 3), "\xE0\xFF\x01", "lazy dog.\r\n"};
  const std::string& alphabet = alphabets[k % 6];
  TRepetitive r;
  for (uint32_t n = 1 + rnd.Below(12); n > 0; --n)
    r.unit += alphabet[rnd.Below(static_cast<uint32_t>(alphabet.size()))];
  const auto repeated = [&](std::size_t length, std::size_t phase) {
    std::string s;
    while (s.size() < length) s += r.unit[(phase + s.size()) % r.unit.size()];
    return s;
  };
  r.literal = repeated(40 + rnd.Below(rnd.Chance(50) ? 600 : 3000), rnd.Below(12));
  switch (rnd.Below(4)) {
    case 0:
      r.literal[rnd.Below(static_cast<uint32_t>(r.literal.size()))] ^= 0x20;
      break;
    case 1:
      r.literal += "Moriarty";
      break;
    case 2:
      r.literal.back() = '~';
      break;
    default:  // it stands wherever its phase does
      break;
  }
  r.text = repeated(r.literal.size() + rnd.Below(40000), 0);
  for (uint32_t planted = rnd.Below(3); planted > 0; --planted) {
    const std::size_t at = rnd.Below(static_cast<uint32_t>(r.text.size() - r.literal.size() + 1));
    r.text.replace(at, r.literal.size(), r.literal);
  }
  r.froms = {0, rnd.Below(static_cast<uint32_t>(r.text.size())), r.text.size() - r.literal.size(),
             r.text.size()};
  return r;
}

// Texts of the kinds a literal scan meets, most of them far from the English it plans for at
// first: English-like words, Cyrillic in UTF-8 (a lead byte before every letter) and in
// Windows-1251, Chinese-like three-byte characters, DNA, random lower-case letters.
constexpr int kTextKinds = 6;
inline std::string KindOfText(TRandom& rnd, int kind, std::size_t size) {
  static const char* const kWords[] = {"the ", "and ",     "Holmes ", "said ", "a ",
                                       "of ",  "Watson, ", "which ",  "upon ", "street.\n"};
  std::string s;
  while (s.size() < size) {
    switch (kind) {
      case 0:
        s += kWords[rnd.Below(10)];
        break;
      case 1: {  // U+0410..U+044F: D0 90..BF, D1 80..8F
        const uint32_t letter = rnd.Below(rnd.Chance(20) ? 64 : 24);
        const uint32_t code = 0x410 + letter;
        s += static_cast<char>(0xC0 | (code >> 6));
        s += static_cast<char>(0x80 | (code & 0x3F));
        if (rnd.Chance(15)) s += ' ';
        break;
      }
      case 2:
        s += static_cast<char>(0xE0 + rnd.Below(rnd.Chance(10) ? 32 : 8));
        if (rnd.Chance(15)) s += ' ';
        break;
      case 3:
        s += static_cast<char>(0xE4 + rnd.Below(3));
        s += static_cast<char>(0x80 + rnd.Below(64));
        s += static_cast<char>(0x80 + rnd.Below(64));
        break;
      case 4:
        s += "ACGT"[rnd.Below(4)];
        break;
      default:
        s += static_cast<char>('a' + rnd.Below(26));
    }
  }
  s.resize(size);
  return s;
}

// The literal scan over every kind of text as a find-all makes it, each search from one past the
// last hit with the same scan (which re-plans its bytes part-way where they prove common), on
// `path`, against the standard library's find: literals taken from the text, some with a
// character changed so that they stand nowhere or seldom. `place` copies a text to where the
// scan reads it (before a page that may not be read, in the unit tests). Empty when all agree.
inline std::string LiteralScanDisagreement(
    TRandom& rnd, TScanPath path, const std::function<const char*(const std::string&)>& place) {
  for (int k = 0; k < 240; ++k) {
    const int kind = k % kTextKinds;
    const std::string text = KindOfText(rnd, kind, 2000 + rnd.Below(rnd.Chance(20) ? 60000 : 6000));
    const std::size_t length = 2 + rnd.Below(rnd.Chance(30) ? 40 : 8);
    std::string literal =
        text.substr(rnd.Below(static_cast<uint32_t>(text.size() - length)), length);
    if (rnd.Chance(30)) literal[rnd.Below(static_cast<uint32_t>(length))] ^= 1;
    const char* placed = place(text);
    if (!placed) return "no room for the text";
    const char* end = placed + text.size();
    TLiteralScan scan = PlanLiteralScan(literal.data(), literal.size());
    scan.path = path;
    for (std::size_t from = 0, hits = 0; from <= text.size() && hits < 400; ++hits) {
      const std::size_t want = text.find(literal, from);
      const char* got = FindLiteral(placed + from, end, scan);
      const std::size_t at = got ? static_cast<std::size_t>(got - placed) : std::string::npos;
      if (at != want)
        return "text kind " + std::to_string(kind) + " of " + std::to_string(text.size()) +
               ", literal \"" + Hex(literal) + "\" from " + std::to_string(from) + ": " +
               std::to_string(at) + " where " + std::to_string(want);
      if (want == std::string::npos) break;
      from = want + 1;
    }
  }
  return "";
}

// The set a single-literal scan takes: the first literal alone, case-insensitive.
inline TGenerated SingleFolded(const TGenerated& g) {
  TGenerated one = g;
  one.literals.assign(1, TLiteral{g.literals[0].text, true});
  return one;
}

}  // namespace prefiltercases
