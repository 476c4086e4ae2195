// The benchmark's list of Finds, read by tarvik.exe's bench mode and by its Linux twin alike, and
// the document each row is searched in.
//
// One row per line: HAYSTACK MIB plain|regex PHRASE. HAYSTACK is a file in the data folder, or
// one of the haystacks made here (kFoxLines), repeated to MIB mebibytes to make the document,
// and the line's rest (after one run of blanks) is the phrase as typed into the search window;
// "{last N MiB}" is the document's last N MiB pasted into the window instead, and
// "{last N MiB changed}" the same with its last character changed. Blank lines and lines
// starting with "#" are skipped.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct TFindRow {
  std::string haystack;
  int mebibytes = 0;
  bool regex = false;
  std::string phrase;  // as the list spells it
  // A pasted phrase: the document's last tailMebibytes MiB (0: the phrase is typed), with its
  // last character changed when tailChanged.
  int tailMebibytes = 0;
  bool tailChanged = false;
};

// A haystack made here rather than read: one line of text, repeated. A long phrase from a
// document of it repeats itself every line, the hardest text for a search that compares the
// phrase at each place its first characters stand.
constexpr char kFoxLines[] = "fox-lines";
constexpr char kFoxLine[] = "The quick brown fox jumps over the lazy dog.\r\n";

// The phrase a row pastes, from the document's last tailMebibytes MiB (`tail`).
std::string PastedPhrase(const TFindRow& row, std::string tail);

// False with `error` naming the line when the list cannot be read or a line is malformed.
bool ReadFindList(const std::string& path, std::vector<TFindRow>& rows, std::string& error);

// Every document holds this once, kBenchHitFromEnd bytes before its end, so that a row may look
// for a hit that only a search over nearly the whole document reaches.
constexpr char kBenchHit[] = "Professor Moriarty";
constexpr std::size_t kBenchHitFromEnd = 4096;

// The haystack's bytes repeated to the size, the hit written over them near the end. False with
// `error` set when the haystack cannot be read or is too short to hold the hit. A path whose
// file name is kFoxLines is that haystack, made, not read.
bool BuildBenchDocument(const std::string& haystackPath, int mebibytes, std::string& document,
                        std::string& error);

// The median of a list of times (0 for none).
double Median(std::vector<double> values);
