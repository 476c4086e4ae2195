// The benchmark's rows by class of search, in the order the table shows them. Each class runs
// on at least two kinds of text, and its rows are shapes of the class rather than one pattern
// tuned for: the engine is measured on other patterns of the same classes elsewhere.
#include "Rows.h"

#include "Haystacks.h"

namespace tvfbench {

bool Override::Covers(const std::string& engine) const {
  if (engines.empty()) return engine != "TRegex";
  for (const std::string& e : engines)
    if (e == engine) return true;
  return false;
}

namespace {

Row R(const std::string& cls, const std::string& label, const std::string& pattern,
      const std::string& haystack) {
  Row row;
  row.cls = cls;
  row.label = label;
  row.pattern = pattern;
  row.haystack = haystack;
  return row;
}

Row Literal(const std::string& cls, const std::string& label, const std::string& literal,
            const std::string& haystack) {
  Row row = R(cls, label, literal, haystack);
  row.needle = literal;
  return row;
}

// Takes and returns the row by value, as ShortOn does, so the wrappers nest around R in either
// order.
Row GivesUp(Row row) {
  row.givesUp = true;
  return row;
}

// Both sizes are in bytes, and callers may pass 0 for `quickBytes`.
Row ShortOn(Row row, std::size_t quickBytes, std::size_t checkBytes) {
  row.quickBytes = quickBytes;
  row.checkBytes = checkBytes;
  return row;
}

// A row on which some engine crawls: each engine in a child process with a time limit, and a
// short haystack under --quick and --check.
Row Isolated(Row row) {
  row.isolated = true;
  return ShortOn(row, 1 << 20, 4 * 1024);
}

Row Knowing(Row row, const std::string& engine, const std::string& reason) {
  row.known.push_back({engine, reason});
  return row;
}

// A row written in UTF-8 here, for the Windows-1251 text: its pattern and needle in that code
// page, as the editor's ANSI search gets them.
Row In1251(Row row) {
  row.shown = row.pattern;
  row.pattern = Utf8To1251(row.pattern);
  row.needle = Utf8To1251(row.needle);
  return row;
}

// A "(?i)" row in Windows-1251: the peers fold only ASCII (PCRE2's tables, Rust and Hyperscan
// without Unicode) or Latin-1 (RE2), so each Cyrillic letter is spelt for them as the class of
// its two cases. In Windows-1251 the cases of А..Я are the codes 0xC0..0xDF and 0xE0..0xFF.
Row CyrillicCaseClasses(Row row) {
  std::string spelt;
  for (char c : row.pattern) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0xC0) {
      spelt += '[';
      spelt += c;
      spelt += static_cast<char>(u ^ 0x20);
      spelt += ']';
    } else {
      spelt += c;
    }
  }
  row.overrides.push_back(
      {{}, spelt, "peers: each Cyrillic letter spelt as the class of its cases"});
  return row;
}

// `count` words for a dictionary row: spread over `words`, and where there are not that many,
// over the words with the endings added, as a list a user pastes holds forms the text lacks.
std::string Dictionary(const std::vector<std::string>& words, std::size_t count,
                       const std::vector<std::string>& endings) {
  std::vector<std::string> all = words;
  for (std::size_t e = 0; all.size() < count && e < endings.size(); ++e)
    for (const std::string& w : words) all.push_back(w + endings[e]);
  return Alternation(Spread(all, count));
}

// Faults of the peers as Debian builds them, each seen on a row's count and shown on a small
// case: RE2 in its Latin-1 mode finds nothing for `\xD0\xA8|\xD0\xA5` in "\xD0\xA5"; Rust's
// regex 1.7 counts two matches of `([ACGT]{3}){2,6}TAG` in "TGACCTGATAGCGACTTCTAGTCG", where the
// leftmost-first find-all has one, over the first 21 bytes (its reverse-suffix search starts from
// the suffix's first occurrence).
const char* const kRe2HighAlternation =
    "this RE2 misses alternations of literals with bytes above 0x7F in Latin-1 mode";
