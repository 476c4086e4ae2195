// A second matcher for TRegex's programs, written the plain recursive way: every choice is a
// native call, and every failed try puts back a full copy of the state it began with. It is
// slow and bounded only by a budget of steps, so it serves tests on short subjects alone.
//
// It reads the same program bytes as the engine and answers the same question (the first
// match from an offset and its groups), so a disagreement points at the engine's explicit
// backtrack stack, its undo records or its search shortcuts. The rules it follows beyond the
// recursive description are the engine's settled ones: a failed try restores the loop depth
// and counters too; a lazy loop hands the rest of the pattern over with the loop left; a pass
// of a loop without an upper bound that consumed nothing (once the loop's minimum is made)
// ends the loop; a repeated
// back-reference steps by whole copies of its text and, with an empty text, matches once.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Regex.h"
#include "RegexTestAccess.h"
#include "program/ByteFormat.h"

namespace tvf_audit {

using namespace tregex;

// The object state the reference needs, read from a TRegex that has compiled its pattern.
class ProgramView : public TRegex {
 public:
  const uint8_t* Bytes() const { return TRegexTestAccess::ProgramBytes(*this); }
  int32_t Size() const { return ProgramSize(); }
  char Head() const { return TRegexTestAccess::PairedSeparatorHead(*this); }
  char Tail() const { return TRegexTestAccess::PairedSeparatorTail(*this); }
  const std::string& WordChars() const { return TRegexTestAccess::WordChars(*this); }
  const std::string& LineSeparators() const { return TRegexTestAccess::LineSeparators(*this); }
};

// Thrown when the reference has spent its budget: the case is too costly to judge.
struct BudgetSpent {};
// An engine error the reference reaches the same way the engine must (1014, 1015).
struct ReferenceError {
  int32_t code;
};

struct ReferenceResult {
  bool matched = false;
  int32_t position[kGroupSlots];
  int32_t length[kGroupSlots];
};

class ReferenceMatcher {
 public:
  // `re` has compiled its pattern; any TRegex will do, its settings read as ProgramView reads
  // them.
  ReferenceMatcher(const TRegex& re, long budget) : budget_(budget) {
    prog_ = TRegexTestAccess::ProgramBytes(re);
    size_ = re.ProgramSize();
    head_ = static_cast<uint8_t>(TRegexTestAccess::PairedSeparatorHead(re));
    tail_ = static_cast<uint8_t>(TRegexTestAccess::PairedSeparatorTail(re));
    for (char c : TRegexTestAccess::WordChars(re)) word_.Add(static_cast<uint8_t>(c));
    for (char c : TRegexTestAccess::LineSeparators(re)) sep_.Add(static_cast<uint8_t>(c));
    MapBackNodes();
  }

  // Every start position from `offset` (1-based) to the end, in order, no position skipped.
  ReferenceResult Search(const std::string& subjectText, int32_t offset) {
    subject_ = subjectText.substr(0, subjectText.find('\0'));
    ReferenceResult result;
    for (int i = 0; i < kGroupSlots; ++i) result.position[i] = result.length[i] = -1;
    const char* base = subject_.c_str();
    start_ = base;
    end_ = base + subject_.size();
    if (offset < 1 || static_cast<std::size_t>(offset) > subject_.size() + 1) return result;
    for (const char* p = base + offset - 1; p <= end_; ++p) {
      s_ = State();
      s_.cursor = p;
      if (Match(prog_ + 1)) {
        result.matched = true;
        s_.begin[0] = p;
        s_.end[0] = s_.cursor;
        for (int n = 0; n < kGroupSlots; ++n) {
          if (s_.begin[n] && s_.end[n]) {
            result.position[n] = static_cast<int32_t>(s_.begin[n] - base) + 1;
            result.length[n] = static_cast<int32_t>(s_.end[n] - s_.begin[n]);
          }
        }
        return result;
      }
    }
    return result;
  }

  // Whether some way of the program, whichever the order of tries would reach first, matches
  // exactly subject[begin, end) (0-based), the text around it seen by the assertions.
  bool MatchesExactly(const std::string& subjectText, int32_t begin, int32_t end) {
    return Exactly(subjectText, begin, end, false);
  }
  // Whether some way of the program, from `begin`, takes exactly the characters up to `end` and
  // stands there, whatever comes after (a literal taken part of the way counts): a match of a
  // prefix of the program's language, or of one that goes on past `end`. Nothing is tested at
  // `end` itself.
  bool ReadsUpTo(const std::string& subjectText, int32_t begin, int32_t end) {
    return Exactly(subjectText, begin, end, true);
  }

