// Generated subtitles and DNA: seeded draws from small committed word lists.
#include "Texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Haystacks.h"

namespace tvfbench {

// Lines starting with # are skipped, one starting with = holds a single name that may contain
// spaces, and any other is split into words. The order of the words matters, since TRankDraw
// favours those near the front. Names may be missing, words may not.
TWordList ReadWordList(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the word list " + path);
  TWordList list;
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode can leave the \r of a CRLF file in place; it would end up in names and keep
    // blank lines from being seen as empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '=') {
      const std::size_t from = line.find_first_not_of(" ", 1);
      if (from != std::string::npos) list.names.push_back(line.substr(from));
      continue;
    }
    std::istringstream words(line);
    std::string word;
    while (words >> word) list.words.push_back(word);
  }
  if (list.words.empty()) throw std::runtime_error("no words in " + path);
  return list;
}

namespace {

// The code point at `at` of UTF-8 text, and the bytes it takes.
uint32_t DecodeUtf8(const std::string& s, std::size_t at, std::size_t& length) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
  const unsigned char c = b(0);
  if (c < 0x80 || at + 1 >= s.size()) {
    length = 1;
    return c;
  }
  if (c < 0xE0) {
    length = 2;
    // "Ё" is D0 81: 0x10 << 6 | 0x01 gives 0x401. Continuation bytes are not checked, so the text
    // is expected to be valid UTF-8.
    return (c & 0x1Fu) << 6 | (b(1) & 0x3Fu);
  }
  if (c < 0xF0 && at + 2 < s.size()) {
    length = 3;
    return (c & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
  }
  // Four-byte characters, and a three-byte one cut short after its second byte, become one
  // question mark. The length is capped at what is left and is never 0, so a caller stepping by it
  // stops exactly at the end of the text.
  length = std::min<std::size_t>(4, s.size() - at);
  return '?';
}

char To1251(uint32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  // The 64 letters from А to я are contiguous in both encodings, so а, 0x430, becomes 0xE0; Ё and
  // ё lie outside the run and have cases of their own.
  if (cp >= 0x410 && cp <= 0x44F) return static_cast<char>(0xC0 + (cp - 0x410));
  switch (cp) {
    case 0x401:
      return static_cast<char>(0xA8);  // Ё
    case 0x451:
      return static_cast<char>(0xB8);  // ё
    case 0xAB:
      return static_cast<char>(0xAB);  // «
    case 0xBB:
      return static_cast<char>(0xBB);  // »
    case 0x2013:
      return static_cast<char>(0x96);  // –
    case 0x2014:
      return static_cast<char>(0x97);  // —
    case 0x2026:
      return static_cast<char>(0x85);  // …
    default:
      return '?';
  }
}

// The word with its first letter in capitals (ASCII and Cyrillic; other scripts have none).
std::string Capitalized(const std::string& word) {
  std::size_t length = 0;
  const uint32_t cp = DecodeUtf8(word, 0, length);
  if (cp >= 'a' && cp <= 'z') return static_cast<char>(cp - 32) + word.substr(1);
  if (cp >= 0x430 && cp <= 0x44F && length == 2) {
    // Both bytes are rebuilt because the lead byte can change: р (D1 80) is 0x440 and its capital
    // 0x420, which is D0 A0.
    const uint32_t upper = cp - 0x20;
    std::string out;
    out += static_cast<char>(0xC0 | (upper >> 6));
    out += static_cast<char>(0x80 | (upper & 0x3F));
    return out + word.substr(2);
  }
  return word;
}

// Draws ranks with weights 1 / (rank + 1), as word frequencies fall in a language.
class TRankDraw {
 public:
  explicit TRankDraw(std::size_t n) {
    double sum = 0;
    for (std::size_t r = 0; r < n; ++r) cumulative_.push_back(sum += 1.0 / double(r + 1));
  }
  // For three ranks the sums are 1, 1.5 and 1.83; x = 1.2 first falls below 1.5, so rank 1 is
  // drawn. The shift leaves 53 bits, which a double holds exactly, and the min catches an x
  // rounded up to the total.
  std::size_t Draw(TSplitMix& rng) const {
    const double x = cumulative_.back() * (double(rng.Next() >> 11) / double(1ull << 53));
    const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), x);
    return std::min<std::size_t>(static_cast<std::size_t>(it - cumulative_.begin()),
                                 cumulative_.size() - 1);
  }

 private:
  std::vector<double> cumulative_;
};

std::string CueTime(int64_t ms) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d,%03d", static_cast<int>(ms / 3600000 % 100),
                static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
                static_cast<int>(ms % 1000));
  return buf;
}