const char* const kRustReverseSuffix =
    "Rust's regex 1.7 finds a match from the suffix's first occurrence backwards, not the "
    "leftmost match";
const char* const kPcre2LastLine =
    "PCRE2's (?m)^ does not match after the line break that ends the text";

// Literals, (?i) literals, short alternations and dictionaries of 10 to 10,000 words.
std::vector<Row> LiteralRows(const TRowSources& sources) {
  const std::string names7 = "Sherlock|Holmes|Watson|Irene|Adler|John|Baker";
  const std::vector<std::string> englishWords = DistinctWords(sources.english, 3);
  const std::vector<std::string> englishEndings = {"s", "ed", "ing", "ly"};
  std::vector<std::string> russianWords;
  for (const std::string& w : sources.russian.words)
    if (w.size() >= 4) russianWords.push_back(w);  // two Cyrillic letters or more
  const std::vector<std::string> russianEndings = {"ами", "ого", "ему", "ой", "ых",
                                                   "ую",  "ам",  "ом",  "ей", "ах"};
  const auto dictionary = [&](const std::string& text, std::size_t n, bool russian) {
    const std::string label =
        (n >= 1000 ? std::to_string(n / 1000) + "," + std::string(n % 1000 ? "" : "000")
                   : std::to_string(n)) +
        " words";
    Row row = R("dictionary", label,
                russian ? Dictionary(russianWords, n, russianEndings)
                        : Dictionary(englishWords, n, englishEndings),
                text);
    return n >= 1000 ? ShortOn(row, 1 << 20, 16 * 1024) : ShortOn(row, 0, 128 * 1024);
  };
  return {
      Literal("literal", "rare words", "Scotland Yard", "English"),
      Literal("literal", "common word", "the", "English"),
      Literal("literal", "absent name", "Moriarty", "English"),
      Literal("literal", "absent word", "quizzical", "letters"),
      Literal("literal", "name", "Холмс", "Russian"),
      Literal("literal", "full name", "Шерлок Холмс", "Russian"),
      Literal("literal", "absent name", "Мориарти", "Russian"),
      In1251(Literal("literal", "name", "Холмс", "Russian 1251")),
      In1251(Literal("literal", "full name", "Шерлок Холмс", "Russian 1251")),
      Literal("literal", "name", "福尔摩斯", "Chinese"),
      Literal("literal", "motif", "GATTACA", "DNA"),
      Literal("literal", "dinucleotide repeat", "CACACACACACA", "DNA"),

      R("(?i) literal", "full name", "(?i)sherlock holmes", "English"),
      R("(?i) literal", "word", "(?i)timeout", "log"),
      CyrillicCaseClasses(
          In1251(R("(?i) literal", "full name", "(?i)шерлок холмс", "Russian 1251"))),
      R("(?i) literal", "motif", "(?i)gattaca", "DNA"),

      R("alternation", "2 names", "Sherlock|Street", "English"),
      R("alternation", "3 names", "Sherlock|Holmes|Watson", "English"),
      R("alternation", "7 names", names7, "English"),
      R("alternation", "7 names, (?i)", "(?i)" + names7, "English"),
      Knowing(R("alternation", "3 names", "Шерлок|Холмс|Ватсон", "Russian"), "RE2",
              kRe2HighAlternation),
      R("alternation", "3 names", "福尔摩斯|华生|雷斯垂德", "Chinese"),
      R("alternation", "3 levels", "ERROR|WARN|DEBUG", "log"),

      dictionary("English", 10, false),
      dictionary("English", 100, false),
      dictionary("English", 1000, false),
      dictionary("English", 10000, false),
      [&] {
        Row row = dictionary("English", 1000, false);
        row.label += ", (?i)";
        row.pattern = "(?i)" + row.pattern;
        return row;
      }(),
      dictionary("Russian", 10, true),
      dictionary("Russian", 100, true),
      dictionary("Russian", 1000, true),
      dictionary("Russian", 10000, true),
      In1251(dictionary("Russian 1251", 1000, true)),

  };
}

