// tvf_bounds_check: the time bounds checked at size, outside ./run test (a run takes minutes).
//
//   build/default/tests/bounds/tvf_bounds_check [--quick] [--full] [--part N] [--seed N]
//                                               [--patterns N]
//
// Every search must end within about a second per megabyte of subject plus a second, end in
// 1016 or 1017 only for a pattern with a back-reference or where the README says, and give
// PCRE2's answer wherever PCRE2 gives one. The searches:
//  - shapes from public writing on regular-expression denial of service, each on a subject
//    pumped to 100 KB and to 10 MB (1 MB under --quick);
//  - generated patterns on subjects of 1 MB over their own characters;
//  - generated automata of 5,000 to 20,000 states on 1 and 10 MB of letters;
//  - back-reference shapes on 1, 3 and 10 MB;
//  - the benchmark's shapes on which a backtracker gives up, at ten times their size.
// Each part prints its searches, its slowest search against its allowance, the 1016/1017 it
// met (with and without a back-reference), and any answer PCRE2 disagrees with, then a line
// per search that went over its allowance or disagreed. Exit 0 when every search held.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Oracle.h"
#include "Regex.h"
#include "RegexTestAccess.h"

using namespace tregex;

namespace {

struct TOptions {
  bool quick = false;
  int part = 0;  // --part N: that part alone (1 to 5), 0 for all
  uint64_t seed = 1;
  int patterns = 600;
};

// The generator of the oracle's cases serves for the subjects too: a seed gives the same run
// everywhere.
using TRandom = tvf_oracle::ByteSource;

// One search's result: the whole match (-1 for none) or the error, and its time.
struct TAnswer {
  int32_t code = 0;  // the engine's error, 0 for none
  int64_t position = -1;
  int64_t length = -1;
  double seconds = 0;
  std::string executor;
};

TAnswer SearchTRegex(const std::string& pattern, uint32_t modifiers, const std::string& subject) {
  TAnswer a;
  TRegex re;
  re.SetModifiers(modifiers);
  re.SetExpression(pattern);
  re.SetInputView(subject.data(), subject.size());
  const auto t0 = std::chrono::steady_clock::now();
  try {
    if (re.Exec()) {
      a.position = re.MatchPosition(0) - 1;
      a.length = re.MatchLength(0);
    }
  } catch (const ERegex& e) {
    a.code = e.code;
  }
  a.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  a.executor = re.LastExecutor();
  return a;
}

// PCRE2 with the options that mirror TRegex's modifiers, its own unanchored search (the
// subjects hold no CR, whose pair with LF PCRE2's scan would pass over), JIT where it compiles.
// `ok` false where PCRE2 refuses the pattern or meets one of its limits.
TAnswer SearchPcre2(const std::string& pattern, uint32_t modifiers, const std::string& subject,
                    bool& ok) {
  TAnswer a;
  ok = false;
  uint32_t options = PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_CIRCUMFLEX;
  if (modifiers & modCaseInsensitive) options |= PCRE2_CASELESS;
  if (modifiers & modSingleLine) options |= PCRE2_DOTALL;
  if (modifiers & modMultiLine) options |= PCRE2_MULTILINE;
  if (!(modifiers & modGreedy)) options |= PCRE2_UNGREEDY;
  pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(cc, PCRE2_NEWLINE_ANYCRLF);
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   options, &error, &errorOffset, cc);
  pcre2_compile_context_free(cc);
  if (!code) return a;
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(code, nullptr);
  // A bound of its own, so that a shape PCRE2 backtracks on is left out rather than waited for.
  pcre2_match_context* mc = pcre2_match_context_create(nullptr);
  pcre2_set_match_limit(mc, 10000000);
  const int rc =
      pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, md, mc);
  pcre2_match_context_free(mc);
  if (rc >= 0) {
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    a.position = static_cast<int64_t>(ov[0]);
    a.length = static_cast<int64_t>(ov[1] - ov[0]);
    ok = true;
  } else if (rc == PCRE2_ERROR_NOMATCH) {
    ok = true;
  }
  pcre2_match_data_free(md);
  pcre2_code_free(code);
  return a;
}

