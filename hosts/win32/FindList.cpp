// Reading the benchmark's list of Finds, and building the document of a row.
#include "FindList.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

// Turns a text list into validated benchmark rows, produces the text each row searches, and
// reduces timings to one figure. Parsing stops at the first malformed line, but rows accepted
// before it stay in the caller's vector, which is appended to and never cleared here. The size
// limits checked while parsing are not repeated when a document is built, so that step relies on
// its caller for a sensible size.
bool ReadFindList(const std::string& path, std::vector<TFindRow>& rows, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the list of Finds " + path;
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // The stream is binary, so a CRLF file leaves its '\r' here, which would otherwise end up in
    // the phrase.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
    std::istringstream fields(line);
    TFindRow row;
    std::string size, kind;
    fields >> row.haystack >> size >> kind;
    // Only the blanks before the phrase are dropped; those inside it or at its end belong to it.
    std::getline(fields >> std::ws, row.phrase);
    char* end = nullptr;
    long mib = std::strtol(size.c_str(), &end, 10);
    const std::string where = path + ":" + std::to_string(number) + ": ";
    // An overflowing number is caught too, since strtol then returns a limit of long, outside 1 to
    // 1024.
    if (size.empty() || *end != '\0' || mib < 1 || mib > 1024) {
      error = where + "the size must be a number of MiB from 1 to 1024";
      return false;
    }
    if (kind != "plain" && kind != "regex") {
      error = where + "the kind must be plain or regex";
      return false;
    }
    if (row.phrase.empty()) {
      error = where + "no phrase";
      return false;
    }
    if (row.phrase.front() == '{' && row.phrase.back() == '}') {
      std::istringstream words(row.phrase.substr(1, row.phrase.size() - 2));
      std::string last, unit, changed, more;
      // A count that isn't a number leaves 0 in tailMebibytes, which the range test below rejects.
      words >> last >> row.tailMebibytes >> unit >> changed >> more;
      row.tailChanged = changed == "changed";
      if (last != "last" || unit != "MiB" || (!changed.empty() && !row.tailChanged) ||
          !more.empty() || row.tailMebibytes < 1 || row.tailMebibytes > mib || row.regex) {
        error = where + "a pasted phrase is {last N MiB} or {last N MiB changed}, N at most" +
                " the document's size, for a plain Find";
        return false;
      }
    }
    row.mebibytes = static_cast<int>(mib);
    row.regex = kind == "regex";
    rows.push_back(row);
  }
  if (rows.empty()) {
    error = path + " lists no Find";
    return false;
  }
  return true;
}

std::string PastedPhrase(const TFindRow& row, std::string tail) {
  // Swapping to '!' when the tail already ends in '~' guarantees a different character at
  // unchanged length.
  if (row.tailChanged && !tail.empty()) tail.back() = tail.back() == '~' ? '!' : '~';
  return tail;
}

bool BuildBenchDocument(const std::string& haystackPath, int mebibytes, std::string& document,
                        std::string& error) {
  const std::size_t slash = haystackPath.find_last_of("/\\");
  std::string base;
  if (haystackPath.substr(slash == std::string::npos ? 0 : slash + 1) == kFoxLines) {
    base = kFoxLine;
  } else {
    std::ifstream in(haystackPath, std::ios::binary);
    std::ostringstream bytes;
    // Inserting a buffer that yields no characters sets failbit, so an empty file also ends here.
    if (!in || !(bytes << in.rdbuf())) {
      error = "cannot read the haystack " + haystackPath;
      return false;
    }
    base = bytes.str();
  }
  const std::size_t size = static_cast<std::size_t>(mebibytes) << 20;
  if (base.empty() || size < kBenchHitFromEnd + sizeof kBenchHit) {
    error = "the haystack " + haystackPath + " is empty or the document too small";
    return false;
  }
  // Sized once: a document grown by appending would pass through twice its size.
  document.assign(size, '\0');
  // The last copy is cut to fit: 1 MiB holds 22795 whole 46-byte fox lines, then 6 bytes.
  for (std::size_t at = 0; at < size; at += base.size())
    document.replace(at, std::min(base.size(), size - at), base, 0,
                     std::min(base.size(), size - at));
  // The - 1 leaves out the terminating NUL; equal lengths keep the size unchanged.
  document.replace(size - kBenchHitFromEnd, sizeof kBenchHit - 1, kBenchHit);
  return true;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // With 5 values this takes index 2; with 4, the mean of indexes 1 and 2.
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
