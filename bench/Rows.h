// The rows of the benchmark: a pattern, the haystack it runs on, and what the runner must know
// to compare the engines' counts on it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tvfbench {

// A pattern given to one engine in another spelling, because the engine cannot express this
// engine's meaning directly; the note says so in the table.
struct Override {
  std::string engine;
  std::string pattern;
  std::string note;
};

// A count difference that is understood: the engine's semantics differ from this engine's on
// the haystack in a way that no option maps away.
struct KnownDifference {
  std::string engine;
  std::string reason;
};

struct Row {
  std::string label;
  std::string pattern;
  std::string haystack;  // a THaystacks name
  std::string needle;    // for the literal rows: the plain substring that memmem looks for
  std::vector<Override> overrides;
  std::vector<KnownDifference> known;
  // A shape on which backtracking engines give up or take exponential time: every engine runs
  // in a child process under its library's own bounds, on a haystack sized to keep that short.
  bool givesUp = false;
  // Under --quick and --check, at most this many bytes of the haystack (0: all of it), for the
  // rows whose slowest engines would otherwise hold the short runs up.
  std::size_t quickBytes = 0;
  std::size_t checkBytes = 0;
};

// Every row; the word lists and long patterns are made from `english`.
std::vector<Row> Rows(const std::string& english);

// An alternation of `count` words spread over the distinct words (three letters or more) of
// `english`, as a user would list them.
std::string WordsPattern(const std::string& english, std::size_t count);

// The pattern as a table cell: itself, or its start and its size when it is long.
std::string ShownPattern(const Row& row);

}  // namespace tvfbench