 private:
  struct State {
    const char* cursor = nullptr;
    const char* begin[kGroupSlots] = {};
    const char* end[kGroupSlots] = {};
    int32_t depth = 0;
    int32_t counters[kMaxLoopDepth + 1] = {};  // 1..kMaxLoopDepth
    const char* passStart[kMaxLoopDepth + 1] = {};
    std::map<int32_t, const char*> generalPass;  // opBack offset -> where its pass began
  };

  const uint8_t* prog_ = nullptr;
  int32_t size_ = 0;
  uint8_t head_ = 0, tail_ = 0;
  TCharSet word_, sep_;
  std::string subject_;
  const char* start_ = nullptr;
  const char* end_ = nullptr;
  bool Exactly(const std::string& subjectText, int32_t begin, int32_t end, bool prefix) {
    subject_ = subjectText.substr(0, subjectText.find('\0'));
    start_ = subject_.c_str();
    end_ = start_ + subject_.size();
    if (begin < 0 || end < begin || static_cast<std::size_t>(end) > subject_.size()) return false;
    s_ = State();
    s_.cursor = start_ + begin;
    requiredEnd_ = start_ + end;
    prefix_ = prefix;
    const bool matched = Match(prog_ + 1);
    requiredEnd_ = nullptr;
    prefix_ = false;
    return matched;
  }

  State s_;
  long budget_;
  // ReadsUpTo: every way stops, matched, where it stands at requiredEnd_.
  bool prefix_ = false;
  // Where every way must end to match (MatchesExactly), or nullptr for anywhere.
  const char* requiredEnd_ = nullptr;
  // Node offset -> the opBack that leads back to it (the head of "x*", the body of "x+").
  std::map<int32_t, int32_t> backTarget_;

  static int32_t OperandBytes(const uint8_t* node) {
    switch (node[0]) {
      case opLiteral:
      case opLiteralCI: {
        int32_t n = 0;
        while (node[NodeHeaderSize + n]) ++n;
        return n + 1;
      }
      case opBraces:
      case opBracesLazy:
        return 8;
      case opLoop:
      case opLoopLazy:
        return 12;
      case opAnyOfTiny:
      case opAnyButTiny:
        return 3;
      case opAnyOfSet:
        return 32;
      case opBackRef:
      case opBackRefCI:
        return 1;
      default:
        return 0;
    }
  }

  void MapBackNodes() {
    for (int32_t off = 1; off < size_;) {
      const uint8_t* node = prog_ + off;
      if (node[0] == opBack) backTarget_[off + NodeLink(node)] = off;
      off += NodeHeaderSize + OperandBytes(node);
    }
  }

  int32_t Off(const uint8_t* node) const { return static_cast<int32_t>(node - prog_); }
  const uint8_t* Next(const uint8_t* node) const {
    const int32_t link = NodeLink(node);
    if (link == 0) throw ReferenceError{1002};
    return node + link;
  }
  uint8_t At(const char* p) const { return static_cast<uint8_t>(*p); }
  bool AtEnd(const char* p) const { return p == end_; }
  // The two characters of the pair stand complete inside the subject from `p` on.
  bool PairAt(const char* p) const {
    return p >= start_ && p + 1 < end_ && At(p) == head_ && At(p + 1) == tail_;
  }
  char Inv(char c) const { return SwapCaseAnsi(c); }

  // Tries `node` with a copy of the state; on failure the copy comes back.
  bool Try(const uint8_t* node) {
    const State saved = s_;
    if (Match(node)) return true;
    s_ = saved;
    return false;
  }

  bool Consumes(const uint8_t* node, const char* p) const {
    if (AtEnd(p)) return false;
    const uint8_t c = At(p);
    switch (node[0]) {
      case opAnyChar:
        return true;
      case opAnyCharML:
        return !sep_.Has(c) && !PairAt(p);
      case opDigit:
        return c >= '0' && c <= '9';
      case opNotDigit:
        return !(c >= '0' && c <= '9');
      case opAnyOfTiny:
        return c == node[5] || c == node[6] || c == node[7];
      case opAnyButTiny:
        return c != node[5] && c != node[6] && c != node[7];
      case opAnyOfSet:
        return (node[5 + (c >> 3)] >> (c & 7)) & 1;
      case opLiteral:
        return c == node[5];
      case opLiteralCI:
        return c == node[5] || c == static_cast<uint8_t>(Inv(static_cast<char>(node[5])));
      default:
        throw ReferenceError{1000};
    }
  }

