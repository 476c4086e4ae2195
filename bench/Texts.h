// The generated texts beyond English and the log: subtitles in Russian (UTF-8 and Windows-1251)
// and in Chinese (UTF-8) drawn from the small word lists in bench/data, and DNA in FASTA form;
// each made by code from a fixed seed, so that every clone measures the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvfbench {

// A language's words, commonest first, and its names (drawn whole), all in UTF-8.
struct TWordList {
  std::vector<std::string> words;
  std::vector<std::string> names;
};

// Reads a list in the form of bench/data/words-*.txt: words separated by white space, "#"
// comment lines, "=" lines naming a name. Throws when the file cannot be read or holds no word.
TWordList ReadWordList(const std::string& path);

enum class ETextEncoding { kUtf8, kWindows1251 };

// Subtitles (numbered cues, their times, one or two lines of dialogue) of words drawn by rank
// from `list`, cut after the last whole cue within `size` bytes in `encoding`. `spaced` puts
// spaces between words (Russian) or none (Chinese); `lineEnd` ends every line.
std::string MakeSubtitles(const TWordList& list, std::size_t size, uint64_t seed, bool spaced,
                          const char* lineEnd, ETextEncoding encoding);

// UTF-8 text in Windows-1251: Cyrillic, the quotes and dashes of Russian text, ASCII as it is;
// any other character becomes "?".
std::string Utf8To1251(const std::string& utf8);

// DNA in FASTA form: a header line before every 1,000 lines of 60 bases (A, C, G, T, a rare
// run of N), LF line ends, with the repeats real genomes have (poly-A runs, CA repeats).
std::string MakeDna(std::size_t size, uint64_t seed);

}  // namespace tvfbench
