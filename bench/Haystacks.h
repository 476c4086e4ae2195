// The texts the rows search and the word lists their patterns are made of: the committed
// English text repeated to a size, a log, random letters, subtitles and DNA from seeded
// generators, and the small subjects on which a backtracker gives up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tvfbench {

// splitmix64: the standard library's distributions differ between implementations, and every
// clone must measure the same bytes.
class TSplitMix {
 public:
  explicit TSplitMix(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n - 1; the tiny bias of the modulo does not matter for test text.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }

 private:
  uint64_t state_;
};

// `base` repeated and cut to `size` bytes.
std::string RepeatTo(const std::string& base, std::size_t size);
// Whole copies of `base` to about `size` bytes (at least one), so that counts over it are
// multiples of one copy's.
std::string WholeCopies(const std::string& base, std::size_t size);
// A server log of LF-ended lines, cut after the last whole line within `size`: dates and times,
// levels (INFO, DEBUG, WARN, ERROR), components, IPv4 addresses, e-mail addresses, URLs and
// key=value pairs, some messages saying "error" or "timeout".
std::string MakeLog(std::size_t size, uint64_t seed);
// `size` random lower-case letters, nothing else.
std::string MakeLetters(std::size_t size, uint64_t seed);

// The distinct words of `text` (runs of ASCII letters at least `minLength` long), in the order
// of their first occurrence; "The" and "the" are different words.
std::vector<std::string> DistinctWords(const std::string& text, std::size_t minLength);
// `count` words spread evenly over `words` (every one of them when there are no more).
std::vector<std::string> Spread(const std::vector<std::string>& words, std::size_t count);
// The words joined by "|".
std::string Alternation(const std::vector<std::string>& words);
// Words of `text` (four letters or more) in the text's order joined by ".*", until the
// pattern is `bytes` long: every piece occurs after the one before, but far too many ways
// exist for a backtracker to try them all.
std::string DotStarPieces(const std::string& text, std::size_t bytes);

// The haystacks by the name the rows give, each made on first use. "English", "log",
// "letters", "Russian", "Russian 1251", "Chinese" and "DNA" are about `size` bytes (the English
// text in whole copies), or twice that when asked for the growth of a row; the others are
// small and fixed, sized so that a backtracker that gives up does so quickly. The word lists
// of the subtitles are read from `dataDir`.
class THaystacks {
 public:
  THaystacks(const std::string& english, std::string dataDir, std::size_t size)
      : english_(english), dataDir_(std::move(dataDir)), size_(size) {}
  const std::string& Get(const std::string& name, bool doubled = false);
  // Whether the haystack grows with the run's size (and so has a doubled form).
  static bool Scales(const std::string& name);
  // The name with the size, as the table shows it ("log 16.0 MiB").
  std::string Describe(const std::string& name);

 private:
  std::string Make(const std::string& name, std::size_t size);
  const std::string& english_;
  std::string dataDir_;
  std::size_t size_;
  std::map<std::string, std::string> made_;
};

std::string FmtBytes(std::size_t n);

}  // namespace tvfbench
