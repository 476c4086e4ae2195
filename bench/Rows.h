// The rows of the benchmark: a pattern, the class of search it stands for, the haystack it runs
// on, and what the runner must know to compare the engines' counts on it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Texts.h"

namespace tvfbench {

// A pattern given to some engines in another spelling, because they cannot express this
// engine's meaning directly; the note says so in the table. An empty list of engines means
// every engine but TRegex.
struct Override {
  std::vector<std::string> engines;
  std::string pattern;
  std::string note;
  bool Covers(const std::string& engine) const;
};

// A count difference that is understood: the engine's semantics differ from this engine's on
// the haystack in a way that no option maps away.
struct KnownDifference {
  std::string engine;
  std::string reason;
};

struct Row {
  // The class of search the row stands for ("anchored start", "dictionary", ...): the table
  // groups its rows by class, each class on several kinds of text.
  std::string cls;
  std::string label;
  std::string pattern;
  std::string shown;     // the pattern as the table shows it, where its bytes are not UTF-8
  std::string haystack;  // a THaystacks name
  std::string needle;    // for the literal rows: the plain substring that memmem looks for
  std::vector<Override> overrides;
  std::vector<KnownDifference> known;
  // A shape on which backtracking engines give up or take exponential time: every engine runs
  // in a child process under its library's own bounds, on a haystack sized to keep that short.
  bool givesUp = false;
  // A shape on which some engine crawls (quadratic or worse): every engine runs in a child
  // process with a time limit, under the raised bounds of the everyday rows.
  bool isolated = false;
  // Under --quick and --check, at most this many bytes of the haystack (0: all of it), for the
  // rows whose slowest engines would otherwise hold the short runs up.
  std::size_t quickBytes = 0;
  std::size_t checkBytes = 0;
};

// The texts the rows' patterns are made from: the English text and the Russian word list.
struct TRowSources {
  const std::string& english;
  const TWordList& russian;
};

// Every row, grouped by class.
std::vector<Row> Rows(const TRowSources& sources);

// An alternation of `count` words spread over the distinct words (three letters or more) of
// `english`, as a user would list them.
std::string WordsPattern(const std::string& english, std::size_t count);

// The pattern as a table cell: itself, or its start and its size when it is long.
std::string ShownPattern(const Row& row);

}  // namespace tvfbench
