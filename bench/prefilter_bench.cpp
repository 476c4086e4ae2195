// tvf_prefilter_bench: the prefilters against memmem, RE2 and PCRE2-JIT on the same literal
// sets over English text, every one counting the same leftmost-first matches in the same run.
//
//   tvf_prefilter_bench --text FILE [--megabytes N] [--runs N] [--only LABEL]
//
// FILE is English text (the benchmark's sherlock.txt), repeated to N MiB (16 by default). The
// word lists are made from the text itself: its distinct words, most frequent first.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <re2/re2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SideBench.h"
#include "prefilter/AhoCorasick.h"
#include "prefilter/Cpu.h"
#include "prefilter/FoldedScan.h"
#include "prefilter/Literals.h"
#include "prefilter/MultiLiteral.h"
#include "prefilter/PackedScan.h"

namespace {

using tregex::HostCpuFeatures;
using tregex::TAhoCorasick;
using tregex::TCaseCompanion;
using tregex::TCpuFeatures;
using tregex::TFoldedLiteralScan;
using tregex::TLiteral;
using tregex::TLiteralHit;
using tregex::TMultiLiteralScan;
using tregex::TPackedLiteralScan;
using tvfbench::Ms;
using tvfbench::Ratio;

using Clock = std::chrono::steady_clock;

// The distinct words of the text (runs of ASCII letters), most frequent first and, at equal
// counts, in byte order: the same list from the same text on every machine.
std::vector<std::string> WordsByFrequency(const std::string& text) {
  // The map's byte order is what settles ties: the stable sort below compares counts only and
  // leaves equal ones in this order.
  std::map<std::string, int64_t> counts;
  std::string word;
  // The added space closes a word that runs up to the end of the text, which would otherwise not
  // be counted.
  for (const char c : text + " ") {
    // Anything but an ASCII letter ends a word, so "don't" gives "don" and "t". Case is kept:
    // "The" and "the" are counted apart.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      word += c;
    } else if (!word.empty()) {
      ++counts[word];
      word.clear();
    }
  }
  std::vector<std::pair<std::string, int64_t>> ranked(counts.begin(), counts.end());
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string> words;
  for (const auto& r : ranked) words.push_back(r.first);
  return words;
}

// One way of counting the matches of a row: prepared once, then timed.
struct TContender {
  std::string name;
  // Printed for the first contender only, in the table's "scan" column.
  std::string detail;
  // Returns -2 when the contender does not apply to the row; every negative result is shown as a
  // dash.
  std::function<int64_t()> count;  // -1 when it failed
};

struct TRow {
  std::string label;
  // The order is the priority: where two words match at one place, the earlier one counts.
  std::vector<std::string> words;
  bool caseInsensitive = false;
};

// The words are joined unescaped, so they must hold no pattern characters; the lists made here are
// letters only. "the" and "of" without regard to case give "(?i)the|of", where the option covers
// both alternatives.
std::string Alternation(const TRow& row) {
  std::string p = row.caseInsensitive ? "(?i)" : "";
  for (std::size_t i = 0; i < row.words.size(); ++i) p += (i ? "|" : "") + row.words[i];
  return p;
}

// Works with any scan whose Find returns a hit with a null `at` when nothing is left. Each search
// starts where the last hit ended, so hits never overlap; a hit of length 0 moves one byte on to
// keep the loop going.
template <class TScan>
int64_t CountHits(const TScan& scan, const char* data, std::size_t size) {
  int64_t n = 0;
  const char* end = data + size;
  for (const char* p = data; p <= end;) {
    const TLiteralHit hit = scan.Find(p, end);
    if (!hit.at) break;
    ++n;
    p = hit.at + (hit.length > 0 ? hit.length : 1);
  }
  return n;
}

