// The tvregex subcommands that search: match, count and batch.
#include <cstdlib>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "Regex.h"

using tregex::kGroupSlots;
using tregex::kMaxGroups;

namespace {

// Either letter case is accepted, and -1 can't be confused with a digit because real values run
// from 0 to 15.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "-" is the empty string; otherwise an even number of hex digits. False with `why` set.
bool DecodeHex(const std::string& hex, std::string& out, std::string& why) {
  out.clear();
  if (hex == "-") return true;
  // Checked before the loop, which reads hex[i + 1] and relies on every digit having a partner.
  if (hex.size() % 2 != 0) {
    why = "an odd number of hex digits";
    return false;
  }
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexValue(hex[i]), low = HexValue(hex[i + 1]);
    if (high < 0 || low < 0) {
      // Names the first bad digit of the pair. `out` still holds the bytes decoded before it, so
      // it is of use only when the result is true.
      why = std::string("'") + hex[high < 0 ? i : i + 1] + "' is not a hex digit";
      return false;
    }
    // "4a" gives 4 * 16 + 10 = 74, the letter J. Any byte can be built this way, including a space
    // or line break, which could not stand in a batch field as itself.
    out += static_cast<char>(high * 16 + low);
  }
  return true;
}

const char kUnreadable[] = "E -1 0";

// One batch line's answer. A line that cannot be read (not four fields, bad hex, an offset
// that is no number, unknown modifier letters) is answered "E -1 0", so that the caller
// still gets exactly one line back for it; `why` then says which field is wrong. So is a line
// whose pattern or subject finds no memory, `why` naming which, with `outOfMemory` set.
std::string AnswerBatchLine(const std::string& line, std::string& why, bool& outOfMemory) {
  static const char* const kFields[] = {"PATTERN_HEX", "SUBJECT_HEX", "OFFSET", "MODS"};
  std::istringstream words(line);
  std::vector<std::string> fields;
  for (std::string w; words >> w;) fields.push_back(w);
  // The stream takes a failed allocation for a bad read and stops, as at the line's end.
  if (words.bad()) throw std::bad_alloc();
  if (fields.size() != 4) {
    why = std::to_string(fields.size()) + " fields where 4 are wanted: " + kFields[0] + " " +
          kFields[1] + " " + kFields[2] + " " + kFields[3];
    return kUnreadable;
  }
  auto wrong = [&](int field, const std::string& what) {
    why = "field " + std::to_string(field + 1) + " (" + kFields[field] + "): " + what;
    return kUnreadable;
  };
  std::string pattern, subject, hexWhy;
  if (!DecodeHex(fields[0], pattern, hexWhy)) return wrong(0, hexWhy);
  if (!DecodeHex(fields[1], subject, hexWhy)) return wrong(1, hexWhy);
  char* end = nullptr;
  const long long offset = std::strtoll(fields[2].c_str(), &end, 10);
  if (*end != '\0' || offset < INT32_MIN || offset > INT32_MAX)
    return wrong(2, "not a 32-bit number: " + fields[2]);
  std::string mods = fields[3] == "-" ? std::string() : fields[3];

  TRegex re;
  if (!ApplyModifierLetters(re, mods)) return wrong(3, "not modifier letters: " + mods);
  // Compiled apart from the search, so that memory running out is put down to the one that
  // needed it.
  const char* stage = "compiling the pattern";
  std::size_t bytes = pattern.size();
  try {
    re.SetExpression(pattern);
    re.Compile();
    stage = "searching the subject";
    bytes = subject.size();
    re.SetInputString(subject);
    if (!re.ExecPos(static_cast<int32_t>(offset))) return "N";
  } catch (const ERegex& e) {
    return "E " + std::to_string(e.code) + " " + std::to_string(e.patternPosition);
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
    why = std::string("out of memory ") + stage + " (" + std::to_string(bytes) + " bytes)";
    return kUnreadable;
  }
  std::string answer = "M";
  for (int32_t n = 0; n < kGroupSlots; ++n) {
    answer += " " + std::to_string(re.MatchPosition(n)) + " " + std::to_string(re.MatchLength(n));
  }
  return answer;
}

}  // namespace

int CompilePattern(TRegex& re, const std::string& pattern) {
  try {
    re.SetExpression(pattern);
    re.Compile();
  } catch (const ERegex& e) {
    return ReportEngineError(e);
  } catch (const std::bad_alloc&) {
    std::cerr << "tvregex: out of memory compiling the pattern (" << pattern.size() << " bytes)\n";
    return 2;
  }
  return 0;
}

