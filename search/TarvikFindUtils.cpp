// Substring search from a position, and the phrase's escape translation.
#include "TarvikFindUtils.h"

#include <algorithm>
#include <cstring>

#include "regex/Regex.h"

using tregex::FindLiteralText;

int32_t PosFrom(const std::string& phrase, std::string_view text, int32_t start) {
  if (phrase.empty()) return 0;
  if (start < 1) start = 1;
  std::size_t from = static_cast<std::size_t>(start) - 1;
  if (from >= text.size()) return 0;
  const char* q =
      FindLiteralText(text.data() + from, text.data() + text.size(), phrase.data(), phrase.size());
  if (!q) return 0;
  return static_cast<int32_t>(q - text.data() + 1);
}

int32_t PosFromStart(const std::string& phrase, std::string_view text) {
  return PosFrom(phrase, text, 1);
}

int32_t PosFromBeforeNul(const std::string& phrase, const char* chars, std::size_t extent,
                         int32_t start) {
  // The text holds no NUL, so a phrase with one is nowhere in it.
  if (phrase.empty() || phrase.find('\0') != std::string::npos) return 0;
  if (start < 1) start = 1;
  const std::size_t from = static_cast<std::size_t>(start) - 1;
  const std::size_t m = phrase.size();
  // Each block's search reads the phrase's length back into the block before: blocks at least
  // that long keep the whole search linear for a phrase longer than kScanBlock.
  const std::size_t block = std::max(kScanBlock, m);
  for (std::size_t at = 0; at < extent; at += block) {
    const std::size_t blockEnd = std::min(at + block, extent);
    const void* nul = std::memchr(chars + at, 0, blockEnd - at);
    const std::size_t textEnd =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - chars) : blockEnd;
    // The occurrences that end in this block, the ones that began in the block before
    // included: everything they cover has been scanned for the NUL, and an occurrence that
    // ended earlier would have been found there. Taken by their ends, the first found is the
    // leftmost, all being of one length.
    const std::size_t lo = std::max(from, at >= m - 1 ? at - (m - 1) : 0);
    if (textEnd >= lo + m) {
      const char* q = FindLiteralText(chars + lo, chars + textEnd, phrase.data(), m);
      if (q) return static_cast<int32_t>(q - chars + 1);
    }
    if (nul) break;
  }
  return 0;
}

std::string TranslateEscapes(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char next = s[i + 1];
      if (next == '\\') {
        out += '\\';
        ++i;
        continue;
      }
      if (next == 'n') {
        out += "\r\n";
        ++i;
        continue;
      }
      if (next == 't') {
        out += '\t';
        ++i;
        continue;
      }
    }
    // A backslash before any other character is copied alone and the character after it is looked
    // at afresh: in \d\n the d is copied and the \n still becomes CR LF.
    out += s[i];
  }
  return out;
}
