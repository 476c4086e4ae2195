// libFuzzer target: compile and search a pattern, a subject and an offset, and check the
// result against what any match must satisfy, against the same search without shortcuts and on
// the backtracker alone (where the planner may hand a search over to an executor over the
// NFA), and against a fresh object after the subject was replaced.
//
// Input: byte 0 the modifier bits (i r s g m x from bit 0 up); byte 1 the offset (see
// OffsetFromByte); byte 2 settings: bit 0 small bounds, bit 1 paired separator off, bit 2 the
// pair LF CR, bit 3 the pair "ab". Then the pattern up to the first NUL, and after it the
// subject, which may hold further NULs.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"

using namespace tregex;

using tvf_fuzz::Fault;

namespace {

struct Groups {
  std::array<int32_t, kGroupSlots> position{};
  std::array<int32_t, kGroupSlots> length{};
  bool operator==(const Groups& o) const { return position == o.position && length == o.length; }
};

// One search's answer: a match with its groups, no match, or an error code.
struct Answer {
  enum Kind { kMatch, kNoMatch, kError } kind = kNoMatch;
  int32_t code = 0;
  Groups groups;
  bool operator==(const Answer& o) const {
    return kind == o.kind && code == o.code && (kind != kMatch || groups == o.groups);
  }
};

std::string Describe(const Answer& a) {
  if (a.kind == Answer::kError) return "error " + std::to_string(a.code);
  if (a.kind == Answer::kNoMatch) return "no match";
  std::string s = "match";
  for (int n = 0; n < kGroupSlots; ++n)
    s += " " + std::to_string(a.groups.position[n]) + "," + std::to_string(a.groups.length[n]);
  return s;
}

struct Settings {
  uint8_t modifiers = 14;
  uint8_t flags = 0;
};

void Configure(TRegex& re, const Settings& s, const std::string& pattern,
               const std::string& subject) {
  tvf_fuzz::ApplyModifierByte(re, s.modifiers);
  if (s.flags & 1) {
    re.SetBacktrackLimit(4096);
    re.SetStepLimit(5000);
  }
  // A pair the other way round, or of characters that are no line separators, moves the line
  // boundaries of the multi-line anchors away from CR and LF.
  if (s.flags & 2)
    re.SetLinePairedSeparator("");
  else if (s.flags & 4)
    re.SetLinePairedSeparator("\n\r");
  else if (s.flags & 8)
    re.SetLinePairedSeparator("ab");
  re.SetExpression(pattern);
  re.SetInputString(subject);
}

// Runs one search and checks the shape of its answer. `length` is the subject's length up
// to its first NUL.
Answer Search(TRegex& re, int32_t offset, int32_t length, std::size_t patternLength) {
  Answer a;
  try {
    if (!re.ExecPos(offset)) {
      a.kind = Answer::kNoMatch;
      for (int n = 0; n < kGroupSlots; ++n)
        if (re.MatchPosition(n) != -1 || re.MatchLength(n) != -1)
          Fault("a search without a match left a group position");
      return a;
    }
  } catch (const ERegex& e) {
    tvf_fuzz::CheckErrorShape(e, patternLength);
    const bool expected = tvf_fuzz::IsPatternCode(e.code) || tvf_fuzz::IsBoundCode(e.code) ||
                          (e.code == 1003 && patternLength == 0) || (e.code == 1006 && offset < 1);
    if (!expected) Fault("search raised a code no input may cause", e.what());
    if (e.code == 1006 && offset >= 1) Fault("1006 for a valid offset");
    a.kind = Answer::kError;
    a.code = e.code;
    return a;
  }
  if (offset < 1) Fault("a search below offset 1 answered instead of raising 1006");
  if (offset > length + 1) Fault("a search beyond the end of the subject found a match");
  a.kind = Answer::kMatch;
  for (int n = 0; n < kGroupSlots; ++n) {
    a.groups.position[n] = re.MatchPosition(n);
    a.groups.length[n] = re.MatchLength(n);
  }
  const int32_t p0 = a.groups.position[0], l0 = a.groups.length[0];
  if (p0 < offset || l0 < 0 || static_cast<int64_t>(p0) + l0 > static_cast<int64_t>(length) + 1)
    Fault("match outside the searched part of the subject", Describe(a));
  for (int n = 1; n <= kMaxGroups; ++n) {
    const int32_t p = a.groups.position[n], l = a.groups.length[n];
    if (p == -1 && l == -1) continue;
    // Matching moves only forward and records a group on the way it took, so every group
    // of a match lies inside the whole match.
    if (p < p0 || l < 0 || static_cast<int64_t>(p) + l > static_cast<int64_t>(p0) + l0)
      Fault("group outside the whole match", Describe(a));
  }
  if (re.MatchPosition(kGroupSlots) != -1 || re.MatchLength(-1) != -1)
    Fault("group index outside 0..14 answered");
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  Settings settings;
  settings.modifiers = data[0];
  const uint8_t offsetByte = data[1];
  settings.flags = data[2];
  const char* rest = reinterpret_cast<const char*>(data + 3);
  const std::size_t restSize = size - 3;
  const void* nul = std::memchr(rest, 0, restSize);
  const std::size_t patternSize =
      nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - rest) : restSize;
  const std::string pattern(rest, patternSize);
  const std::string subject =
      nul ? std::string(rest + patternSize + 1, restSize - patternSize - 1) : std::string();
  const int32_t length = static_cast<int32_t>(tvf_fuzz::LengthToNul(subject));