int RunMatchCommand(TRegex& re, int32_t offset, const char* subject, std::size_t length,
                    const TSearchOptions& options, const std::string& prefix) {
  TRegexTestAccess::SetExecutorChoice(re, options.executor);
  // The position and length of a match or a group, and with --text its text, quoted.
  auto span = [&](int32_t n) {
    std::string s = std::to_string(re.MatchPosition(n)) + " " + std::to_string(re.MatchLength(n));
    if (options.text)
      s += " " + QuotedText(subject + re.MatchPosition(n) - 1,
                            static_cast<std::size_t>(re.MatchLength(n)));
    return s;
  };
  bool any = false;
  try {
    re.SetInputView(subject, length);
    for (;;) {
      const bool found = re.ExecPos(offset);
      if (!found && any) break;
      if (!found) {
        std::cout << prefix << "no match\n";
      } else {
        any = true;
        std::cout << prefix << "match " << span(0) << "\n";
        for (int32_t n = 1; n <= kMaxGroups; ++n) {
          if (re.MatchPosition(n) < 0) continue;
          std::cout << prefix << "group " << n << " " << span(n) << "\n";
        }
      }
      if (options.explain) std::cout << prefix << "executor " << re.LastExecutor() << "\n";
      if (!found || !options.all) break;
      // An empty match would be found again at the same place: step over one character.
      offset = re.MatchPosition(0) + (re.MatchLength(0) > 0 ? re.MatchLength(0) : 1);
    }
  } catch (const ERegex& e) {
    std::cout.flush();
    return ReportEngineError(e, prefix);
  }
  return any ? 0 : 1;
}

int RunCountCommand(TRegex& re, const char* subject, std::size_t length,
                    const TSearchOptions& options, const std::string& prefix) {
  TRegexTestAccess::SetExecutorChoice(re, options.executor);
  long long count = 0;
  try {
    re.SetInputView(subject, length);
    int32_t offset = 1;
    while (re.ExecPos(offset)) {
      ++count;
      const int32_t position = re.MatchPosition(0);
      const int32_t length = re.MatchLength(0);
      // An empty match would be found again at the same place: step over one character.
      offset = position + (length > 0 ? length : 1);
    }
  } catch (const ERegex& e) {
    std::cout.flush();
    return ReportEngineError(e, prefix);
  }
  std::cout << prefix << count << "\n";
  return 0;
}

int RunBatchCommand(std::istream& in, std::ostream& out, std::ostream& diagnostics) {
  std::string line, why;
  bool outOfMemory = false;
  // A line too long for the memory left would otherwise end the input as if it were its end,
  // the lines not answered taken for none.
  in.exceptions(std::ios::badbit);
  long long number = 1;
  try {
    for (; std::getline(in, line); ++number) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      why.clear();
      std::string answer;
      try {
        answer = AnswerBatchLine(line, why, outOfMemory);
      } catch (const std::bad_alloc&) {
        outOfMemory = true;
        answer = kUnreadable;
        why = "out of memory reading the line (" + std::to_string(line.size()) + " bytes)";
      }
      out << answer << "\n";
      out.flush();
      if (!why.empty()) diagnostics << "tvregex: batch line " << number << ": " << why << "\n";
    }
  } catch (const std::bad_alloc&) {
    diagnostics << "tvregex: batch line " << number << ": out of memory reading the line\n";
    return 2;
  } catch (const std::ios::failure&) {
    diagnostics << "tvregex: batch line " << number << ": standard input cannot be read\n";
    return 2;
  }
  return outOfMemory ? 2 : 0;
}

std::string QuotedText(const char* bytes, std::size_t length) {
  std::string s = "\"";
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    switch (c) {
      case '"':
        s += "\\\"";
        break;
      case '\\':
        s += "\\\\";
        break;
      case '\r':
        s += "\\r";
        break;
      case '\n':
        s += "\\n";
        break;
      case '\t':
        s += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          static const char kHex[] = "0123456789ABCDEF";
          s += "\\x";
          s += kHex[c >> 4];
          s += kHex[c & 15];
        } else {
          s += static_cast<char>(c);
        }
    }
  }
  return s + "\"";
}
