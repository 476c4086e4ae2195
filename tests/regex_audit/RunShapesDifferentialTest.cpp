// The engine against the recursive reference matcher on patterns made of the shapes the
// backtracker runs on paths of its own: loops of "." under (?-s) in each of their forms, runs
// next to runs, a leading "^" under (?m), and back-references behind the repeats whose text
// they repeat. Each under several line separators and paired separators, so that a line's
// end, the middle of a pair and a separator outside the pair all fall inside the runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "AuditCompare.h"
#include "ReferenceMatcher.h"

using namespace tregex;

namespace {

using tvf_audit::EngineAndReference;
using tvf_audit::Escaped;
using tvf_audit::ProgramView;

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  std::string Pattern() {
    groups_ = 0;
    std::string s = Below(4) ? "(?-s)" : "(?m-s)";
    if (Below(3) == 0) s += "^";
    return s + Alternation(0);
  }

  // Characters of every configuration's separators and pairs, and the pattern's literals.
  std::string Subject() {
    static const char* const pieces[] = {"a",  "b",    "=",    "x",  " ",    "1", "\r",
                                         "\n", "\r\n", "\n\r", "ab", "\x0b", "b="};
    std::string s;
    const int n = Below(12);
    for (int i = 0; i < n; ++i) s += pieces[Below(sizeof pieces / sizeof pieces[0])];
    return s;
  }

  int Below(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

 private:
  std::mt19937 rng_;
  int groups_ = 0;

  std::string Alternation(int depth) {
    std::string s = Sequence(depth);
    while (Below(100) < 12) s += "|" + Sequence(depth);
    return s;
  }

  std::string Sequence(int depth) {
    std::string s;
    const int n = 1 + Below(4);
    for (int i = 0; i < n; ++i) s += Piece(depth);
    return s;
  }

  std::string Piece(int depth) {
    static const char* const dotQuantifiers[] = {"*",   "+",     "*?",     "+?",   "{2,}",
                                                 "{2}", "{0,2}", "{1,3}?", "{0,}", "??"};
    static const char* const quantifiers[] = {"*", "+", "?", "*?", "{1,2}", "{2,}?"};
    const int kind = Below(100);
    if (kind < 40) return std::string(".") + dotQuantifiers[Below(10)];
    bool zeroWidth = false;
    std::string atom = Atom(depth, zeroWidth);
    if (!zeroWidth && Below(100) < 30) atom += quantifiers[Below(6)];
    return atom;
  }

  // An atom; `zeroWidth` for the anchors and modifiers, which take no quantifier.
  std::string Atom(int depth, bool& zeroWidth) {
    switch (Below(depth < 2 ? 14 : 12)) {
      case 0:
        return "a";
      case 1:
        return "=";
      case 2:
        return "x";
      case 3:
        return Below(2) ? "\\w" : "\\s";
      case 4:
        return Below(2) ? "[ab]" : "[^a]";
      case 5:
        return Below(2) ? "\\n" : "\\r";
      case 6:
        return ".";
      case 7:
        return "ab";
      case 8:
        if (groups_ == 0) return "b";
        return "\\" + std::to_string(1 + Below(groups_ < 3 ? groups_ : 3));
      case 9:
        zeroWidth = true;
        return Below(2) ? "$" : "^";
      case 10:
        zeroWidth = true;
        return Below(2) ? "\\b" : "(?m)";
      case 11:
        zeroWidth = Below(2);
        return zeroWidth ? "(?s)" : " ";
      default:
        if (groups_ >= 9) return "b";
        ++groups_;
        return "(" + Alternation(depth + 1) + ")";
    }
  }
};

struct Configuration {
  const char* separators;  // the object's line separators
  std::string pair;        // its paired separator
};

TEST(RunShapesDifferential, EngineAgreesWithTheRecursiveReference) {
  // Four separators are searched for through a table, up to three sixteen places at a time;
  // a pair whose head is no separator stops a run only before its tail.
  const Configuration configurations[] = {
      {"\r\n", "\r\n"},       {"\n", "\r\n"}, {"\r\n", "\n\r"},      {"\n", "ab"},
      {"", "\r\n"},           {"\r\n", ""},   {"\r\n\x0b=", "\r\n"}, {"\n", "b="},
      {"\r\n\x0b", "\x0b\n"}, {"x", "\r\n"},
  };
  constexpr int kConfigurations = sizeof configurations / sizeof configurations[0];
  int compared = 0;
  for (uint32_t seed = 1; seed <= 30000; ++seed) {
    Generator gen(seed);
    const std::string pattern = gen.Pattern();
    const Configuration& config = configurations[seed % kConfigurations];
    for (int round = 0; round < 3; ++round) {
      const std::string subject = gen.Subject();
      const int32_t offset = 1 + gen.Below(static_cast<int>(subject.size()) + 1);
      for (bool shortcuts : {true, false}) {
        ProgramView re;
        TRegexTestAccess::LineSeparators(re) = config.separators;
        re.SetLinePairedSeparator(config.pair);
        TRegexTestAccess::SetSearchShortcuts(re, shortcuts);
        re.SetExpression(pattern);
        re.SetInputString(subject);
        try {
          re.Compile();
        } catch (const ERegex&) {
          round = 3;  // a pattern the compiler refuses: nothing to compare
          break;
        }
        std::string engine, reference;
        if (!EngineAndReference(re, subject, offset, engine, reference)) continue;
        ++compared;
        ASSERT_EQ(engine, reference)
            << "seed " << seed << " pattern /" << Escaped(pattern) << "/ separators \""
            << Escaped(config.separators) << "\" pair \"" << Escaped(config.pair) << "\" subject \""
            << Escaped(subject) << "\" offset " << offset << " shortcuts " << shortcuts;
      }
    }
  }
  EXPECT_GT(compared, 30000);
}

}  // namespace