  TRegex re;
  TRegex plain;  // the same search trying every start position
  TRegex alone;  // the same search on the backtracker, never handed over
  Configure(re, settings, pattern, subject);
  Configure(plain, settings, pattern, subject);
  Configure(alone, settings, pattern, subject);
  TRegexTestAccess::SetSearchShortcuts(plain, false);
  TRegexTestAccess::SetExecutorChoice(alone, TExecutorChoice::kBacktrack);

  // Successive matches as `tvregex count` walks them, each checked against the plain search.
  int32_t offset = tvf_fuzz::OffsetFromByte(offsetByte, length);
  for (int round = 0; round < 8; ++round) {
    const Answer a = Search(re, offset, length, pattern.size());
    const Answer b = Search(plain, offset, length, pattern.size());
    const bool bounded = (a.kind == Answer::kError && tvf_fuzz::IsBoundCode(a.code)) ||
                         (b.kind == Answer::kError && tvf_fuzz::IsBoundCode(b.code));
    if (!bounded && !(a == b))
      Fault("the search shortcuts change the answer",
            "offset " + std::to_string(offset) + ": " + Describe(a) + " / without: " + Describe(b));
    const Answer c = Search(alone, offset, length, pattern.size());
    const bool aloneBounded = c.kind == Answer::kError && tvf_fuzz::IsBoundCode(c.code);
    if (!aloneBounded && !(a.kind == Answer::kError && tvf_fuzz::IsBoundCode(a.code)) && !(a == c))
      Fault("the planner's executors answer otherwise than the backtracker",
            "offset " + std::to_string(offset) + ": " + Describe(a) +
                " / backtracker: " + Describe(c));
    if (a.kind != Answer::kMatch) break;
    const int32_t p = a.groups.position[0], l = a.groups.length[0];
    offset = l > 0 ? p + l : p + 1;
    if (offset > length + 1) break;
  }

  // The same object with a new subject of the same size (its NULs elsewhere) must answer as
  // a fresh object does: the program is kept, but nothing of the old subject may be.
  const std::string other(subject.rbegin(), subject.rend());
  const int32_t otherLength = static_cast<int32_t>(tvf_fuzz::LengthToNul(other));
  const int32_t otherOffset = tvf_fuzz::OffsetFromByte(offsetByte, otherLength);
  re.SetInputString(other);
  TRegex fresh;
  Configure(fresh, settings, pattern, other);
  const Answer reused = Search(re, otherOffset, otherLength, pattern.size());
  const Answer first = Search(fresh, otherOffset, otherLength, pattern.size());
  if (!(reused == first))
    Fault("a reused object answers differently", Describe(reused) + " / fresh: " + Describe(first));
  return 0;
}
