// The haystacks and word lists of the benchmark, all made by code from the committed English
// text or a fixed seed.
#include "Haystacks.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <unordered_set>

#include "Texts.h"

namespace tvfbench {

std::string RepeatTo(const std::string& base, std::size_t size) {
  std::string out;
  // An empty base would add nothing on each pass, and the loop below would never end.
  if (base.empty()) return out;
  out.reserve(size);
  while (out.size() < size) out.append(base, 0, std::min(base.size(), size - out.size()));
  return out;
}

std::string WholeCopies(const std::string& base, std::size_t size) {
  // Adding half a base rounds to the nearest number of copies: with a base of 100 bytes, 249 gives
  // 2 copies and 250 gives 3. The outer max keeps one copy for a small size; the inner one avoids
  // a division by zero when the base is empty.
  const std::size_t copies =
      std::max<std::size_t>(1, (size + base.size() / 2) / std::max<std::size_t>(1, base.size()));
  std::string out;
  out.reserve(copies * base.size());
  for (std::size_t i = 0; i < copies; ++i) out += base;
  return out;
}

namespace {

const char* const kNames[] = {"alice", "bob",    "carol",  "dave",   "erin",  "frank",
                              "grace", "heidi",  "ivan",   "judy",   "oscar", "peggy",
                              "trent", "victor", "walter", "mallory"};
const char* const kDomains[] = {"example.com", "example.org", "mail.example.net", "corp.example"};
const char* const kHosts[] = {"api.example.com", "cdn.example.org", "www.example.net",
                              "db3.internal", "auth.corp.example"};
const char* const kWords[] = {"items",  "users",   "orders", "search", "login", "static",
                              "report", "invoice", "backup", "export", "index", "session"};
const char* const kComponents[] = {"http", "db", "auth", "mail", "cache", "worker", "billing"};

// N is deduced from the array, so a list can grow without a count to keep in step.
template <std::size_t N>
const char* Pick(TSplitMix& rng, const char* const (&list)[N]) {
  return list[rng.Below(N)];
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// "YYYY-MM-DD HH:MM:SS.mmm" for `ms` milliseconds after 2024-01-01 00:00:00.000.
std::string Timestamp(int64_t ms) {
  int64_t days = ms / 86400000;
  const int64_t inDay = ms % 86400000;
  int year = 2024, month = 1;
  // Takes off whole years while the days, counted from 0, reach past the year's end: day 365 is
  // still in 2024, a leap year, and day 366 becomes day 0 of 2025.
  for (;;) {
    const int inYear = IsLeap(year) ? 366 : 365;
    if (days < inYear) break;
    days -= inYear;
    ++year;
  }
  static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The same for months: day 59 of 2024 loses January's 31, and the 28 left is below February's
  // 29, so it prints as 29 February after the + 1 below.
  for (;;) {
    const int inMonth = kMonthDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
    if (days < inMonth) break;
    days -= inMonth;
    ++month;
  }
  char buf[96];  // room for any int in every field, so that no field can be cut
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year, month,
                static_cast<int>(days) + 1, static_cast<int>(inDay / 3600000),
                static_cast<int>(inDay / 60000 % 60), static_cast<int>(inDay / 1000 % 60),
                static_cast<int>(inDay % 1000));
  return buf;
}

// The last part runs from 1 to 254, so no address ends in .0 or .255.
std::string Ip(TSplitMix& rng) {
  static const int kFirst[] = {10, 172, 192, 203, 81};
  return std::to_string(kFirst[rng.Below(5)]) + "." + std::to_string(rng.Below(256)) + "." +
         std::to_string(rng.Below(256)) + "." + std::to_string(1 + rng.Below(254));
}

std::string Email(TSplitMix& rng) {
  std::string e = Pick(rng, kNames);
  if (rng.Below(3) == 0) e += std::string(".") + Pick(rng, kNames);
  if (rng.Below(4) == 0) e += std::to_string(rng.Below(100));
  return e + "@" + Pick(rng, kDomains);
}

std::string Num(TSplitMix& rng, uint32_t below) { return std::to_string(rng.Below(below)); }

std::string Hex(TSplitMix& rng, int digits) {
  static const char kHex[] = "0123456789abcdef";
  std::string h;
  for (int i = 0; i < digits; ++i) h += kHex[rng.Below(16)];
  return h;
}

// One message and its level. The weights make INFO the common level and ERROR a rare one, as
// in a healthy server's log.
void Message(TSplitMix& rng, std::string& level, std::string& text) {
  const uint32_t kind = rng.Below(100);
  // Each bound less the one before is that message's weight in percent: 22 for this one, 34 - 22 =
  // 12 for the next. By level they add up to 61 INFO, 17 DEBUG, 12 WARN and 10 ERROR; moving one
  // bound shifts weight between its two neighbours only.
  if (kind < 22) {
    level = "INFO";
    text = std::string("GET https://") + Pick(rng, kHosts) + "/" + Pick(rng, kWords) + "/" +
           Pick(rng, kWords) + "?id=" + Num(rng, 100000) + " from " + Ip(rng) +
           " status=200 bytes=" + Num(rng, 90000) + " ms=" + Num(rng, 900);
  } else if (kind < 34) {
    level = "INFO";
    text = "user " + Email(rng) + " logged in from " + Ip(rng) + " session=" + Hex(rng, 12);
  } else if (kind < 44) {
    level = "INFO";
    // The level stays INFO whatever status is drawn, so a line with status=500 is not an ERROR
    // line.
    static const char* const kStatus[] = {"200", "201", "204", "400", "404", "500"};
    text = std::string("POST https://") + Pick(rng, kHosts) + "/api/v2/" + Pick(rng, kWords) +
           " from " + Ip(rng) + " status=" + Pick(rng, kStatus) + " ms=" + Num(rng, 3000);
  } else if (kind < 53) {
    level = "INFO";
    text = std::string("job=") + Pick(rng, kWords) + " state=done queued=" + Num(rng, 500) +
           " done=" + Num(rng, 500) + " owner=" + Pick(rng, kNames);
  } else if (kind < 62) {
    level = "DEBUG";
    text = std::string("cache miss key=") + Pick(rng, kWords) + ":" + Num(rng, 10000) +
           " ttl=" + Num(rng, 3600) + "s";
  } else if (kind < 70) {
    level = "DEBUG";
    text = "heartbeat from " + Ip(rng) + ":" + std::to_string(1024 + rng.Below(60000)) +
           " seq=" + Num(rng, 1000000);
  } else if (kind < 78) {
    level = "INFO";
    // The decimals are drawn from 10 to 99, so they have two digits without padding.
    text = "payment id=" + Num(rng, 10000000) + " amount=" + Num(rng, 5000) + "." +
           std::to_string(10 + rng.Below(90)) + " currency=EUR customer=" + Email(rng);
  } else if (kind < 85) {
    level = "WARN";
    text = std::string("slow query table=") + Pick(rng, kWords) + " rows=" + Num(rng, 200000) +
           " ms=" + std::to_string(1000 + rng.Below(9000)) + " db=" + Pick(rng, kHosts);
  } else if (kind < 90) {
    level = "WARN";
    text = "disk usage at " + std::to_string(80 + rng.Below(20)) + "% on /dev/sd" +
           static_cast<char>('a' + rng.Below(4)) + std::to_string(1 + rng.Below(4)) +
           ", threshold=90";
  } else if (kind < 95) {
    level = "ERROR";
    // The only kind of message that contains "timeout"; "error" in lower case also occurs in the
    // two kinds after it. The wait is a whole number of seconds, from 1000 to 30000 ms.
    text = "connection error: timeout after " + std::to_string(1000 * (1 + rng.Below(30))) +
           " ms host=" + Pick(rng, kHosts) + " port=" + std::to_string(1024 + rng.Below(60000)) +
           " retries=" + Num(rng, 6);
  } else if (kind < 98) {
    level = "ERROR";
    text = "failed to send mail to " + Email(rng) + ": smtp error " +
           std::to_string(400 + rng.Below(200)) + " see https://" + Pick(rng, kHosts) + "/status";
  } else {
    level = "ERROR";
    text = "request from " + Ip(rng) + " failed: error=" + Pick(rng, kWords) +
           " code=" + Num(rng, 1000);
  }
}

}  // namespace

std::string MakeLog(std::size_t size, uint64_t seed) {
  TSplitMix rng(seed);
  std::string out;
  // The loop stops only once a line has reached or passed the size, so the spare bytes hold the
  // end of that last line without another allocation.
  out.reserve(size + 512);
  int64_t ms = 0;
  std::string level, text;
  while (out.size() < size) {
    // Steps of 0 to 19.999 s: the times never go backwards, though two lines may share one.
    ms += rng.Below(20000);
    Message(rng, level, text);
    out += Timestamp(ms);
    out += ' ';
    out += level;
    // Pads the level to six columns, so that the components line up: two spaces after INFO, one
    // after DEBUG. A level longer than six letters would make the unsigned subtraction wrap round.
    out.append(6 - level.size(), ' ');
    out += '[';
    out += Pick(rng, kComponents);
    out += '-';
    out += static_cast<char>('1' + rng.Below(8));
    out += "] ";
    out += text;
    out += '\n';
  }
  // Looks for the last line end at an index below `size`, so the kept text, line end included, is
  // at most `size` bytes. When not even the first line fits, the result is empty.
  const std::size_t last = out.rfind('\n', size - 1);
  out.resize(last == std::string::npos ? 0 : last + 1);
  return out;
}

std::string MakeLetters(std::size_t size, uint64_t seed) {
  TSplitMix rng(seed);
  std::string out(size, 'a');
  for (char& c : out) c = static_cast<char>('a' + rng.Below(26));
  return out;
}

namespace {

// Compares ranges rather than calling isalpha, so the answer does not depend on the locale and a
// negative char is simply no letter.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// Anything but an ASCII letter ends a word, so "don't" gives "don" and "t". The set only tells
// whether a word was seen; the vector keeps the order.
std::vector<std::string> DistinctWords(const std::string& text, std::size_t minLength) {
  std::vector<std::string> words;
  std::unordered_set<std::string> seen;
  for (std::size_t i = 0; i < text.size();) {
    if (!IsLetter(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && IsLetter(text[end])) ++end;
    std::string word = text.substr(i, end - i);
    // The length is tested first, so short words never enter the set. The set takes its own copy,
    // which leaves the word free to be moved into the list.
    if (word.size() >= minLength && seen.insert(word).second) words.push_back(std::move(word));
    i = end;
  }
  return words;
}

std::vector<std::string> Spread(const std::vector<std::string>& words, std::size_t count) {
  if (count >= words.size()) return words;
  std::vector<std::string> out;
  // Multiplying before dividing spreads the rounding: 4 of 10 words are those at 0, 2, 5 and 7.
  // Since count is below the number of words here, no index comes twice and none passes the end.
  for (std::size_t i = 0; i < count; ++i) out.push_back(words[i * words.size() / count]);
  return out;
}

// The words go in unescaped, so one that held pattern characters would change the pattern's
// meaning; those from DistinctWords are letters only.
std::string Alternation(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : "|") + w;
  return out;
}

std::string DotStarPieces(const std::string& text, std::size_t bytes) {
  std::string out;
  // The length is tested before a word is added, so the last piece may take the pattern past
  // `bytes`; a text with too few words gives a shorter one.
  for (std::size_t i = 0; i < text.size() && out.size() < bytes;) {
    if (!IsLetter(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && IsLetter(text[end])) ++end;
    // Repeated words are kept, unlike in DistinctWords: the pieces must follow the text's own
    // order, occurrence by occurrence, for the pattern to match it.
    if (end - i >= 4) out += (out.empty() ? "" : ".*") + text.substr(i, end - i);
    i = end;
  }
  return out;
}

// The names for which Make uses its size argument. A name listed here that ignored the size would
// get a doubled form no longer than the plain one.
bool THaystacks::Scales(const std::string& name) {
  static const char* const kScaled[] = {"English",      "log",     "letters", "Russian",
                                        "Russian 1251", "Chinese", "DNA"};
  for (const char* n : kScaled)
    if (name == n) return true;
  return false;
}

// Both forms are kept under separate keys. The references returned stay valid while other
// haystacks are added, because a std::map does not move its elements, so a caller may hold several
// at once.
const std::string& THaystacks::Get(const std::string& name, bool doubled) {
  const std::string key = doubled ? name + " (doubled)" : name;
  auto it = made_.find(key);
  if (it != made_.end()) return it->second;
  if (doubled && !Scales(name)) throw std::runtime_error("no doubled haystack named " + name);
  // Make finishes before the map is touched, so a name it throws on leaves no empty entry behind.
  return made_.emplace(key, Make(name, doubled ? 2 * size_ : size_)).first->second;
}

std::string THaystacks::Make(const std::string& name, std::size_t size) {
  if (name == "English") return WholeCopies(english_, size);
  if (name == "log") return MakeLog(size, 0x1065);
  if (name == "letters") return MakeLetters(size, 0x1e77e5);
  // The same subtitles in both encodings: one seed, each cut to the size in its own bytes.
  if (name == "Russian" || name == "Russian 1251")
    return MakeSubtitles(ReadWordList(dataDir_ + "/words-ru.txt"), size, 0x5eed1251, true, "\r\n",
                         name == "Russian" ? ETextEncoding::kUtf8 : ETextEncoding::kWindows1251);
  if (name == "Chinese")
    return MakeSubtitles(ReadWordList(dataDir_ + "/words-zh.txt"), size, 0x5eed936, false, "\n",
                         ETextEncoding::kUtf8);
  if (name == "DNA") return MakeDna(size, 0xd1a);
  if (name == "English 64 KiB") return RepeatTo(english_, 64 * 1024);
  if (name == "English 256 KiB") return RepeatTo(english_, 256 * 1024);
  if (name == "10,000 a") return std::string(10000, 'a');
  // The "y" is on the next line, so that a search cannot rule the match out by its absence.
  if (name == "40 x, then y") return std::string(40, 'x') + "\r\ny";
  if (name == "sentences") {
    // Three sentences of words from the text, each ending in punctuation, on one line.
    std::string text;
    // A minimum length of 1 keeps every distinct word, such as "a".
    const std::vector<std::string> words = DistinctWords(english_, 1);
    static const char kEnds[] = {'.', '!', '?'};
    // The word index w carries on from one sentence to the next, so the three share no word: at
    // most 12 each, 36 in all. If the words run out, the later sentences are shorter but still get
    // their punctuation.
    for (std::size_t s = 0, w = 0; s < 3; ++s) {
      for (std::size_t k = 0; k < 12 && w < words.size(); ++k, ++w)
        text += (k ? " " : s ? " " : "") + words[w];
      text += kEnds[s];
    }
    return text;
  }
  throw std::runtime_error("no haystack named " + name);
}

std::string THaystacks::Describe(const std::string& name) {
  if (!Scales(name) && name != "sentences") return name;
  // The real size is known only once the text is made, as whole copies and whole lines rarely hit
  // the size asked for. So this builds the haystack if it has not been used yet, and keeps it for
  // Get.
  return name + " " + FmtBytes(Get(name).size());
}

// The unit is chosen before rounding: 65536 gives "64 KiB" and 16777216 gives "16.0 MiB", but one
// byte less than a MiB gives "1024 KiB".
std::string FmtBytes(std::size_t n) {
  char buf[64];
  if (n >= (1u << 20))
    std::snprintf(buf, sizeof buf, "%.1f MiB", n / 1048576.0);
  else if (n >= 1024)
    std::snprintf(buf, sizeof buf, "%.0f KiB", n / 1024.0);
  else
    std::snprintf(buf, sizeof buf, "%zu B", n);
  return buf;
}

}  // namespace tvfbench