  // The group text of back-reference `node` at `p`, or false; `length` is the text's length.
  bool BackRefAt(const uint8_t* node, const char* p, std::ptrdiff_t& length) const {
    const int n = node[5];
    const char* b = s_.begin[n];
    const char* e = s_.end[n];
    if (!b || !e) return false;
    length = e > b ? e - b : 0;
    for (std::ptrdiff_t i = 0; i < length; ++i) {
      if (p + i == end_) return false;
      const char x = p[i];
      if (x != b[i] && !(node[0] == opBackRefCI && x == Inv(b[i]))) return false;
    }
    return true;
  }

  // Whether the assertion `op` holds at `cur`.
  bool Holds(uint8_t op, const char* cur) const {
    switch (op) {
      case opLineStart:
        return cur == start_;
      case opLineEnd:
        return AtEnd(cur);
      case opLineStartML:
        if (cur == start_) return true;
        if (PairAt(cur - 2)) return true;
        if (PairAt(cur - 1)) return false;
        return sep_.Has(At(cur - 1));
      case opLineEndML:
        if (AtEnd(cur)) return true;
        if (PairAt(cur)) return true;
        if (PairAt(cur - 1)) return false;
        return sep_.Has(At(cur));
      default: {  // opWordBoundary, opNotWordBoundary
        const bool before = cur > start_ && word_.Has(At(cur - 1));
        const bool after = !AtEnd(cur) && word_.Has(At(cur));
        return (before != after) == (op == opWordBoundary);
      }
    }
  }

  // A choice of two or more ways at branch `node` (the next one `following`): where it is the
  // choice of "x+" after a pass that consumed nothing, the exit's first node, which is the only
  // way left; otherwise nullptr, having recorded where a pass of "x*" begins.
  const uint8_t* ExitOfPlus(const uint8_t* node, const uint8_t* following, const char* cur) {
    const uint8_t* first = node + NodeHeaderSize;
    if (first[0] == opBack) {
      auto it = s_.generalPass.find(Off(first));
      if (it != s_.generalPass.end() && it->second == cur) return following + NodeHeaderSize;
    } else {
      auto t = backTarget_.find(Off(node));
      if (t != backTarget_.end()) s_.generalPass[t->second] = cur;  // a pass of "x*"
    }
    return nullptr;
  }

  // Each way of the branch chain at `node` in turn, until one matches.
  bool TryEach(const uint8_t* node) {
    for (const uint8_t* b = node; b && b[0] == opBranch;
         b = NodeLink(b) ? b + NodeLink(b) : nullptr) {
      if (Try(b + NodeHeaderSize)) return true;
    }
    return false;
  }

  bool Match(const uint8_t* node) {
    for (;;) {
      if (--budget_ < 0) throw BudgetSpent{};
      const uint8_t op = node[0];
      const char* cur = s_.cursor;
      if (prefix_) {
        if (cur == requiredEnd_) return true;
        if (cur > requiredEnd_) return false;
      }
      switch (op) {
        case opEnd:
          return !requiredEnd_ || cur == requiredEnd_;
        case opEmpty:
        case opComment:
          node = Next(node);
          continue;
        case opLineStart:
        case opLineEnd:
        case opLineStartML:
        case opLineEndML:
        case opWordBoundary:
        case opNotWordBoundary:
          if (!Holds(op, cur)) return false;
          node = Next(node);
          continue;
        case opAnyChar:
        case opAnyCharML:
        case opDigit:
        case opNotDigit:
        case opAnyOfTiny:
        case opAnyButTiny:
        case opAnyOfSet:
          if (!Consumes(node, cur)) return false;
          s_.cursor = cur + 1;
          node = Next(node);
          continue;
        case opLiteral:
        case opLiteralCI: {
          const char* p = cur;
          for (const uint8_t* c = node + 5; *c; ++c, ++p) {
            if (prefix_ && p == requiredEnd_) return true;  // taken part of the way
            if (AtEnd(p)) return false;
            const char x = *p;
            const char want = static_cast<char>(*c);
            if (x != want && !(op == opLiteralCI && x == Inv(want))) return false;
          }
          s_.cursor = p;
          node = Next(node);
          continue;
        }
        case opBackRef:
        case opBackRefCI: {
          std::ptrdiff_t length = 0;
          if (!BackRefAt(node, cur, length)) return false;
          s_.cursor = cur + length;
          node = Next(node);
          continue;
        }
        case opBack: {
          const uint8_t* head = Next(node);
          auto it = s_.generalPass.find(Off(node));
          if (head[0] == opBranch && it != s_.generalPass.end() && it->second == cur) {
            // "x*": this pass consumed nothing, so the loop ends by its empty way.
            node = Next(head) + NodeHeaderSize;
            continue;
          }
          node = head;
          continue;
        }
        case opBranch: {
          const uint8_t* following = NodeLink(node) ? node + NodeLink(node) : nullptr;
          if (!following || following[0] != opBranch) {
            node = node + NodeHeaderSize;
            continue;
          }
          const uint8_t* exit = ExitOfPlus(node, following, cur);
          if (exit) {
            node = exit;
            continue;
          }
          return TryEach(node);
        }
        case opStar:
        case opPlus:
        case opBraces:
        case opStarLazy:
        case opPlusLazy:
        case opBracesLazy:
          return Repeat(node);
        case opLoopEntry: {
          if (s_.depth + 1 > kMaxLoopDepth) throw ReferenceError{1014};
          ++s_.depth;
          s_.counters[s_.depth] = 0;
          s_.passStart[s_.depth] = nullptr;
          node = Next(node);
          continue;
        }
        case opLoop:
        case opLoopLazy:
          return Loop(node);
        default:
          if (IsOpOpen(op)) {
            auto t = backTarget_.find(Off(node));
            if (t != backTarget_.end()) s_.generalPass[t->second] = cur;  // a pass of "x+"
            s_.begin[GroupOfOp(op)] = cur;
            node = Next(node);
            continue;
          }
          if (IsOpClose(op)) {
            s_.end[GroupOfOp(op)] = cur;
            node = Next(node);
            continue;
          }
          throw ReferenceError{1001};
      }
    }
  }

