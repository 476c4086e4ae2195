// The benchmark's rows, in the order the table shows them.
#include "Rows.h"

#include "Haystacks.h"

namespace tvfbench {
namespace {

// Sets the three fields every row needs and leaves the others at Row's defaults, for the wrappers
// below to change.
Row R(const std::string& label, const std::string& pattern, const std::string& haystack) {
  Row row;
  row.label = label;
  row.pattern = pattern;
  row.haystack = haystack;
  return row;
}

// The same text serves as pattern and needle without escaping, so a literal given here must hold
// no regex metacharacters.
Row Literal(const std::string& label, const std::string& literal, const std::string& haystack) {
  Row row = R(label, literal, haystack);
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

}  // namespace

// `english` is used here only to build patterns; a row names its haystack, and that name has to be
// one THaystacks knows. The word-list patterns therefore change whenever the text does.
std::vector<Row> Rows(const std::string& english) {
  // Left without a group because it is used as a whole pattern: a leading "(?i)" at the top level
  // holds for all the alternatives after it, not just the first.
  const std::string names7 = "Sherlock|Holmes|Watson|Irene|Adler|John|Baker";
  const std::string words50 = WordsPattern(english, 50);
  // If the text has fewer distinct words than this, Spread returns them all, and the pattern holds
  // fewer than its label says.
  const std::string words5000 = WordsPattern(english, 5000);

  // Alternation binds loosest, so this finds the name at a line's start or at a line's end, not
  // just on a line of its own. The override has to be set before the list below copies the row.
  Row lineAnchors = R("line anchors", "(?m)^Sherlock Holmes|Sherlock Holmes$", "English");
  // RE2's "$" under (?m) is a line end before LF only; this text ends lines with CR LF.
  lineAnchors.overrides = {{"RE2", "(?m)^Sherlock Holmes|Sherlock Holmes(?:\\r|$)",
                            "RE2: `$` spelt `(?:\\r|$)` (its (?m) knows LF only)"}};

  // Backslashes are doubled for C++, so "\\w" reaches an engine as \w. Labels and patterns are
  // independent strings: changing a pattern means checking that its label still fits. "counted
  // class", for example, matches exactly 15 characters, one from a to q, 13 outside u to z, then
  // x. The pasted list takes words from one letter up, unlike WordsPattern, and needs its group so
  // that both \b apply to every word.
  std::vector<Row> rows = {
      Literal("literal, rare", "Scotland Yard", "English"),
      Literal("literal, common", "the", "English"),
      R("literal, case-insensitive", "(?i)sherlock holmes", "English"),
      R("2 names", "Sherlock|Street", "English"),
      R("3 names", "Sherlock|Holmes|Watson", "English"),
      R("7 names", names7, "English"),
      R("2 names, case-insensitive", "(?i)Sherlock|Street", "English"),
      R("3 names, case-insensitive", "(?i)Sherlock|Holmes|Watson", "English"),
      R("7 names, case-insensitive", "(?i)" + names7, "English"),
      R("prefixes", "Sher[a-z]+|Hol[a-z]+", "English"),
      R("word before", "\\w+\\s+Holmes", "English"),
      R("words around", "\\w+\\s+Holmes\\s+\\w+", "English"),
      R("counted class", "[a-q][^u-z]{13}x", "English"),
      R("suffix", "[a-zA-Z]+ing", "English"),
      R("suffix, spaced", "\\s[a-zA-Z]{0,12}ing\\s", "English"),
      R("word ending in n", "\\b\\w+n\\b", "English"),
      R("quotes", "[\"'][^\"']{0,30}[?!.][\"']", "English"),
      R("two names near", "Holmes.{0,25}Watson|Watson.{0,25}Holmes", "English"),
      lineAnchors,
      R("complex loop", "(\\w+\\s+){2}Holmes", "English"),
      R("no match", "Holmes\\s+Moriarty", "English"),
      R("no match, no literal", "\\d{4}-\\d\\d-\\d\\d", "English"),

      R("adverbs, case-insensitive", "(?i)[a-z]+ly\\b", "English"),
      R("repeated word", "(\\w+)\\s+\\1", "English"),
      ShortOn(R("50 words", words50, "English"), 0, 256 * 1024),
      ShortOn(R("50 words, case-insensitive", "(?i)" + words50, "English"), 0, 256 * 1024),
      ShortOn(R("5,000 words", words5000, "English"), 128 * 1024, 16 * 1024),
      ShortOn(R("5,000 words, case-insensitive", "(?i)" + words5000, "English"), 128 * 1024,
              16 * 1024),

      R("lines with error", "(?m-s)^.*error.*$", "log"),
      ShortOn(R("lines with =", "(?-s).*.*=.*", "log"), 0, 64 * 1024),
      // "." crosses lines by default: one match, from the first ERROR to the last timeout.
      R(".* between two words", "ERROR.*timeout", "log"),
      R(".* between two words, one line", "(?-s)ERROR.*timeout", "log"),
      R("key=number", "(\\w+)=(\\d+)", "log"),
      R("key=value", "\\w+=\\w+", "log"),
      R("dates", "\\d{4}-\\d\\d-\\d\\d", "log"),
      R("IPv4 addresses", "\\b\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\b", "log"),
      R("e-mail addresses", "[\\w.+-]+@[\\w-]+\\.[\\w.-]+", "log"),
      R("URLs", "https?://\\S+", "log"),

      Literal("literal, absent", "quizzical", "letters"),
      R("vowel runs", "[aeiou]{3,}", "letters"),

      GivesUp(R("optional group before a run", "(something)?a*anything", "10,000 a")),
      GivesUp(R("nested quantifiers", "(x+x+)+y", "40 x, then y")),
      GivesUp(R("words to the end", "^(\\w+\\s?)*$", "sentences")),
      // Every word of the text, as a user pastes a list into the box.
      GivesUp(
          ShortOn(R("pasted word list", "\\b(" + Alternation(DistinctWords(english, 1)) + ")\\b",
                    "English 256 KiB"),
                  64 * 1024, 16 * 1024)),
      GivesUp(ShortOn(R("2 KB of .* pieces", DotStarPieces(english, 2048), "English 64 KiB"), 0,
                      16 * 1024)),
  };
  return rows;
}

// Words shorter than three letters are left out. The words are runs of ASCII letters, so they can
// be joined with "|" unescaped. "The" and "the" can both appear, which makes some alternatives
// equal under "(?i)".
std::string WordsPattern(const std::string& english, std::size_t count) {
  // Spread over the whole vocabulary, so that both common and rare words are in.
  return Alternation(Spread(DistinctWords(english, 3), count));
}

// For display only; the row keeps its full pattern. Lengths are in bytes: 64 are shown whole,
// while 65 are cut to the first 40 and an ellipsis.
std::string ShownPattern(const Row& row) {
  const std::string& p = row.pattern;
  if (p.size() <= 64) return p;
  return p.substr(0, 40) + "…";
}

}  // namespace tvfbench
