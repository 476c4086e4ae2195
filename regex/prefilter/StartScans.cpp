// The start scans of the search plan: how a literal is looked for, and finding it.
#include "prefilter/StartScans.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "prefilter/Cpu.h"
#include "prefilter/TwoWay.h"

namespace tregex {

namespace {

inline bool Seldom(bool condition) {
#if defined(__GNUC__)
  return __builtin_expect(condition, 0);
#else
  return condition;
#endif
}

// How often a byte is met in ordinary text, roughly: lower-case letters and spaces often,
// capitals, digits and punctuation seldom. Only the order matters.
int Commonness(uint8_t c) {
  if (c == ' ') return 30;
  if (c >= 'a' && c <= 'z') {
    static const char kByFrequency[] = "etaoinshrdlcumwfgypbvkjxqz";
    return 26 - static_cast<int>(std::strchr(kByFrequency, c) - kByFrequency) + 3;
  }
  return 1;
}

// The starts a scan proposes in vain between two looks at what they cost, at first and at
// most; where they come more often than once in kFewestBytesPerFalseHit (where they cost about
// as much as passing the text, kFalseHitCost below), it looks at the text.
constexpr int32_t kFalseHitsPerLook = 32;
constexpr int32_t kMostPatience = 1 << 20;
constexpr int64_t kFewestBytesPerFalseHit = 2048;

}  // namespace

TLiteralScan PlanLiteralScan(const char* text, std::size_t n) {
  TLiteralScan scan;
  scan.text = text;
  scan.length = n;
  scan.path = WidestPath(HostCpuFeatures());
  scan.patience = kFalseHitsPerLook;
  int32_t rare = -1;
  int bestScore = 3;  // only bytes rarer than any lower-case letter
  for (std::size_t i = 0; i < n; ++i) {
    const int score = Commonness(static_cast<uint8_t>(text[i]));
    if (score < bestScore) {
      bestScore = score;
      rare = static_cast<int32_t>(i);
    }
  }
  TByteTest& test = scan.test;
  if (rare >= 0 || n < 2) {
    test.count = 1;
    test.offset[0] = rare >= 0 ? rare : 0;
  } else {
    std::size_t pick1 = 0, pick2 = 1;
    const auto score = [text](std::size_t i) { return Commonness(static_cast<uint8_t>(text[i])); };
    if (score(1) < score(0)) std::swap(pick1, pick2);
    for (std::size_t i = 2; i < n; ++i) {
      if (score(i) < score(pick1)) {
        pick2 = pick1;
        pick1 = i;
      } else if (score(i) < score(pick2)) {
        pick2 = i;
      }
    }
    test.count = 2;
    test.offset[0] = static_cast<int32_t>(pick1);
    test.offset[1] = static_cast<int32_t>(pick2);
  }
  for (int32_t i = 0; i < test.count; ++i)
    test.byte[i] = static_cast<uint8_t>(text[test.offset[i]]);
  return scan;
}

namespace {

// How many bytes of the text the scan counts when it looks, and how many of the literal's
// first bytes it chooses from.
constexpr std::size_t kSampleBytes = 16 << 10;
constexpr std::size_t kChosenFrom = 256;

// What a scan costs, in the time it takes memchr's widest path to pass a byte of text that does
// not stop it: per byte passed, testing one to four bytes at each start on each path (measured
// where the text stays in the cache; past it all of them run at the memory's pace), and per
// start proposed in vain (a return to the caller, a compare and a new start), on an x86-64 of
// 2020.
constexpr double kPassCost[4][4] = {
    {8, 10, 12, 14},     // plain
    {1.2, 9, 12, 16},    // SSE2
    {1.2, 9, 12, 16},    // SSSE3, as SSE2
    {1, 1.3, 1.8, 2.4},  // AVX2
};
constexpr double kFalseHitCost = 2000;

// The bytes to test from how often each of the literal's bytes stands in the sample: the
// seldomest, then the next seldomest of another value at another offset, and so on up to four,
// as many of them as make the scan cheapest, each added one making it slower to pass the text
// and proposing fewer starts in vain.
TByteTest ChooseTest(const char* text, std::size_t n, const int64_t* counts, int64_t sample,
                     TScanPath path) {
  const std::size_t m = n < kChosenFrom ? n : kChosenFrom;
  std::size_t order[kChosenFrom];
  for (std::size_t i = 0; i < m; ++i) order[i] = i;
  const auto count = [&](std::size_t i) { return counts[static_cast<uint8_t>(text[i])]; };
  std::stable_sort(order, order + m,
                   [&](std::size_t a, std::size_t b) { return count(a) < count(b); });
  // The offsets in the order they would be added: other values first, then the same values at
  // other offsets.
  std::size_t chosen[4];
  int32_t k = 0;
  for (int pass = 0; pass < 2 && k < 4; ++pass) {
    for (std::size_t j = 0; j < m && k < 4; ++j) {
      const std::size_t i = order[j];
      bool seen = false;
      for (int32_t c = 0; c < k; ++c)
        seen = seen || chosen[c] == i || (pass == 0 && text[chosen[c]] == text[i]);
      if (!seen) chosen[k++] = i;
    }
  }
  const double* pass = kPassCost[static_cast<int>(path)];
  double share = 1;
  double best = 0;
  int32_t bestCount = 1;
  for (int32_t c = 0; c < k; ++c) {
    share *= (static_cast<double>(count(chosen[c])) + 0.5) / static_cast<double>(sample);
    const double cost = pass[c] + kFalseHitCost * share;
    if (c == 0 || cost < best) {
      best = cost;
      bestCount = c + 1;
    }
  }
  TByteTest test;
  test.count = bestCount;
  for (int32_t c = 0; c < bestCount; ++c) {
    test.offset[c] = static_cast<int32_t>(chosen[c]);
    test.byte[c] = static_cast<uint8_t>(text[chosen[c]]);
  }
  return test;
}

bool SameTest(const TByteTest& a, const TByteTest& b) {
  if (a.count != b.count) return false;
  for (int32_t i = 0; i < a.count; ++i) {
    if (a.offset[i] != b.offset[i] || a.byte[i] != b.byte[i]) return false;
  }
  return true;
}

// The scan's bytes proved common in this text: they are chosen again from a count of the
// text's own bytes from `from` on. Where the choice stays the same, the scan waits longer
// before it looks again.
void Replan(const TLiteralScan& literal, const char* from, const char* end) {
  int64_t counts[256] = {};
  const std::size_t size = std::min(static_cast<std::size_t>(end - from), kSampleBytes);
  for (std::size_t i = 0; i < size; ++i) ++counts[static_cast<uint8_t>(from[i])];
  const TByteTest test = ChooseTest(literal.text, literal.length, counts,
                                    static_cast<int64_t>(size) + 1, literal.path);
  if (SameTest(test, literal.test)) {
    literal.patience = std::min(literal.patience * 4, kMostPatience);
  } else {
    literal.test = test;
  }
}

}  // namespace

const char* FindLiteral(const char* scan, const char* end, const TLiteralScan& literal) {
  const std::size_t n = literal.length;
  const char* text = literal.text;
  if (static_cast<std::size_t>(end - scan) < n) return nullptr;
  if (n == 1) return FindByte(scan, end, static_cast<uint8_t>(text[0]), literal.path);
  const char* last = end - n;  // the last place where the literal still fits
  TLiteralCheck check(scan, text, n);
  for (const char* from = scan;;) {
    const char* at = FindTested(from, last, literal.test, literal.path);
    if (!at) {
      literal.advanced += last + 1 - from;
      return nullptr;
    }
    if (Seldom(check.Exhausted(at))) return FindLiteralTwoWay(at, end, text, n);
    literal.advanced += at + 1 - from;
    if (check.Matches(at)) return at;
    from = at + 1;
    if (Seldom(++literal.falseHits >= literal.patience)) {
      if (literal.advanced < int64_t{literal.falseHits} * kFewestBytesPerFalseHit)
        Replan(literal, from, end);
      literal.falseHits = 0;
      literal.advanced = 0;
    }
  }
}

const char* FindPairStart(const char* scan, const char* end, const uint8_t* firsts,
                          const uint8_t* pairs) {
  // The terminator behind the last character is no literal's second character, so scan[1] is
  // read safely and a start one before the end is ruled out with the rest.
  // Most places hold no first character: that way is laid out to fall through, so that the
  // loop takes no branch but its own.
  for (; scan < end; ++scan) {
    const auto x = static_cast<uint8_t>(scan[0]);
    if (Seldom(firsts[x] != 0)) {
      const unsigned bit = unsigned{x} << 8 | static_cast<uint8_t>(scan[1]);
      if ((pairs[bit >> 3] >> (bit & 7)) & 1) return scan;
    }
  }
  return nullptr;
}

}  // namespace tregex
