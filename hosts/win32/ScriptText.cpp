// The scripted driver's words: the script's quoted strings read and written.
#include <cstdlib>

#include "Script.h"

// Turns strings into quoted script words and script lines back into words. Quote escapes each byte
// outside printable ASCII, so a reported text stays on one line, and Tokenize undoes these escapes
// byte for byte. Bytes are read as unsigned so that 0xE4 becomes \xE4 instead of a sign-extended
// value.
std::string Quote(const std::string& s) {
  std::string r = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '\r':
        r += "\\r";
        break;
      case '\n':
        r += "\\n";
        break;
      case '\t':
        r += "\\t";
        break;
      case '\\':
        r += "\\\\";
        break;
      case '"':
        r += "\\\"";
        break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          r += hex;
        } else {
          r += static_cast<char>(c);
        }
    }
  }
  return r + "\"";
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Appends to words without clearing it; on failure the words already read stay there. Quotes count
// only at a word's start: "a"b gives two words, a"b one.
bool Tokenize(const std::string& line, std::vector<std::string>& words, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string w;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // A backslash ending the line has nothing to escape; it is kept, and the string then fails
        // as unterminated.
        if (c != '\\' || i >= line.size()) {
          w += c;
          continue;
        }
        char e = line[i++];
        switch (e) {
          case 'r':
            w += '\r';
            break;
          case 'n':
            w += '\n';
            break;
          case 't':
            w += '\t';
            break;
          case 'x':
            // Exactly two digits are taken, so \x412 is 'A' (4 * 16 + 1 = 65) followed by '2'.
            if (i + 1 < line.size() && HexValue(line[i]) >= 0 && HexValue(line[i + 1]) >= 0) {
              w += static_cast<char>(HexValue(line[i]) * 16 + HexValue(line[i + 1]));
              i += 2;
            } else {
              error = "bad \\x escape";
              return false;
            }
            break;
          default:
            w += e;
        }
      }
      if (!closed) {
        error = "unterminated string";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') w += line[i++];
    }
    // Reached for "" too, so an empty argument keeps its place.
    words.push_back(w);
  }
  return true;
}

// Stops at the first non-digit: "12ms" gives 12, "abc" gives 0 with no error.
int ToInt(const std::string& s) { return static_cast<int>(std::strtol(s.c_str(), nullptr, 10)); }
