// Substring search from a position, and the phrase's escape translation.
#include "TarvikFindUtils.h"

int32_t PosFrom(const std::string& phrase, const std::string& text, int32_t start) {
  if (phrase.empty()) return 0;
  if (start < 1) start = 1;
  std::size_t from = static_cast<std::size_t>(start) - 1;
  if (from >= text.size()) return 0;
  std::size_t q = text.find(phrase, from);
  if (q == std::string::npos) return 0;
  return static_cast<int32_t>(q + 1);
}

int32_t PosFromStart(const std::string& phrase, const std::string& text) {
  return PosFrom(phrase, text, 1);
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
