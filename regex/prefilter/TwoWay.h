// The two-way search for one literal, and the check that keeps a quick literal scan linear by
// handing the rest of the subject to it once checking candidates costs too much.
//
// A quick scan (memchr on a rare byte, sixteen starts at once on two picked bytes) proposes the
// places where the literal may stand and compares the literal there. On ordinary text that is
// the fastest way, but a long literal in a text that repeats it in part (a 5 MB phrase taken
// from a document of one repeated line) stands almost wherever the scan looks, and each compare
// runs far into it: the time grows as the product of the two lengths. The two-way search
// (Crochemore and Perrin) never compares a character of the subject more than twice over, in
// constant room, whatever the literal and the subject repeat; it costs a pass over the literal
// to plan, and on ordinary text it is slower than the quick scans. So the quick scans run
// first, count what their compares cost, and hand over when that outgrows the subject passed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tregex {

class TTwoWay {
 public:
  // Plans the search for the `length` (1 or more) characters at `literal`, which must stay
  // where they are while the object is used: one pass over the literal.
  TTwoWay(const char* literal, std::size_t length);

  // The first occurrence of the literal in [from, end), or nullptr.
  const char* Find(const char* from, const char* end) const;

 private:
  const char* literal;
  std::size_t n;
  // The critical factorization: the literal is split before `split`; the right part is
  // compared first, from left to right, then the left part from right to left.
  std::size_t split = 0;
  // A period of the literal when `periodic`, by which the search shifts after a full match of
  // the right part whose left part failed, keeping in mind what of the literal it has seen;
  // otherwise the shift after such a failure.
  std::size_t shift = 1;
  bool periodic = false;
};

// The checks a quick scan makes at its candidates, counted: once they have compared more than
// twice the subject the scan has passed (after an allowance of one whole literal, the one
// found, and a page), the scan gives the rest of the subject to the two-way search. A check
// compares the literal's first characters, and only where they stand the rest of it, so on
// ordinary text a candidate costs a few characters and the scan never hands over.
class TLiteralCheck {
 public:
  TLiteralCheck(const char* begin, const char* literal, std::size_t length)
      : begin(begin), literal(literal), n(length), allowance(length + 4096) {}

  // Whether the literal stands at `at` (its whole length readable there).
  bool Matches(const char* at) {
    const std::size_t head = n < kHead ? n : kHead;
    spent += head;
    if (std::memcmp(at, literal, head) != 0) return false;
    if (head == n) return true;
    spent += n;
    return std::memcmp(at + head, literal + head, n - head) == 0;
  }

  // Whether the checks made so far, with the scan at `at`, call for the two-way search.
  bool Exhausted(const char* at) const {
    return spent > 2 * static_cast<std::size_t>(at - begin) + allowance;
  }

 private:
  static constexpr std::size_t kHead = 32;
  const char* begin;
  const char* literal;
  std::size_t n;
  std::size_t allowance;
  std::size_t spent = 0;
};

// The first occurrence of the `length` (1 or more) characters at `literal` in [from, end) by
// the two-way search, planned for this call, or nullptr.
const char* FindLiteralTwoWay(const char* from, const char* end, const char* literal,
                              std::size_t length);

}  // namespace tregex