// Leftmost-first with memmem: the next place of each literal, searched again only once the
// scan has passed it.
int64_t CountMemmem(const std::vector<std::string>& words, const char* data, std::size_t size) {
  const char* end = data + size;
  std::vector<const char*> next(words.size(), nullptr);
  // Needed beside `next`, where null means "not searched yet": a word marked here has no further
  // occurrence and is not searched again.
  std::vector<bool> done(words.size(), false);
  int64_t n = 0;
  // With the words "ab" and "b" over "abab", the first places are 0 and 1, so "ab" wins and p
  // becomes 2. Both places now lie behind p and are searched again, giving 2 and 3; "ab" wins
  // again, p becomes 4, nothing is left, and the count is 2.
  for (const char* p = data;;) {
    const char* best = nullptr;
    std::size_t bestIndex = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (done[i]) continue;
      if (!next[i] || next[i] < p) {
        next[i] = static_cast<const char*>(
            memmem(p, static_cast<std::size_t>(end - p), words[i].data(), words[i].size()));
        if (!next[i]) {
          done[i] = true;
          continue;
        }
      }
      // The strict comparison keeps the earlier word when two start at the same place, which is
      // the leftmost-first rule of the regex engines.
      if (!best || next[i] < best) {
        best = next[i];
        bestIndex = i;
      }
    }
    if (!best) return n;
    ++n;
    // Skips the whole match, dropping occurrences that overlap it. No word may be empty, or p
    // would stand still.
    p = best + words[bestIndex].size();
  }
}

// The same search loop over a pointer and a size. The caller checks ok() before counting a pattern
// that RE2 might refuse.
class TRe2Count {
 public:
  explicit TRe2Count(const std::string& pattern) : re(pattern, Options()) {}
  bool ok() const { return re.ok(); }
  int64_t Count(const char* data, std::size_t size) const {
    const re2::StringPiece text(data, size);
    re2::StringPiece m;
    int64_t n = 0;
    for (std::size_t at = 0; at <= size;) {
      if (!re.Match(text, at, size, RE2::UNANCHORED, &m, 1)) break;
      ++n;
      const auto begin = static_cast<std::size_t>(m.data() - data);
      at = begin + (m.size() > 0 ? m.size() : 1);
    }
    return n;
  }

 private:
  // "." needs no setting here, since the patterns are plain words with at most "(?i)" before them.
  // The limit of 256 MiB replaces RE2's default of 8 MiB, because the longest alternation holds
  // 5,000 words.
  static RE2::Options Options() {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    options.set_log_errors(false);
    options.set_max_mem(int64_t{256} << 20);
    return options;
  }
  RE2 re;
};

// Owns its PCRE2 objects, hence no copying. A refused pattern leaves matchData null and the reason
// in `why`, and the destructor frees whatever had been made by then.
class TPcre2JitCount {
 public:
  explicit TPcre2JitCount(const std::string& pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &error,
                         &offset, nullptr);
    // A failed compile keeps its own error code; only a compiled pattern goes on to the JIT, whose
    // result then takes its place.
    if (code) error = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    if (!code || error != 0) {
      PCRE2_UCHAR text[256];
      pcre2_get_error_message(error, text, sizeof text);
      why = reinterpret_cast<const char*>(text);
      return;
    }
    matchData = pcre2_match_data_create_from_pattern(code, nullptr);
    stack = pcre2_jit_stack_create(32 * 1024, 64 * 1024 * 1024, nullptr);
    context = pcre2_match_context_create(nullptr);
    pcre2_jit_stack_assign(context, nullptr, stack);
  }
  ~TPcre2JitCount() {
    if (context) pcre2_match_context_free(context);
    if (stack) pcre2_jit_stack_free(stack);
    if (matchData) pcre2_match_data_free(matchData);
    if (code) pcre2_code_free(code);
  }
  TPcre2JitCount(const TPcre2JitCount&) = delete;
  TPcre2JitCount& operator=(const TPcre2JitCount&) = delete;
  bool ok() const { return matchData != nullptr; }
  std::string why;  // what PCRE2 said when it refused the pattern
  // Const, yet each search overwrites the match data and uses the one JIT stack, so two searches
  // must not run on one object at the same time.
  int64_t Count(const char* data, std::size_t size) const {
    int64_t n = 0;
    const auto subject = reinterpret_cast<PCRE2_SPTR>(data);
    for (std::size_t at = 0; at <= size;) {
      const int rc = pcre2_jit_match(code, subject, size, at, 0, matchData, context);
      // Tested first because "no match" is a negative code too, and would otherwise turn a
      // finished count into -1.
      if (rc == PCRE2_ERROR_NOMATCH) break;
      if (rc < 0) return -1;
      const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(matchData);
      ++n;
      // Continues at the end of the match, or one byte past its start when it is empty.
      at = ov[1] > ov[0] ? ov[1] : ov[0] + 1;
    }
    return n;
  }

 private:
  pcre2_code* code = nullptr;
  pcre2_match_data* matchData = nullptr;
  pcre2_jit_stack* stack = nullptr;
  pcre2_match_context* context = nullptr;
};