// Searches anchored at the start or the end, and the reverse-suffix and reverse-inner shapes.
std::vector<Row> AnchorRows() {
  return {
      R("anchored start", "three words", "^ *(\\w+) +(\\w+) +(\\w+)", "English"),
      R("anchored start", "nine non-spaces", "^(\\S{8})(\\S)\\b", "log"),
      R("anchored start", "log-line parser", "(?-s)^([^ ]+ [^ ]+) ([DIWEF])[1234]: (.*)$", "log"),
      R("anchored start", "first cue", "^\\d+\\r\\n(\\d\\d):(\\d\\d)", "Russian"),
      R("anchored start", "first header", "^>(\\w+)", "DNA"),

      R("anchored end", "last word character", "\\w$", "English"),
      R("anchored end", "printable run then the alphabet", "[ -~]*ABCDEFGHIJKLMNOPQRSTUVWXYZ$",
        "English"),
      R("anchored end", "printable run then the alphabet", "[ -~]*ABCDEFGHIJKLMNOPQRSTUVWXYZ$",
        "log"),
      R("anchored end", "last number", "\\d+\\s*$", "log"),
      R("anchored end", "last bases", "[ACGT]+\\s*$", "DNA"),
      R("anchored end", "last sentence end", "[.?!]\\s*$", "Russian"),

      R("reverse suffix", "-ing words", "[a-zA-Z]+ing", "English"),
      R("reverse suffix", "-ing between spaces", "\\s[a-zA-Z]{0,12}ing\\s", "English"),
      In1251(R("reverse suffix", "-ого words", "[а-яА-Я]+ого", "Russian 1251")),
      R("reverse suffix", "host names", "[a-z0-9.]+\\.example\\.com", "log"),
      R("reverse suffix", "bases before a TATA box", "[ACGT]+TATAAA", "DNA"),

      R("reverse inner", "word before a name", "\\w+\\s+Holmes", "English"),
      R("reverse inner", "words around a name", "\\w+\\s+Holmes\\s+\\w+", "English"),
      R("reverse inner", "words before an absent name", "\\w+\\s+Moriarty", "English"),
      R("reverse inner", "key=number", "(\\w+)=(\\d+)", "log"),
      R("reverse inner", "key=value", "\\w+=\\w+", "log"),
      R("reverse inner", "word before a name", "\\S+ Холмс", "Russian"),
      R("reverse inner", "bases around a site", "[ACGT]+GAATTC[ACGT]+", "DNA"),

  };
}