bool HasBackReference(const std::string& pattern) {
  for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
    if (pattern[i] == '\\') {
      if (pattern[i + 1] >= '1' && pattern[i + 1] <= '9') return true;
      ++i;
    }
  }
  return false;
}

// What one part of the check found.
struct TPart {
  explicit TPart(const char* partName) : name(partName) {}
  const char* name;
  int searches = 0;
  double worstRatio = 0;  // time over allowance
  std::string worst;
  int boundsWithBackReference = 0;
  int boundsWithout = 0;
  int disagreements = 0;
  int overAllowance = 0;
  std::vector<std::string> notes;
};

// --full: the whole pattern in each line, not its first 90 characters.
bool showFull = false;

std::string Shown(const std::string& pattern) {
  std::string s;
  for (const char c : showFull ? pattern : pattern.substr(0, 90)) {
    if (c == '\n') {
      s += "\\n";
    } else if (static_cast<unsigned char>(c) < 32) {
      s += '?';
    } else {
      s += c;
    }
  }
  if (!showFull && pattern.size() > 90) s += "...";
  return s;
}

// Runs one search, checks its time and its answer, and keeps what it found in `part`.
// `reference` false: PCRE2 is not asked (a shape it gives up on, or a syntax it reads another
// way). `pcrePattern`, where not empty, is the pattern as PCRE2 spells it (the generator's
// cases: a lazy mark under PCRE2's ungreedy option makes a quantifier greedy).
void Check(TPart& part, const std::string& pattern, uint32_t modifiers, const std::string& subject,
           bool reference, const std::string& label, const std::string& pcrePattern = "") {
  const TAnswer mine = SearchTRegex(pattern, modifiers, subject);
  if (mine.code != 0 && mine.code < 1000) return;  // a pattern TRegex refuses
  ++part.searches;
  const double megabytes = static_cast<double>(subject.size()) / (1 << 20);
  const double allowance = 1.0 + megabytes;
  const double ratio = mine.seconds / allowance;
  char line[512];
  std::snprintf(line, sizeof line, "%.3f s (%.2f of %.1f s) on %s, %s, %s: %s", mine.seconds, ratio,
                allowance, label.c_str(), mine.executor.c_str(),
                mine.code ? ("error " + std::to_string(mine.code)).c_str() : "answered",
                Shown(pattern).c_str());
  if (ratio > part.worstRatio) {
    part.worstRatio = ratio;
    part.worst = line;
  }
  if (ratio > 1) {
    ++part.overAllowance;
    part.notes.push_back(std::string("over: ") + line);
  }
  if (mine.code == 1016 || mine.code == 1017) {
    if (HasBackReference(pattern)) {
      ++part.boundsWithBackReference;
    } else {
      ++part.boundsWithout;
      part.notes.push_back(std::string("bound without a back-reference: ") + line);
    }
    return;
  }
  if (!reference) return;
  bool ok = false;
  const TAnswer theirs =
      SearchPcre2(pcrePattern.empty() ? pattern : pcrePattern, modifiers, subject, ok);
  if (!ok) return;
  if (theirs.position != mine.position || theirs.length != mine.length) {
    ++part.disagreements;
    const int64_t from = std::max<int64_t>(0, std::min(theirs.position, mine.position));
    part.notes.push_back("PCRE2 has " + std::to_string(theirs.position) + "+" +
                         std::to_string(theirs.length) + ", TRegex " +
                         std::to_string(mine.position) + "+" + std::to_string(mine.length) +
                         " in \"" + Shown(subject.substr(static_cast<std::size_t>(from), 24)) +
                         "\" (modifiers " + std::to_string(modifiers) + "): " + line);
  }
}

void Report(const TPart& part) {
  std::printf(
      "%-34s %6d searches, slowest %.2f of its allowance; 1016/1017 %d with a "
      "back-reference, %d without; %d PCRE2 disagrees with\n",
      part.name, part.searches, part.worstRatio, part.boundsWithBackReference, part.boundsWithout,
      part.disagreements);
  if (!part.worst.empty()) std::printf("    slowest: %s\n", part.worst.c_str());
  for (const std::string& n : part.notes) std::printf("    %s\n", n.c_str());
  std::fflush(stdout);
}

