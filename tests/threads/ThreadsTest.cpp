// Separate TRegex objects on separate threads at once: every answer equals the single-threaded
// one, and under ThreadSanitizer no access to shared state races.
//
// This file is its own executable on purpose: the engine's lazily built tables (the case
// companion, the Cyrillic ranges) must be first touched by the threads below, racing each other,
// not by an earlier test of the same process.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "Regex.h"

using namespace tregex;

namespace {

struct Probe {
  const char* pattern;
  const char* mods;       // modifier letters applied to the defaults, as tvregex -m reads them
  int64_t stepLimit = 0;  // per attempt and per search; 0 for the defaults
};

// Each construct whose state could be shared by mistake: case-insensitive literals, sets and
// back-references (the case companion), Cyrillic ranges, the word set of \b, line modes with the
// paired separator, loops, lazy repeats, literal and alternation start scans, and errors.
// clang-format off
const Probe kProbes[] = {
    {"(?i)sherlock holmes", ""},
    {"(?i)[a-z]+ly\\b", ""},
    {"(?i)(\\w+)\\s+\\1", ""},
    {"[\xE0-\xFF]+", "i"},
    {"[\xC0-\xDF]{2,}", "r"},
    {"\\b\\w+n\\b", ""},
    {"(?m)^[A-Z][a-z]+$", ""},
    {"(?m-s)^.*the.*$", ""},
    {"(\\w+\\s+){2}Holmes", ""},
    {"Sherlock|Holmes|Watson|Irene|Adler", ""},
    {"(?i)watson|street", ""},
    {"([a-z]+)(ing|ed)\\b", ""},
    {"\"[^\"]{0,40}\"", ""},
    {"(a|b|c)*?d", ""},
    {"(\\d+)-(\\d+)", ""},
    {"x*yz", ""},
    {"(?x) h o l m e s  # spread out", "i"},
    {"(ab", ""},     // compile error 103 at 3
    {"a{2,1}", ""},  // compile error 124 at 5
    // Exponential on the run of "a" at the end; a back-reference keeps it on the backtracker,
    // which ends it at the step bound (kept small so the test stays quick under the sanitizers).
    {"(a+)+\\1[bc]", "", 200000},
};
// clang-format on

// A text with the shapes the probes look for, about 150 kilobytes long, shared read-only.
std::string MakeSubject(uint32_t seed) {
  static const char* const kWords[] = {"Sherlock",     "Holmes",
                                       "said",         "Watson",
                                       "the",          "street",
                                       "quickly",      "singing",
                                       "walked",       "Irene",
                                       "Adler",        "1891",
                                       "221-5",        "\"Indeed!\"",
                                       "SHERLOCK",     "holmes",
                                       "boot",         "boot",
                                       "the",          "\xE0\xE1\xE2",
                                       "\xC0\xC1\xC2", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaab"};
  std::string s;
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + 7;
  while (s.size() < 150000) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    s += kWords[x % (sizeof kWords / sizeof kWords[0])];
    s += (x >> 20) % 9 == 0 ? "\r\n" : (x >> 20) % 9 == 1 ? "\n" : " ";
  }
  s += std::string(1500, 'a');  // where the exponential probe meets its bound
  return s;
}

// Every match of every probe over the subject (find-all, as tvregex count does), or the error
// that ended it, as one line of text per probe.
std::string Answers(const std::string& subject) {
  std::string out;
  for (const Probe& p : kProbes) {
    out += p.pattern;
    out += ':';
    try {
      TRegex re;
      uint32_t bits = re.Modifiers();
      TRegex::ParseModifierLetters(p.mods, std::char_traits<char>::length(p.mods), bits);
      for (int i = 1; i <= 6; ++i) re.SetModifierFlag(i, (bits >> (i - 1)) & 1);
      re.SetStepLimit(p.stepLimit);
      re.SetSearchStepLimit(p.stepLimit * 5);
      re.SetExpression(p.pattern);
      re.SetInputString(subject);
      int32_t offset = 1;
      uint64_t sum = 0;
      int64_t count = 0;
      while (re.ExecPos(offset)) {
        ++count;
        for (int g = 0; g <= 14; ++g) {
          sum = sum * 31 + static_cast<uint32_t>(re.MatchPosition(g) * 7 + re.MatchLength(g));
        }
        const int32_t len = re.MatchLength(0);
        offset = re.MatchPosition(0) + (len > 0 ? len : 1);
      }
      out += " " + std::to_string(count) + " matches, digest " + std::to_string(sum);
    } catch (const ERegex& e) {
      out += " error " + std::to_string(e.code) + " at " + std::to_string(e.patternPosition);
    }
    out += '\n';
  }
  return out;
}

TEST(Threads, SeparateObjectsGiveTheSingleThreadedAnswers) {
  const std::string subjects[2] = {MakeSubject(1), MakeSubject(2)};
  constexpr int kThreads = 16;
  std::vector<std::string> got(kThreads);
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] { got[t] = Answers(subjects[t % 2]); });
    }
    for (std::thread& th : threads) th.join();
  }
  // The reference only now, so that the threads above were the first to use every table.
  const std::string expected[2] = {Answers(subjects[0]), Answers(subjects[1])};
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(got[t], expected[t % 2]) << "thread " << t;
  // The probes must have exercised what they are meant to: matches and both kinds of error.
  EXPECT_NE(expected[0].find("(?i)sherlock holmes: "), std::string::npos);
  EXPECT_EQ(expected[0].find("(?i)sherlock holmes: 0 matches"), std::string::npos);
  EXPECT_NE(expected[0].find("\n(ab: error 103 at 3\n"), std::string::npos);
  EXPECT_NE(expected[0].find("\na{2,1}: error 124 at 5\n"), std::string::npos);
  EXPECT_NE(expected[0].find("\n(a+)+\\1[bc]: error 1017 at 0\n"), std::string::npos);
}

}  // namespace