// Captures from one pass and of bounded repeats, and the shapes on which some engine crawls.
std::vector<Row> CaptureAndCrawlRows() {
  const std::string twoNamesApart =
      "Holmes(\\s*[^\\n]+\\s*){0,10}Watson|Watson(\\s*[^\\n]+\\s*){0,10}Holmes";
  return {
      R("one-pass captures", "date and time", "(\\d{4})-(\\d\\d)-(\\d\\d) (\\d\\d):(\\d\\d)",
        "log"),
      R("one-pass captures", "capitalised word and name", "([A-Z][a-z]+) (Holmes)", "English"),
      R("one-pass captures", "cue times", "(\\d\\d):(\\d\\d):(\\d\\d),(\\d{3}) --> ", "Russian"),
      R("one-pass captures", "cue times", "(\\d\\d):(\\d\\d):(\\d\\d),(\\d{3}) --> ", "Chinese"),

      Isolated(
          R("captures of bounded repeats", "two names ten lines apart", twoNamesApart, "English")),
      R("captures of bounded repeats", "two words before a name", "(\\w+\\s+){2}Holmes", "English"),
      R("captures of bounded repeats", "dotted quad", "(\\d{1,3}\\.){3}\\d{1,3}", "log"),
      Knowing(
          R("captures of bounded repeats", "codons before a stop", "([ACGT]{3}){2,6}TAG", "DNA"),
          "Rust regex", kRustReverseSuffix),
      R("captures of bounded repeats", "words before a name", "(\\S+ ){1,3}Холмс", "Russian"),

      // A find-all whose every search may run to the end of a long run of the class.
      Isolated(R("quadratic shapes", "letters then an absent capital", "[a-z]+Q", "letters")),
      Isolated(R("quadratic shapes", "letters then a suffix", "[a-z]+ing", "letters")),
      Isolated(
          R("quadratic shapes", "bases and lines then an absent letter", "[ACGTN\\n]+X", "DNA")),
      Isolated(R("quadratic shapes", "bases and lines then a long run",
                 "[ACGTN\\n]*TTTTTTTTTTTTTTTTTTTT", "DNA")),

      Isolated(R("repeat of a repeat", "(A+){100} or nothing", "(A+){100}|", "DNA")),
      Isolated(R("repeat of a repeat", "(a+){50} or nothing", "(a+){50}|", "letters")),

      R("leading .*", "to the last =", ".*.*=.*", "log"),
      R("leading .*", "to the last name", ".*Holmes", "English"),
      ShortOn(R("leading .*", "per line, to the last =", "(?-s).*.*=.*", "log"), 0, 64 * 1024),
      // "." crosses lines by default: one match, from the first ERROR to the last timeout.
      R("leading .*", "between two words", "ERROR.*timeout", "log"),
      R("leading .*", "between two words, one line", "(?-s)ERROR.*timeout", "log"),

  };
}

// Dates, words, e-mail and IP shapes, empty matches, line anchors, gaps and back-references.
std::vector<Row> ShapeRows() {
  Row lineAnchors = R("line anchors", "name at a line's start or end",
                      "(?m)^Sherlock Holmes|Sherlock Holmes$", "English");
  // RE2's, Rust's and Hyperscan's "$" under (?m) is a line end before LF only; this text ends
  // lines with CR LF.
  lineAnchors.overrides = {{{"RE2", "Rust regex", "Hyperscan"},
                            "(?m)^Sherlock Holmes|Sherlock Holmes(?:\\r|$)",
                            "RE2, Rust regex, Hyperscan: `$` spelt `(?:\\r|$)` (their (?m) "
                            "knows LF only)"}};
  return {
      R("dates", "ISO dates", "\\d{4}-\\d\\d-\\d\\d", "log"),
      R("dates", "ISO dates, none there", "\\d{4}-\\d\\d-\\d\\d", "English"),
      R("dates", "day.month.year", "\\d\\d\\.\\d\\d\\.\\d{4}", "Russian"),
      R("dates", "day.month.year", "\\d\\d\\.\\d\\d\\.\\d{4}", "Russian 1251"),
      R("dates", "year, month, day", "\\d{4}年\\d{1,2}月\\d{1,2}日", "Chinese"),
      R("dates", "cue times", "\\d\\d:\\d\\d:\\d\\d,\\d\\d\\d", "Russian 1251"),

      R("words", "every word", "\\w+", "English"),
      R("words", "every word", "\\w+", "log"),
      R("words", "ending in n", "\\b\\w+n\\b", "English"),
      R("words", "capitalised", "\\b[A-Z][a-z]+\\b", "English"),
      R("words", "adverbs, (?i)", "(?i)[a-z]+ly\\b", "English"),
      In1251(R("words", "Cyrillic words", "[а-яА-Я]+", "Russian 1251")),
      R("words", "runs without spaces", "\\S+", "Chinese"),
      R("words", "vowel runs", "[aeiou]{3,}", "letters"),
      R("words", "prefixes", "Sher[a-z]+|Hol[a-z]+", "English"),

      R("e-mail and IP", "e-mail addresses", "[\\w.+-]+@[\\w-]+\\.[\\w.-]+", "log"),
      R("e-mail and IP", "e-mail addresses", "[\\w.+-]+@[\\w-]+\\.[\\w.-]+", "English"),
      R("e-mail and IP", "IPv4 addresses", "\\b\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\b",
        "log"),
      R("e-mail and IP", "IPv4 addresses", "\\b\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\b",
        "English"),
      R("e-mail and IP", "URLs", "https?://\\S+", "log"),
      R("e-mail and IP", "URLs", "https?://\\S+", "English"),

      R("empty matches", "word boundaries", "\\b", "English"),
      Knowing(Knowing(R("empty matches", "line starts", "(?m)^", "log"), "PCRE2", kPcre2LastLine),
              "PCRE2 JIT", kPcre2LastLine),
      R("empty matches", "optional digits", "\\d*", "log"),
      R("empty matches", "absent letter, starred", "x*", "DNA"),
      R("empty matches", "absent letter, starred", "x*", "Russian"),

      lineAnchors,
      R("line anchors", "lines with error", "(?m-s)^.*error.*$", "log"),
      In1251(R("line anchors", "lines with a name", "(?m-s)^.*Холмс.*$", "Russian 1251")),

      R("bounded gap", "two names near", "Holmes.{0,25}Watson|Watson.{0,25}Holmes", "English"),
      R("bounded gap", "quotes", "[\"'][^\"']{0,30}[?!.][\"']", "English"),
      Knowing(
          R("bounded gap", "two names near", "Холмс.{0,40}Ватсон|Ватсон.{0,40}Холмс", "Russian"),
          "RE2", kRe2HighAlternation),
      R("fixed offset", "counted class", "[a-q][^u-z]{13}x", "English"),
      R("fixed offset", "counted class", "[ACG][^T]{13}TT", "DNA"),
      R("back-reference", "repeated word", "(\\w+)\\s+\\1", "English"),
      In1251(R("back-reference", "repeated word", "([а-я]+) \\1", "Russian 1251")),

  };
}