std::string Pumped(const std::string& prefix, const std::string& pump, const std::string& suffix,
                   std::size_t bytes) {
  std::string s = prefix;
  while (s.size() + suffix.size() < bytes) s += pump;
  return s + suffix;
}

// Shapes from public writing on ReDoS (OWASP's examples, the catastrophic-backtracking
// literature, the CVE corpora's classics) with the subject that makes them backtrack.
struct TShape {
  const char* pattern;
  const char* prefix;
  const char* pump;
  const char* suffix;
};
const TShape kShapes[] = {
    {"^(a+)+$", "", "a", "!"},
    {"^(a|aa)+$", "", "a", "!"},
    {"^(a|a?)+$", "", "a", "!"},
    {"^(.*a){12}$", "", "a", "!"},
    {"(x+x+)+y", "", "x", ""},
    {"^(\\w+\\s?)*$", "", "word ", "!"},
    {"^([a-zA-Z0-9])(([\\-.]|[_]+)?([a-zA-Z0-9]+))*(@){1}[a-z0-9]+[.]{1}(([a-z]{2,3})|([a-z]{2,3}"
     "[.]{1}[a-z]{2,3}))$",
     "a", "aaaa", "!"},
    {"^(([a-z])+.)+[A-Z]([a-z])+$", "", "aaaa", "!"},
    {"(\\d+)*\\.", "", "1", "!"},
    {"^(\\d+)*$", "", "1", "x"},
    {"\\s*#?\\s*$", "", " ", "!"},
    {"^\\s+|\\s+$", "x", " ", "x"},
    {"(\\w+\\d+)+$", "", "a1", "!"},
    {"^(a+b?)+$", "", "ab", "!"},
    {"(a|b|ab)*c", "", "ab", ""},
    {"([a-z]+)*=", "", "abc", "!"},
    {"(.*?,){11}P", "", "a,", ""},
    {"^(\\w+@\\w+\\.)+\\w+$", "", "a@a.", "!"},
    {"((ab)*)+c", "", "ab", ""},
    {"(\\s+\\S+)+x", "", " a", ""},
    {"^([^=]+=*)+$", "", "a=", "\n"},
    {"(<[^>]*>)*x", "", "<a>", ""},
    {"\"(\\\\.|[^\"\\\\])*\"", "\"", "\\a", ""},
    {"^(\\d+|\\d+\\.\\d+)+$", "", "1.1", "!"},
    {"(a+)+b", "", "a", ""},
    {"(\\w+)\\s+\\1", "", "ab ", ""},
    {"^(a+)\\1*$", "", "a", "!b"},
    {"^(\\w+)(\\s\\1)+$", "", "ab ab", "!"},
    {"(a|aa)+\\1c", "", "a", ""},
    {"^(.+)\\1+$", "", "ab", "c"},
};

void CheckShapes(TPart& part, bool quick) {
  for (const TShape& shape : kShapes) {
    for (const std::size_t bytes : {std::size_t(100) << 10, (quick ? std::size_t(1) : 10) << 20}) {
      const std::string subject = Pumped(shape.prefix, shape.pump, shape.suffix, bytes);
      // PCRE2 is asked on the smaller subject only: on the larger one its own search, started
      // afresh at each place, would run for hours on the shapes it backtracks on.
      Check(part, shape.pattern, kDefaultModifiers, subject, bytes <= (std::size_t(100) << 10),
            std::to_string(bytes >> 10) + " KB pumped");
    }
  }
}