// One sentence: words by rank, now and then a name, a number or a date, a comma between words.
std::string Sentence(const TWordList& list, const TRankDraw& draw, TSplitMix& rng, bool spaced) {
  const std::string space = spaced ? " " : "";
  const std::string comma = spaced ? "," : "，";
  const int words = 2 + static_cast<int>(rng.Below(9));
  std::string out;
  for (int w = 0; w < words; ++w) {
    std::string word;
    // Values 0 to 3 give a name, 4 a number, 5 a date and the rest a ranked word. Without names, 0
    // to 3 fall through to the number branch, making numbers 5 in 100.
    const uint32_t kind = rng.Below(100);
    if (kind < 4 && !list.names.empty()) {
      word = list.names[rng.Below(static_cast<uint32_t>(list.names.size()))];
    } else if (kind < 5) {
      word = std::to_string(1 + rng.Below(1900));
    } else if (kind < 6) {
      char date[48];
      const int day = 1 + static_cast<int>(rng.Below(28)),
                month = 1 + static_cast<int>(rng.Below(12)),
                year = 1880 + static_cast<int>(rng.Below(30));
      if (spaced)
        std::snprintf(date, sizeof date, "%02d.%02d.%d", day, month, year);
      else
        std::snprintf(date, sizeof date, "%d年%d月%d日", year, month, day);
      word = date;
    } else {
      word = list.words[draw.Draw(rng)];
    }
    if (w == 0 && spaced) word = Capitalized(word);
    if (w > 0) out += (rng.Below(8) == 0 ? comma : "") + space;
    out += word;
  }
  static const char* const kSpacedEnds[] = {".", ".", ".", "?", "!", "…"};
  static const char* const kUnspacedEnds[] = {"。", "。", "。", "？", "！", "……"};
  out += (spaced ? kSpacedEnds : kUnspacedEnds)[rng.Below(6)];
  return out;
}

}  // namespace

std::string Utf8To1251(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0, length = 0; i < utf8.size(); i += length)
    out += To1251(DecodeUtf8(utf8, i, length));
  return out;
}

std::string MakeSubtitles(const TWordList& list, std::size_t size, uint64_t seed, bool spaced,
                          const char* lineEnd, ETextEncoding encoding) {
  // The same arguments give the same text; adding, removing or reordering a draw shifts the ones
  // after it.
  TSplitMix rng(seed);
  const TRankDraw draw(list.words.size());
  std::string out;
  out.reserve(size + 1024);
  int64_t ms = 20000;
  for (int index = 1;; ++index) {
    // Each cue starts 0 to 3.999 s after the last one ends and lasts 0.8 to 5.799 s, so cues never
    // overlap.
    const int64_t start = ms + rng.Below(4000);
    const int64_t end = start + 800 + rng.Below(5000);
    ms = end;
    std::string cue =
        std::to_string(index) + lineEnd + CueTime(start) + " --> " + CueTime(end) + lineEnd;
    const int lines = 1 + static_cast<int>(rng.Below(2));
    for (int l = 0; l < lines; ++l) {
      std::string line = rng.Below(4) == 0 ? "- " : "";
      line += Sentence(list, draw, rng, spaced);
      if (rng.Below(3) == 0) line += (spaced ? " " : "") + Sentence(list, draw, rng, spaced);
      cue += line + lineEnd;
    }
    cue += lineEnd;
    // Converted before the size test because a Cyrillic letter shrinks from two bytes to one and
    // the limit counts the bytes returned. The cue that would pass it is dropped whole, so the
    // text never ends inside a cue.
    if (encoding == ETextEncoding::kWindows1251) cue = Utf8To1251(cue);
    if (out.size() + cue.size() > size) break;
    out += cue;
  }
  return out;
}

std::string MakeDna(std::size_t size, uint64_t seed) {
  TSplitMix rng(seed);
  static const char kBases[] = "AACCGTTTAACGGTTA";  // about 40% G and C, as in many genomes
  std::string out;
  out.reserve(size + 128);
  std::string line;
  for (int record = 1; out.size() < size; ++record) {
    out += ">chr" + std::to_string(1 + record % 22) + "_segment_" + std::to_string(record) +
           " generated for the benchmark\n";
    for (int l = 0; l < 1000 && out.size() < size; ++l) {
      line.clear();
      while (line.size() < 60) {
        const uint32_t kind = rng.Below(1000);
        if (kind < 3) {
          line.append(5 + rng.Below(20), 'A');  // a poly-A run
        } else if (kind < 5) {
          for (uint32_t k = 3 + rng.Below(8); k > 0; --k) line += "CA";
        } else if (kind == 5 && rng.Below(20) == 0) {
          line.append(10 + rng.Below(50), 'N');  // a gap in the assembly
        } else {
          line += kBases[rng.Below(16)];
        }
      }
      // A run of A, CA or N can pass 60 letters; the excess is cut, so each sequence line holds
      // exactly 60.
      line.resize(60);
      out += line;
      out += '\n';
    }
  }
  // The loops stop at or just past the size, so the text is cut back to the last line end within
  // it: the result may be a little shorter than asked, and is empty when not even the first header
  // fits.
  const std::size_t last = out.rfind('\n', size - 1);
  out.resize(last == std::string::npos ? 0 : last + 1);
  return out;
}

}  // namespace tvfbench