// The median of a few timed runs; one run where a run takes long.
double MedianSeconds(const std::function<int64_t()>& count, int runs, int64_t& result) {
  std::vector<double> times;
  double spent = 0;
  // The first run always happens; more follow only while less than 4 seconds have been spent. Runs
  // of 1.5 s stop after the third, at 4.5 s. `runs` must be at least 1, since the median is read
  // from a list that may not be empty.
  for (int r = 0; r < runs && (r == 0 || spent < 4.0); ++r) {
    const auto a = Clock::now();
    // Overwritten by each run, so the caller gets the count of the last one.
    result = count();
    const double t = std::chrono::duration<double>(Clock::now() - a).count();
    times.push_back(t);
    spent += t;
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

// The rows: names and words of the text, in frequency order and longest first, in both cases.
// Empty when the text has too few distinct words.
std::vector<TRow> MakeRows(const std::string& source) {
  const std::vector<std::string> ranked = WordsByFrequency(source);
  // The long list takes the first 5,000 ranks and the 50-word sample is drawn from the same range,
  // so fewer words cannot fill the rows.
  if (ranked.size() < 5000) {
    std::cerr << "tvf_prefilter_bench: the text has only " << ranked.size() << " distinct words\n";
    return {};
  }
  const std::vector<std::string> words5000(ranked.begin(), ranked.begin() + 5000);
  // The same words longest first: in frequency order, a short word ("a", "I") comes before the
  // longer ones it begins, which then can never match; longest first, every word can.
  std::vector<std::string> longestFirst = words5000;
  // A stable sort, so words of equal length stay in order of frequency.
  std::stable_sort(longestFirst.begin(), longestFirst.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::vector<std::string> words50;
  // Takes ranks 0, 100, 200 and so on to 4,900: 50 words, from the commonest to much rarer ones.
  for (std::size_t i = 0; i < 5000; i += 100) words50.push_back(ranked[i]);
  const std::vector<std::string> names3 = {"Sherlock", "Holmes", "Watson"};
  const std::vector<std::string> names7 = {"Sherlock", "Holmes", "Watson", "Irene",
                                           "Adler",    "John",   "Baker"};

  std::vector<TRow> rows;
  // Each of the five lists gives one row per case setting, ten in all; the suffix keeps their
  // labels apart for --only.
  for (const bool ci : {false, true}) {
    const std::string suffix = ci ? ", (?i)" : "";
    rows.push_back({"3 names" + suffix, names3, ci});
    rows.push_back({"7 names" + suffix, names7, ci});
    rows.push_back({"50 words" + suffix, words50, ci});
    rows.push_back({"5,000 words" + suffix, words5000, ci});
    rows.push_back({"5,000 words, longest first" + suffix, longestFirst, ci});
  }
  return rows;
}

// One row of the table: each scan and peer counts the row's words over the text.
void PrintRow(const TRow& row, const std::string& text, int runs, const TCpuFeatures& host,
              std::string& refusals) {
  const char* data = text.data();
  const TCaseCompanion companion;
  // Given to the packed scan in place of the host's own features, so that its SSSE3 form can also
  // be timed on a processor that has AVX2.
  const TCpuFeatures ssse3{true, true, false};
  std::vector<TLiteral> literals;
  for (const std::string& w : row.words) literals.push_back(TLiteral{w, row.caseInsensitive});
  const std::string pattern = Alternation(row);

  // This scan comes first in `cs`, and index 0 is the base for the counts and the ratios. The
  // cells are printed by index too, so the order of the pushes below must match the table's
  // header: 4 is RE2, 5 the JIT, 6 memmem.
  const TMultiLiteralScan scan(literals, companion);
  std::vector<TContender> cs;
  cs.push_back({"scan", scan.Describe(), [&] { return CountHits(scan, data, text.size()); }});
  // Either pointer stays null when the row has too many literals or the processor lacks the
  // instructions; its contender then returns -2 instead of running.
  std::unique_ptr<TPackedLiteralScan> packedAvx2, packedSsse3;
  if (literals.size() <= static_cast<std::size_t>(TPackedLiteralScan::kMaxLiterals)) {
    if (host.avx2) packedAvx2 = std::make_unique<TPackedLiteralScan>(literals, companion);
    if (host.ssse3) packedSsse3 = std::make_unique<TPackedLiteralScan>(literals, companion, ssse3);
  }
  const TAhoCorasick automaton(literals, companion);
  cs.push_back({"packed AVX2", "", [&]() -> int64_t {
                  return packedAvx2 ? CountHits(*packedAvx2, data, text.size()) : -2;
                }});
  cs.push_back({"packed SSSE3", "", [&]() -> int64_t {
                  return packedSsse3 ? CountHits(*packedSsse3, data, text.size()) : -2;
                }});
  cs.push_back({"Aho-Corasick", automaton.Describe(),
                [&] { return CountHits(automaton, data, text.size()); }});
  const TRe2Count re2(pattern);
  cs.push_back(
      {"RE2", "", [&]() -> int64_t { return re2.ok() ? re2.Count(data, text.size()) : -1; }});
  const TPcre2JitCount jit(pattern);
  cs.push_back(
      {"PCRE2 JIT", "", [&]() -> int64_t { return jit.ok() ? jit.Count(data, text.size()) : -1; }});
  // One pass of the text per literal: measured for the short lists only.
  const bool memmemFits = !row.caseInsensitive && row.words.size() <= 50;
  // Rows without regard to case are left out as well, because memmem compares exact bytes.
  cs.push_back({"memmem", "", [&]() -> int64_t {
                  return memmemFits ? CountMemmem(row.words, data, text.size()) : -2;
                }});

  std::vector<double> seconds;
  std::vector<int64_t> counts;
  for (const TContender& c : cs) {
    int64_t n = 0;
    const double t = MedianSeconds(c.count, runs, n);
    // A contender that failed or was skipped was still timed, but that time means nothing, so -1
    // takes its place and becomes a dash.
    seconds.push_back(n >= 0 ? t : -1);
    counts.push_back(n);
  }
  std::string disagreement;
  // Compares each contender that has a count with the first scan. Differences are printed after
  // the row's last cell.
  for (std::size_t i = 1; i < cs.size(); ++i) {
    if (counts[i] >= 0 && counts[i] != counts[0])
      disagreement += " " + cs[i].name + " counts " + std::to_string(counts[i]) + ";";
  }
  const auto cell = [&](std::size_t i) { return seconds[i] >= 0 ? Ms(seconds[i]) : "–"; };
  const auto ratio = [&](std::size_t i) {
    return seconds[i] > 0 ? Ratio(seconds[0], seconds[i]) : "–";
  };
  std::cout << "| " << row.label << " | " << counts[0] << " | " << cs[0].detail << " | " << cell(0)
            << " | " << cell(1) << " | " << cell(2) << " | " << cell(3) << " | " << cell(4) << " | "
            << cell(5) << " | " << cell(6) << " | " << ratio(4) << " | " << ratio(5) << " | "
            << ratio(6) << " |" << disagreement << "\n";
  // Collected rather than printed, so that main can list the reasons below the table without
  // breaking it.
  if (!jit.ok()) refusals += "- " + row.label + ": PCRE2 refused the pattern: " + jit.why + "\n";
  std::cout.flush();
}

// The case-folded literal, against the same peers and memmem on the literal in one case.
void PrintFoldedLiteral(const std::string& text, int runs) {
  const char* data = text.data();
  const TCaseCompanion companion;
  std::cout << "\n| folded literal | matches | scan | ms | SSE2 | plain | RE2 | PCRE2 JIT | "
               "memmem, one case | / RE2 | / JIT | / memmem |\n"
            << "|---|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  const std::string literal = "sherlock holmes";
  // The same literal three times: with the scan's default choice of features, with SSE2 alone, and
  // with none, so that the table shows what the vector code gains.
  const TFoldedLiteralScan folded(literal, companion);
  const TFoldedLiteralScan sse2(literal, companion, TCpuFeatures{true, false, false});
  const TFoldedLiteralScan plain(literal, companion, TCpuFeatures{});
  // Stepping by the literal's length assumes that a match is as long as the literal. The
  // assignment inside the condition ends the loop once Find returns null.
  const auto countFolded = [&](const TFoldedLiteralScan& s) {
    int64_t n = 0;
    const char* end = data + text.size();
    for (const char* p = data; (p = s.Find(p, end)) != nullptr; p += literal.size()) ++n;
    return n;
  };
  const TRe2Count re2("(?i)" + literal);
  const TPcre2JitCount jit("(?i)" + literal);
  // The order fixes the columns: 0 to 2 are the scan's three forms, 3 is RE2, 4 the JIT, 5 memmem.
  const std::vector<std::function<int64_t()>> fs = {
      [&] { return countFolded(folded); },
      [&] { return countFolded(sse2); },
      [&] { return countFolded(plain); },
      [&] { return re2.Count(data, text.size()); },
      [&] { return jit.Count(data, text.size()); },
      [&] { return CountMemmem({"Sherlock Holmes"}, data, text.size()); }};
  std::vector<double> t;
  std::vector<int64_t> n;
  for (const auto& f : fs) {
    int64_t k = 0;
    t.push_back(MedianSeconds(f, runs, k));
    n.push_back(k);
  }
  std::cout << "| `(?i)sherlock holmes` | " << n[0] << " | " << folded.Describe() << " | "
            << Ms(t[0]) << " | " << Ms(t[1]) << " | " << Ms(t[2]) << " | " << Ms(t[3]) << " | "
            << Ms(t[4]) << " | " << Ms(t[5]) << " | " << Ratio(t[0], t[3]) << " | "
            << Ratio(t[0], t[4]) << " | " << Ratio(t[0], t[5]) << " |";
  // Stops before index 5 on purpose: memmem looks for "Sherlock Holmes" in that one spelling, so
  // it may rightly count fewer.
  for (std::size_t i = 1; i < 5; ++i) {
    if (n[i] != n[0]) std::cout << " count " << i << ": " << n[i] << ";";
  }
  std::cout << "\n";
}

int main(int argc, char** argv) {
  tvfbench::TSideOptions options;
  if (const int code = tvfbench::ParseSideOptions(argc, argv, "tvf_prefilter_bench", options))
    return code;
  std::string source, text;
  if (!tvfbench::LoadSideText(options, "tvf_prefilter_bench", source, text)) return 1;
  // The word lists come from `source`, while the matches are counted over `text`.
  const std::vector<TRow> rows = MakeRows(source);
  // MakeRows has already said on standard error why there are no rows.
  if (rows.empty()) return 1;
  const TCpuFeatures& host = HostCpuFeatures();
  std::cout << "# Prefilters against memmem, RE2 and PCRE2-JIT\n\n"
            << "Text: " << options.path << " repeated to " << options.megabytes
            << " MiB. Processor: SSE2 " << (host.sse2 ? "yes" : "no") << ", SSSE3 "
            << (host.ssse3 ? "yes" : "no") << ", AVX2 " << (host.avx2 ? "yes" : "no")
            << ". Medians of up to " << options.runs
            << " runs, in ms; ratios are the first column's time over the peer's.\n\n"
            << "| row | matches | scan | ms | packed AVX2 | packed SSSE3 | Aho-Corasick | RE2 | "
               "PCRE2 JIT | memmem | / RE2 | / JIT | / memmem |\n"
            << "|---|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  std::string refusals;
  for (const TRow& row : rows) {
    // Only the label is compared with --only here, not the words of the row.
    if (!options.only.empty() && row.label.find(options.only) == std::string::npos) continue;
    PrintRow(row, text, options.runs, host, refusals);
  }
  if (!refusals.empty()) std::cout << "\n" << refusals;
  // The folded literal has a table of its own and is no entry in `rows`, so the filter is applied
  // to its pattern separately.
  if (options.only.empty() ||
      std::string("(?i)sherlock holmes").find(options.only) != std::string::npos)
    PrintFoldedLiteral(text, options.runs);
  return 0;
}