// Generated patterns of the syntax both engines read alike, on 1 MB over the characters of
// the generator's own subject: drawn evenly, and as copies of that subject.
void CheckGenerated(TPart& part, const TOptions& options) {
  tvf_oracle::ByteSource source(options.seed);
  TRandom random(options.seed);
  const std::size_t bytes = std::size_t(1) << 20;
  for (int i = 0; i < options.patterns; ++i) {
    tvf_oracle::Case c = tvf_oracle::GenerateCase(source);
    if (c.repeatsEmptyableGroup) continue;
    std::string alphabet;
    for (const char ch : c.subject) {
      if (ch != '\r' && ch != 0 && alphabet.find(ch) == std::string::npos) alphabet += ch;
    }
    if (alphabet.empty()) alphabet = "ab";
    std::string even(bytes, ' ');
    for (char& ch : even) ch = alphabet[random.Below(static_cast<uint32_t>(alphabet.size()))];
    Check(part, c.pattern, c.modifiers, even, true, "1 MB of its characters", c.pcrePattern);
    std::string copies;
    std::string piece = c.subject;
    piece.erase(std::remove(piece.begin(), piece.end(), '\r'), piece.end());
    piece.erase(std::remove(piece.begin(), piece.end(), '\0'), piece.end());
    if (piece.empty()) continue;
    while (copies.size() < bytes) copies += piece;
    Check(part, c.pattern, c.modifiers, copies, true, "1 MB of copies of its subject",
          c.pcrePattern);
  }
}

// Patterns of counted repeats over two letters, nested, as the generated patterns of
// thousands of states are; kept where the automaton has 5,000 to 20,000 states.
class TAutomatonGenerator {
 public:
  explicit TAutomatonGenerator(TRandom& random) : random_(random) {}
  std::string Make() {
    out_.clear();
    Alternation(0);
    return out_;
  }

 private:
  void Alternation(int depth) {
    const uint32_t n = random_.Chance(60) ? 1 : 2 + random_.Below(2);
    for (uint32_t i = 0; i < n; ++i) {
      if (i) out_ += '|';
      const uint32_t pieces = 1 + random_.Below(4);
      for (uint32_t k = 0; k < pieces; ++k) Piece(depth);
    }
  }
  void Piece(int depth) {
    if (depth < 3 && random_.Chance(30)) {
      out_ += '(';
      Alternation(depth + 1);
      out_ += ')';
    } else {
      static const char* const kAtoms[] = {"a", "b",   "bb",  "ab",  "[ab]", "[^a]",
                                           ".", "\\D", "\\w", "[b]", "bbb",  "ba"};
      out_ += kAtoms[random_.Below(12)];
    }
    if (!random_.Chance(60)) return;
    const uint32_t kind = random_.Below(5);
    const uint32_t lo = random_.Below(30);
    const uint32_t hi = lo + random_.Below(20);
    switch (kind) {
      case 0:
        out_ += '*';
        break;
      case 1:
        out_ += '+';
        break;
      case 2:
        out_ += '?';
        break;
      case 3:
        out_ += "{" + std::to_string(lo) + "," + std::to_string(hi) + "}";
        break;
      default:
        out_ += "{" + std::to_string(lo % 8) + ",}";
        break;
    }
    if (random_.Chance(25)) out_ += '?';
  }
  TRandom& random_;
  std::string out_;
};

void CheckAutomata(TPart& part, const TOptions& options) {
  TRandom random(options.seed * 31 + 7);
  TAutomatonGenerator generator(random);
  const int wanted = options.quick ? 8 : 24;
  std::vector<std::string> subjects;
  for (const std::size_t mb : {std::size_t(1), std::size_t(options.quick ? 1 : 10)}) {
    for (const int bias : {50, 80}) {
      std::string s(mb << 20, 'a');
      for (char& ch : s) ch = random.Chance(static_cast<uint32_t>(bias)) ? 'b' : 'a';
      subjects.push_back(std::move(s));
    }
    if (options.quick) break;
  }
  int found = 0;
  for (int tries = 0; found < wanted && tries < 200000; ++tries) {
    const std::string pattern = generator.Make();
    TRegex probe;
    probe.SetExpression(pattern);
    probe.SetInputString("ab");
    try {
      probe.Exec();
    } catch (const ERegex&) {
      continue;
    }
    TRegexTestAccess::SetExecutorChoice(probe, TExecutorChoice::kPikeVM);
    try {
      probe.Exec();
    } catch (const ERegex&) {
      continue;
    }
    const int32_t states = TRegexTestAccess::NfaStates(probe);
    if (states < 5000 || states > 20000) continue;
    ++found;
    for (const std::string& subject : subjects) {
      Check(part, pattern, kDefaultModifiers, subject, true,
            std::to_string(subject.size() >> 20) + " MB of letters, " + std::to_string(states) +
                " states");
    }
  }
}