// The shapes on which a backtracker gives up.
std::vector<Row> GivesUpRows(const std::string& english) {
  return {
      GivesUp(R("gives up", "optional group before a run", "(something)?a*anything", "10,000 a")),
      GivesUp(R("gives up", "nested quantifiers", "(x+x+)+y", "40 x, then y")),
      GivesUp(R("gives up", "words to the end", "^(\\w+\\s?)*$", "sentences")),
      // Every word of the text, as a user pastes a list into the box.
      GivesUp(
          ShortOn(R("gives up", "pasted word list",
                    "\\b(" + Alternation(DistinctWords(english, 1)) + ")\\b", "English 256 KiB"),
                  64 * 1024, 16 * 1024)),
      GivesUp(ShortOn(
          R("gives up", "2 KB of .* pieces", DotStarPieces(english, 2048), "English 64 KiB"), 0,
          16 * 1024)),
  };
}

}  // namespace

std::vector<Row> Rows(const TRowSources& sources) {
  std::vector<Row> rows;
  for (std::vector<Row> group : {LiteralRows(sources), AnchorRows(), CaptureAndCrawlRows(),
                                 ShapeRows(), GivesUpRows(sources.english)})
    rows.insert(rows.end(), group.begin(), group.end());
  return rows;
}

// Words shorter than three letters are left out. The words are runs of ASCII letters, so they can
// be joined with "|" unescaped. "The" and "the" can both appear, which makes some alternatives
// equal under "(?i)".
std::string WordsPattern(const std::string& english, std::size_t count) {
  // Spread over the whole vocabulary, so that both common and rare words are in.
  return Alternation(Spread(DistinctWords(english, 3), count));
}

std::string ShownPattern(const Row& row) {
  const std::string& p = row.shown.empty() ? row.pattern : row.shown;
  if (p.size() <= 64) return p;
  // Cut at a character's start, so that a UTF-8 pattern shows whole characters.
  std::size_t cut = 40;
  while (cut > 0 && (static_cast<unsigned char>(p[cut]) & 0xC0) == 0x80) --cut;
  return p.substr(0, cut) + "…";
}

}  // namespace tvfbench