  bool Repeat(const uint8_t* node) {
    const uint8_t op = node[0];
    int32_t min = 0, max = 2147483647;
    if (op == opBraces || op == opBracesLazy) {
      min = RepeatMin(node);
      max = RepeatMax(node);
    } else if (op == opPlus || op == opPlusLazy) {
      min = 1;
    }
    const bool greedy = op == opStar || op == opPlus || op == opBraces;
    const uint8_t* repeated = RepeatOperand(const_cast<uint8_t*>(node));
    const uint8_t* successor = Next(node);
    const uint8_t ahead = successor[0] == opLiteral ? successor[5] : 0;
    const char* start = s_.cursor;
    std::vector<const char*> ends{start};  // ends[k]: where k copies end
    const bool backRef = repeated[0] == opBackRef || repeated[0] == opBackRefCI;
    if (backRef) {
      std::ptrdiff_t length = 0;
      const char* p = start;
      if (BackRefAt(repeated, p, length) && length == 0) {
        // Copies of an empty text all end where they begin: one try.
        if (ahead && At(start) != ahead) return false;
        return Match(successor);
      }
      while (static_cast<int32_t>(ends.size()) - 1 < max && BackRefAt(repeated, p, length)) {
        p += length;
        ends.push_back(p);
      }
    } else {
      for (const char* p = start;
           static_cast<int32_t>(ends.size()) - 1 < max && Consumes(repeated, p);) {
        ends.push_back(++p);
      }
    }
    const int32_t count = static_cast<int32_t>(ends.size()) - 1;
    if (prefix_) {
      for (const char* e : ends) {
        if (e == requiredEnd_)
          return true;  // standing there inside the repeat, below its minimum too
      }
    }
    if (count < min) return false;
    for (int32_t i = 0; i <= count - min; ++i) {
      const int32_t k = greedy ? count - i : min + i;
      if (ahead && At(ends[static_cast<std::size_t>(k)]) != ahead) continue;
      const State saved = s_;
      s_.cursor = ends[static_cast<std::size_t>(k)];
      if (Match(successor)) return true;
      s_ = saved;
    }
    return false;
  }

  bool Pass(const uint8_t* node) {
    const State saved = s_;
    ++s_.counters[s_.depth];
    s_.passStart[s_.depth] = s_.cursor;
    if (Match(node + LoopBodyOffset(node))) return true;
    s_ = saved;
    return false;
  }

  bool Leave(const uint8_t* node) {
    const State saved = s_;
    --s_.depth;
    if (Match(Next(node))) return true;
    s_ = saved;
    return false;
  }

  bool Loop(const uint8_t* node) {
    if (s_.depth <= 0) throw ReferenceError{1015};
    const int32_t d = s_.depth;
    const int32_t c = s_.counters[d];
    const int32_t min = RepeatMin(node), max = RepeatMax(node);
    // An empty pass ends only a loop without an upper bound, which would otherwise cycle.
    if (c >= min && max == UnboundedMax && s_.passStart[d] == s_.cursor) return Leave(node);
    if (c < min) return Pass(node);
    if (node[0] == opLoop) {
      if (c < max && Pass(node)) return true;
      return Leave(node);
    }
    if (Leave(node)) return true;
    return c < max && Pass(node);
  }
};

}  // namespace tvf_audit