void CheckBackReferences(TPart& part, bool quick) {
  const char* const patterns[] = {"^(a+)\\1*$", "(a+)+\\1[bc]", "^(a|aa)+\\1$", "(\\w+)\\s+\\1"};
  for (const char* pattern : patterns) {
    for (const std::size_t mb : {1, 3, 10}) {
      if (quick && mb > 1) continue;
      Check(part, pattern, kDefaultModifiers, Pumped("", "a", "!b", mb << 20), false,
            std::to_string(mb) + " MB of a");
    }
  }
}

// The benchmark's shapes on which a backtracker gives up, at ten times their haystacks.
void CheckEditorShapes(TPart& part, bool quick) {
  const int times = quick ? 2 : 10;
  Check(part, "(something)?a*anything", kDefaultModifiers, std::string(10000 * times, 'a'), true,
        "a*10");
  Check(part, "(x+x+)+y", kDefaultModifiers, std::string(40 * times, 'x') + "\r\ny", false, "x*10");
  std::string sentences;
  for (int i = 0; i < 3 * times; ++i)
    sentences +=
        "Project Gutenberg eBook of The Adventures of "
        "Sherlock Holmes by Arthur Conan Doyle. ";
  Check(part, "^(\\w+\\s?)*$", kDefaultModifiers, sentences, true, "sentences*10");
  std::string text;
  TRandom random(3);
  static const char* const kWords[] = {"the",  "of",     "Holmes", "Watson", "street", "which",
                                       "said", "little", "upon",   "there",  "Baker",  "Adler"};
  while (text.size() < std::size_t(640) << 10)
    text += std::string(kWords[random.Below(12)]) + (random.Chance(10) ? ".\n" : " ");
  std::string pieces;
  for (int i = 0; pieces.size() < std::size_t(2048) * times; ++i)
    pieces += std::string(pieces.empty() ? "" : ".*") + kWords[random.Below(12)];
  Check(part, pieces, kDefaultModifiers, text, true, "640 KB of words, 20 KB of .* pieces");
  std::string list;
  for (int i = 0; i < 20000 * times; ++i)
    list += (list.empty() ? "" : "|") + std::string(kWords[i % 12]) + std::to_string(i);
  Check(part, "\\b(" + list + ")\\b", kDefaultModifiers, text, true, "a pasted list*10");
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--full") {
      showFull = true;
    } else if (a == "--quick") {
      options.quick = true;
      options.patterns = 100;
    } else if (a == "--part" && i + 1 < argc) {
      options.part = std::atoi(argv[++i]);
    } else if (a == "--seed" && i + 1 < argc) {
      options.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--patterns" && i + 1 < argc) {
      options.patterns = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: tvf_bounds_check [--quick] [--full] [--part N] [--seed N] "
                   "[--patterns N]\n");
      return 2;
    }
  }
  TPart parts[] = {TPart("ReDoS shapes, 100 KB and 10 MB"), TPart("generated patterns, 1 MB"),
                   TPart("automata of 5,000-20,000 states"), TPart("back-references, 1/3/10 MB"),
                   TPart("the editor's worst cases, x10")};
  const auto wanted = [&](int n) { return options.part == 0 || options.part == n; };
  if (wanted(1)) CheckShapes(parts[0], options.quick);
  if (wanted(2)) CheckGenerated(parts[1], options);
  if (wanted(3)) CheckAutomata(parts[2], options);
  if (wanted(4)) CheckBackReferences(parts[3], options.quick);
  if (wanted(5)) CheckEditorShapes(parts[4], options.quick);
  for (int n = 1; n <= 5; ++n) {
    if (wanted(n)) Report(parts[n - 1]);
  }
  bool held = true;
  for (const TPart& part : parts)
    held = held && part.overAllowance == 0 && part.boundsWithout == 0 && part.disagreements == 0;
  std::printf("%s\n", held ? "every search held" : "some searches did not hold (above)");
  return held ? 0 : 1;
}
