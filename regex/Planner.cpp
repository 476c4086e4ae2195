// The planner: the node tables, the word set and the search plan of a program, each part of
// the plan worked out by its own step.
#include "Planner.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "LiteralPlan.h"
#include "prefilter/StartScans.h"
#include "program/Anchors.h"
#include "program/ByteFormat.h"
#include "program/InnerLiterals.h"
#include "program/Program.h"
#include "program/StartAnalysis.h"

namespace tregex {

namespace {

// The alternatives of an alternation whose leading pairs are gathered into a table.
constexpr int32_t kMaxPairAlternatives = 4096;
// Unbounded repeats and loops in one program from which on the backtracker is not tried first:
// each one in a row can multiply the ways a failing attempt goes through (".*a.*b.*c..."), and
// a program made by another program may have hundreds.
constexpr int32_t kManyUnboundedRepeats = 16;
// The shapes of nested loops are looked for in programs up to this size, and in so many pairs
// of an outer loop and a repeat inside it; beyond, the backtracker's budget alone decides.
constexpr int32_t kMaxShapeProgram = 64 << 10;
constexpr int32_t kMaxShapePairs = 256;

class TPlanner {
 public:
  explicit TPlanner(TProgram& program)
      : program(program),
        bytes(program.Bytes()),
        size(program.Size()),
        nodes(program.nodes),
        plan(program.plan) {}

  void Plan();

 private:
  // Offsets, not pointers, are checked: a damaged link may lead anywhere.
  bool Fits(int64_t offset, int64_t count) const { return offset >= 1 && offset + count <= size; }
  bool Inside(const uint8_t* node, int64_t count) const { return Fits(node - bytes, count); }
  bool PassBegins(const uint8_t* node) const {
    return nodes.LoopPass(static_cast<std::size_t>(node - bytes)) >= 0;
  }
  // The literal's length at `node` when its 0 lies inside the program, or -1.
  int64_t LiteralLength(const uint8_t* node) const;

  const uint8_t* OnlyAlternative() const;
  void PlanLeadLiteral(const uint8_t* first);
  void PlanStartChars();
  void PlanWordStart(const uint8_t* first);
  void PlanStartPairs();
  void PlanOffsetLiteral(const uint8_t* first);
  void PlanLeadRepeat();
  void PlanLinearFirst();
  void PlanStrategy(bool literalsAnswer);

  // A loop that may make two passes or more: where its passes begin (`first`), the node that
  // ends a pass (`close`: its opBack or its loop node), where the walk to its exit begins
  // (`exit`), and whether its count of passes may vary.
  struct TLoopRegion {
    int32_t first;
    int32_t close;
    int32_t exit;
    bool variable;
  };
  std::vector<TLoopRegion> RepeatedLoops(int32_t& unboundedCount) const;
  bool ReachesEmpty(int32_t from, int32_t target, std::vector<uint8_t>& seen) const;
  void LeadSet(int32_t from, const TLoopRegion& region, TCharSet& set,
               std::vector<uint8_t>& seen) const;
  void PlanLineStarts(const uint8_t* first);

  TProgram& program;
  const uint8_t* bytes;
  int32_t size;
  const TNodeTables& nodes;
  TSearchPlan& plan;
  // What the steps find for the decision (PlanStrategy) alone: the leading literal is the
  // whole program; the shape on which the backtracker is slow (PlanLinearFirst), or nullptr.
  bool leadIsPattern = false;
  const char* riskyShape = nullptr;
};

int64_t TPlanner::LiteralLength(const uint8_t* node) const {
  const auto* text = reinterpret_cast<const char*>(node + NodeHeaderSize);
  const void* nul =
      std::memchr(text, 0, static_cast<std::size_t>(bytes + size - node) - NodeHeaderSize);
  return nul ? static_cast<const char*>(nul) - text : -1;
}

// The first node of the only alternative, or nullptr when the pattern has several.
const uint8_t* TPlanner::OnlyAlternative() const {
  if (size >= 1 + 2 * NodeHeaderSize && OpCode(bytes + 1) == opBranch) {
    const int32_t link = NodeLink(bytes + 1);
    const int32_t next = 1 + link;
    if (link > 0 && next < size && OpCode(bytes + next) != opBranch)
      return bytes + 1 + NodeHeaderSize;
  }
  return nullptr;
}

// A leading case-sensitive literal of two or more characters is found by its own scan; when it
// is the whole pattern, an occurrence is the match, with no attempt to run.
void TPlanner::PlanLeadLiteral(const uint8_t* first) {
  if (!first || OpCode(first) != opLiteral || !Inside(first, NodeHeaderSize + 1)) return;
  const int64_t length = LiteralLength(first);
  const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
  if (n < 2) return;
  plan.startKind = TSearchPlan::kStartLiteral;
  plan.leadScan = PlanLiteralScan(reinterpret_cast<const char*>(first + NodeHeaderSize), n);
  const int32_t link = NodeLink(first);
  leadIsPattern = link > 0 && Fits((first - bytes) + int64_t{link}, 1) &&
                  OpCode(first + link) == opEnd &&
                  NodeLink(bytes + 1) == static_cast<int32_t>(first + link - (bytes + 1));
}

// Otherwise the start analysis: the program's first character, or the first-character set by
// the number of its members.
void TPlanner::PlanStartChars() {
  const TStartAnalysis& start = program.start;
  plan.startAtEnd = start.firstCharSet.Has(0);
  if (plan.startKind == TSearchPlan::kStartEveryPosition && start.firstChar != 0) {
    // The program's first character: the set, if it says more, is not needed.
    plan.startKind = TSearchPlan::kStartOneChar;
    const auto c = static_cast<uint8_t>(start.firstChar);
    plan.startChars[0] = plan.startChars[1] = plan.startChars[2] = c;
    plan.startAtEnd = false;
  } else if (plan.startKind == TSearchPlan::kStartEveryPosition) {
    const int count = start.firstCharSet.Count();
    if (count >= 1 && count <= 3) {
      plan.startCharCount = 0;
      for (int c = 0; c < 256; ++c) {
        if (start.firstCharSet.Has(static_cast<uint8_t>(c)))
          plan.startChars[plan.startCharCount++] = static_cast<uint8_t>(c);
      }
      for (int32_t i = plan.startCharCount; i < 3; ++i) plan.startChars[i] = plan.startChars[0];
      plan.startKind = count == 1 ? TSearchPlan::kStartOneChar : TSearchPlan::kStartFewChars;
    } else if (count > 3) {
      plan.startKind = TSearchPlan::kStartSet;
    }
  }
  for (int c = 0; c < 256; ++c)
    plan.startTable[c] = start.firstCharSet.Has(static_cast<uint8_t>(c));
}

// With a word character at p, "\b" holds at p exactly where the character before is none (or p
// is the subject's start).
void TPlanner::PlanWordStart(const uint8_t* first) {
  plan.leadWordStart = false;
  if (!first || OpCode(first) != opWordBoundary ||
      plan.startKind == TSearchPlan::kStartEveryPosition || plan.startAtEnd)
    return;
  plan.leadWordStart = true;
  for (int i = 0; i < 32; ++i) {
    if (program.start.firstCharSet.bits[i] & ~program.match.wordCharSet.bits[i])
      plan.leadWordStart = false;
  }
}

// An alternation of literals ("Sherlock|Holmes|..."): the second character rules out most of
// the places where a first one stands, which are common when the names are many or of either
// case, or when the one first character is a byte beyond ASCII (in UTF-8 Cyrillic every
// alternative may begin with the lead byte that begins every other character of the text):
// the plan of the literal-set scan, which counts the text's bytes, follows from these pairs.
void TPlanner::PlanStartPairs() {
  plan.startPairs.clear();
  if (plan.startKind != TSearchPlan::kStartSet &&
      !(plan.startKind == TSearchPlan::kStartOneChar && plan.startChars[0] >= 0x80))
    return;
  std::vector<uint8_t> pairs(256 * 256 / 8, 0);
  const TMatchSettings& match = program.match;
  int64_t at = 1;
  for (int32_t alternatives = 0;; ++alternatives) {
    // Beyond this many the table is not worth making; one that left the rest out would rule
    // out their starts, so there is none.
    if (alternatives == kMaxPairAlternatives) return;
    if (!Fits(at, NodeHeaderSize) || OpCode(bytes + at) != opBranch || PassBegins(bytes + at))
      return;
    const int64_t lit = LeadLiteralAt(bytes, size, at + NodeHeaderSize, 2);
    if (lit < 0) return;
    const uint8_t a = bytes[lit + NodeHeaderSize];
    const uint8_t b = bytes[lit + NodeHeaderSize + 1];
    const bool ci = OpCode(bytes + lit) == opLiteralCI;
    const uint8_t firsts[2] = {
        a, ci ? static_cast<uint8_t>(match.InvertCase(static_cast<char>(a))) : a};
    const uint8_t seconds[2] = {
        b, ci ? static_cast<uint8_t>(match.InvertCase(static_cast<char>(b))) : b};
    for (const uint8_t x : firsts) {
      for (const uint8_t y : seconds) {
        const unsigned bit = unsigned{x} << 8 | y;
        pairs[bit >> 3] = static_cast<uint8_t>(pairs[bit >> 3] | 1u << (bit & 7));
      }
    }
    const int32_t link = NodeLink(bytes + at);
    if (link <= 0 || !Fits(at + int64_t{link}, 1)) return;
    if (OpCode(bytes + at + link) != opBranch) break;  // the last alternative
    at += link;
  }
  plan.startPairs = std::move(pairs);
  plan.startKind = TSearchPlan::kStartPairs;
}

// A literal behind nodes of a fixed width: where the first-character set is large, the
// literal, found by a scan at its offset, stops at far fewer places.
void TPlanner::PlanOffsetLiteral(const uint8_t* first) {
  plan.anchorScan = TLiteralScan{};
  if (!first || (plan.startKind != TSearchPlan::kStartSet &&
                 plan.startKind != TSearchPlan::kStartEveryPosition))
    return;
  int64_t offset = 0;
  const uint8_t* at = first;
  for (int32_t hops = 0; hops < 64 && Inside(at, NodeHeaderSize) && offset < (1 << 20); ++hops) {
    if (PassBegins(at)) return;
    const uint8_t op = OpCode(at);
    int64_t width = -1;  // what the node consumes, or -1 where that is not one fixed number
    if (op == opLiteral || op == opLiteralCI) {
      if (LeadLiteralAt(bytes, size, at - bytes, 1) != at - bytes) return;
      const int64_t n = LiteralLength(at);
      if (n < 0) return;
      if (op == opLiteral && offset >= 1) {
        plan.anchorScan = PlanLiteralScan(reinterpret_cast<const char*>(at + NodeHeaderSize),
                                          static_cast<std::size_t>(n));
        plan.anchorOffset = static_cast<int32_t>(offset);
        plan.anchorCheckFirst = plan.startKind == TSearchPlan::kStartSet;
        plan.startKind = TSearchPlan::kStartOffsetLiteral;
        return;
      }
      width = n;
    } else if (TakesOneChar(op)) {
      if (Inside(at, NodeSize(at, bytes + size))) width = 1;
    } else if (op == opBraces || op == opBracesLazy) {
      if (Inside(at, BracesHeaderSize + NodeHeaderSize) && RepeatMin(at) == RepeatMax(at) &&
          IsOneCharRepeatOperand(OpCode(RepeatOperand(at))))
        width = RepeatMin(at);
    } else if (TakesNothing(op)) {
      width = 0;
    }
    if (width < 0) return;
    offset += width;
    const int32_t link = NodeLink(at);
    if (link <= 0 || !Fits((at - bytes) + int64_t{link}, NodeHeaderSize)) return;
    at += link;
  }
}

// The leading repeat: the first node that consumes, reached from the start along one way only,
// through nodes that consume nothing and whose effects cannot tell two starts apart. A group's
// begin differs between starts, which matters only to a back-reference; a loop pass's start
// differs too, which matters only where a pass may end where it began, so a loop on the way
// must make at least one pass and the repeat must take a character. A node where a pass of a
// general loop begins is met again with other pass slots: the walk stops, unless the loop is
// one of one character, which keeps no pass slot and counts its run as a simple repeat does.
void TPlanner::PlanLeadRepeat() {
  plan.leadRepeat = nullptr;
  const uint8_t* node = bytes + 1;
  bool mustConsume = false;
  for (int32_t hops = 0; hops < 64 && Inside(node, NodeHeaderSize); ++hops) {
    const uint8_t op = OpCode(node);
    if (const TCharLoop* loop = nodes.CharLoop(static_cast<std::size_t>(node - bytes))) {
      if (loop->max >= UnboundedMax && (!mustConsume || loop->min >= 1)) plan.leadRepeat = node;
      return;
    }
    if (PassBegins(node)) return;
    if (op == opBranch) {
      const int32_t link = NodeLink(node);
      if (link != 0 && (!Fits((node - bytes) + int64_t{link}, NodeHeaderSize) ||
                        OpCode(node + link) == opBranch))
        return;
      node += NodeHeaderSize;
      continue;
    }
    if (op == opComment || op == opEmpty || (IsOpOpen(op) && !nodes.hasBackReferences)) {
      const int32_t link = NodeLink(node);
      if (link <= 0 || !Fits((node - bytes) + int64_t{link}, NodeHeaderSize)) return;
      node += link;
      continue;
    }
    if (op == opLoopEntry) {
      const int32_t link = NodeLink(node);
      if (link <= 0 || !Fits((node - bytes) + int64_t{link}, NodeHeaderSize + LoopOperandSize))
        return;
      const uint8_t* loop = node + link;
      if ((OpCode(loop) != opLoop && OpCode(loop) != opLoopLazy) || RepeatMin(loop) < 1) return;
      const int64_t body = (loop - bytes) + int64_t{LoopBodyOffset(loop)};
      if (body <= node - bytes || body >= loop - bytes) return;
      node = bytes + body;
      mustConsume = true;
      continue;
    }
    if (!Inside(node, BracesHeaderSize + NodeHeaderSize) || !IsSimpleRepeat(op)) return;
    const TRepeatBounds counts = RepeatBounds(node);
    if (counts.max < UnboundedMax || (mustConsume && counts.min < 1)) return;
    // Back-references count copies of a text that an attempt sets.
    if (IsOneCharRepeatOperand(OpCode(RepeatOperand(node)))) plan.leadRepeat = node;
    return;
  }
}

// Every node of the block, in address order, is read only when it lies whole inside the
// program; a damaged program is not planned for, and only loses the shortcut.
std::vector<TPlanner::TLoopRegion> TPlanner::RepeatedLoops(int32_t& unboundedCount) const {
  std::vector<TLoopRegion> loops;
  unboundedCount = 0;
  for (int32_t at = 1; at < size;) {
    const uint8_t* node = bytes + at;
    if (!Fits(at, NodeHeaderSize)) break;
    const int32_t nodeSize = NodeSize(node, bytes + size);
    if (!Fits(at, nodeSize)) break;
    const uint8_t op = OpCode(node);
    const int64_t link = NodeLink(node);
    if (IsSimpleRepeat(op) && Fits(at, BracesHeaderSize) &&
        RepeatBounds(node).max >= UnboundedMax) {
      ++unboundedCount;
    } else if (op == opBack && link < 0 && Fits(at + link, NodeHeaderSize)) {
      // "x*" leads back to the opBranch that chooses between a pass and the exit; "x+" to the
      // body, behind which an opBranch chooses between this opBack and the exit.
      ++unboundedCount;
      const auto target = static_cast<int32_t>(at + link);
      const int32_t chooser = OpCode(bytes + target) == opBranch ? target : at - NodeHeaderSize;
      if (Fits(chooser, NodeHeaderSize) && OpCode(bytes + chooser) == opBranch) {
        const int32_t first = chooser == target ? target + NodeHeaderSize : target;
        loops.push_back(TLoopRegion{first, at, chooser, true});
      }
    } else if ((op == opLoop || op == opLoopLazy) && Fits(at, NodeHeaderSize + LoopOperandSize) &&
               RepeatMax(node) >= 2) {
      if (RepeatMax(node) >= UnboundedMax) ++unboundedCount;
      const int64_t body = at + int64_t{LoopBodyOffset(node)};
      if (body >= 1 && body < at && link > 0 && Fits(at + link, NodeHeaderSize))
        loops.push_back(TLoopRegion{static_cast<int32_t>(body), at, static_cast<int32_t>(at + link),
                                    RepeatMax(node) > RepeatMin(node)});
    }
    at += nodeSize;
  }
  return loops;
}

// Whether a way from `from` reaches `target` without consuming a character: through nodes that
// test nothing or only the position, optional repeats, and every alternative of a choice.
bool TPlanner::ReachesEmpty(int32_t from, int32_t target, std::vector<uint8_t>& seen) const {
  std::vector<int32_t> todo{from};
  while (!todo.empty()) {
    const int32_t at = todo.back();
    todo.pop_back();
    if (at == target) return true;
    if (!Fits(at, NodeHeaderSize) || seen[static_cast<std::size_t>(at)]) continue;
    seen[static_cast<std::size_t>(at)] = 1;
    const uint8_t* node = bytes + at;
    const uint8_t op = OpCode(node);
    const int64_t next = at + int64_t{NodeLink(node)};
    const bool hasNext = NodeLink(node) != 0 && Fits(next, NodeHeaderSize);
    if (op == opBranch) {
      todo.push_back(at + NodeHeaderSize);
      if (hasNext && OpCode(bytes + next) == opBranch) todo.push_back(static_cast<int32_t>(next));
      continue;
    }
    bool passes = TakesNothing(op) || op == opBack || op == opLoop || op == opLoopLazy;
    if ((op == opLiteral || op == opLiteralCI) && Fits(at, NodeHeaderSize + 1))
      passes = node[NodeHeaderSize] == 0;
    if (IsSimpleRepeat(op) && Fits(at, BracesHeaderSize)) passes = RepeatBounds(node).min == 0;
    if (op == opLoopEntry && hasNext && Fits(next, NodeHeaderSize + LoopOperandSize)) {
      // A loop that may make no pass: on with its exit.
      const uint8_t* loop = bytes + next;
      const int64_t exit = next + int64_t{NodeLink(loop)};
      if (RepeatMin(loop) == 0 && NodeLink(loop) != 0) todo.push_back(static_cast<int32_t>(exit));
      continue;
    }
    if (passes && hasNext) todo.push_back(static_cast<int32_t>(next));
  }
  return false;
}

// The characters a pass of `region` can begin with.
void TPlanner::LeadSet(int32_t from, const TLoopRegion& region, TCharSet& set,
                       std::vector<uint8_t>& seen) const {
  std::vector<int32_t> todo{from};
  while (!todo.empty()) {
    const int32_t at = todo.back();
    todo.pop_back();
    // Nothing outside the loop begins a pass; reaching its end again is a pass that took
    // nothing.
    if (at < region.first || at >= region.close || !Fits(at, NodeHeaderSize) ||
        seen[static_cast<std::size_t>(at)])
      continue;
    seen[static_cast<std::size_t>(at)] = 1;
    const uint8_t* node = bytes + at;
    const uint8_t op = OpCode(node);
    const int64_t next = at + int64_t{NodeLink(node)};
    const bool hasNext = NodeLink(node) != 0 && Fits(next, NodeHeaderSize);
    if (!Fits(at, NodeSize(node, bytes + size))) continue;
    if (op == opBranch) {
      todo.push_back(at + NodeHeaderSize);
      if (hasNext && OpCode(bytes + next) == opBranch) todo.push_back(static_cast<int32_t>(next));
    } else if (IsSimpleRepeat(op)) {
      const uint8_t* repeated = RepeatOperand(node);
      if (Inside(repeated, NodeSize(repeated, bytes + size))) AddLeadChars(repeated, program, set);
      if (RepeatBounds(node).min == 0 && hasNext) todo.push_back(static_cast<int32_t>(next));
    } else if (op == opLoopEntry) {
      todo.push_back(at + NodeHeaderSize);
      if (hasNext && Fits(next, NodeHeaderSize + LoopOperandSize) && RepeatMin(bytes + next) == 0 &&
          NodeLink(bytes + next) != 0)
        todo.push_back(static_cast<int32_t>(next + NodeLink(bytes + next)));
    } else if ((op == opLiteral || op == opLiteralCI) && node[NodeHeaderSize] == 0) {
      if (hasNext) todo.push_back(static_cast<int32_t>(next));
    } else if (!AddLeadChars(node, program, set) && hasNext) {
      todo.push_back(static_cast<int32_t>(next));  // a node that consumes nothing
    }
  }
}

// Shapes that make backtracking take exponential or high polynomial time on a failing search,
// told apart by their structure so that the budget need not be spent first: a loop that may
// make two passes or more (counted or not) whose pass can end in a repeat of a varying count
// (or such a loop) that also takes a character the next pass can begin with ("(x+x+)+",
// "(\w+\s?)*", "(A+){100}", "(\s*[^\n]+\s*){0,10}"): a run of such characters can then be
// split between the passes in exponentially many ways, or in as many as the passes' count
// raised to its own power. And a program with many unbounded repeats.
void TPlanner::PlanLinearFirst() {
  riskyShape = nullptr;
  if (nodes.hasBackReferences) return;
  int32_t unbounded = 0;
  const std::vector<TLoopRegion> loops = RepeatedLoops(unbounded);
  if (unbounded >= kManyUnboundedRepeats) {
    riskyShape = "many unbounded repeats";
    return;
  }
  if (size > kMaxShapeProgram) return;
  std::vector<uint8_t> seen(static_cast<std::size_t>(size), 0);
  int32_t pairs = 0;
  for (const TLoopRegion& outer : loops) {
    TCharSet lead;
    std::fill(seen.begin(), seen.end(), 0);
    LeadSet(outer.first, outer, lead, seen);
    lead.bits[0] = static_cast<uint8_t>(lead.bits[0] & ~1u);  // the end begins no pass
    // What inside the pass repeats a varying number of times, with where a way out of it
    // begins.
    for (int32_t at = outer.first; at < outer.close;) {
      const uint8_t* node = bytes + at;
      const int32_t nodeSize = NodeSize(node, bytes + size);
      if (!Fits(at, nodeSize)) break;
      TCharSet taken;
      int32_t after = -1;
      if (IsSimpleRepeat(OpCode(node)) && Fits(at, BracesHeaderSize) &&
          RepeatBounds(node).max > RepeatBounds(node).min && RepeatBounds(node).max >= 2) {
        const uint8_t* repeated = RepeatOperand(node);
        if (Inside(repeated, NodeSize(repeated, bytes + size)) &&
            AddLeadChars(repeated, program, taken) && NodeLink(node) != 0)
          after = at + NodeLink(node);
      } else {
        for (const TLoopRegion& inner : loops) {
          if (inner.close != at || inner.first <= outer.first || !inner.variable) continue;
          std::fill(seen.begin(), seen.end(), 0);
          LeadSet(inner.first, inner, taken, seen);
          after = inner.exit;
        }
      }
      bool overlaps = false;
      for (int i = 0; i < 32; ++i) overlaps = overlaps || (taken.bits[i] & lead.bits[i]) != 0;
      if (after >= 0 && overlaps) {
        if (++pairs > kMaxShapePairs) return;
        std::fill(seen.begin(), seen.end(), 0);
        if (ReachesEmpty(after, outer.close, seen)) {
          riskyShape = "nested repeats that can split a run many ways";
          return;
        }
      }
      at += nodeSize;
    }
  }
}

// A program whose every match begins with "^" under (?m) (behind nodes that take nothing and
// choose nothing: comments, group openings, single alternatives) can begin only where a line
// does. Where the start characters leave most places, the search goes from line to line; a
// literal or a few characters to look for, found first, rule out more.
void TPlanner::PlanLineStarts(const uint8_t* first) {
  plan.lineStartCheck = false;
  if (plan.startKind != TSearchPlan::kStartEveryPosition &&
      plan.startKind != TSearchPlan::kStartSet)
    return;
  const uint8_t* node = first;
  for (int32_t hops = 0;; ++hops) {
    if (!node || hops == 64 || !Inside(node, NodeHeaderSize)) return;
    const uint8_t op = OpCode(node);
    if (op == opLineStartML) break;
    if (op == opBranch) {
      const int32_t link = NodeLink(node);
      if (link != 0 && (!Fits((node - bytes) + int64_t{link}, NodeHeaderSize) ||
                        OpCode(node + link) == opBranch))
        return;  // a choice: some way may not begin with "^"
      node += NodeHeaderSize;
      continue;
    }
    if (op != opComment && op != opEmpty && !IsOpOpen(op)) return;
    const int32_t link = NodeLink(node);
    if (link <= 0 || !Fits((node - bytes) + int64_t{link}, NodeHeaderSize)) return;
    node += link;
  }
  const TMatchSettings& match = program.match;
  const auto tail = static_cast<uint8_t>(match.pairedSeparatorTail);
  plan.lineEndCharCount = 0;
  for (int c = 1; c < 256; ++c) {
    const auto b = static_cast<uint8_t>(c);
    const bool end = match.lineSeparatorSet.Has(b) || (tail != 0 && b == tail);
    plan.lineEndTable[c] = end;
    if (end && plan.lineEndCharCount < 4) {
      if (plan.lineEndCharCount < 3) plan.lineEndChars[plan.lineEndCharCount] = b;
      ++plan.lineEndCharCount;
    }
  }
  for (int32_t i = plan.lineEndCharCount; i > 0 && i < 3; ++i)
    plan.lineEndChars[i] = plan.lineEndChars[0];
  plan.lineStartCheck = plan.startKind == TSearchPlan::kStartSet;
  plan.startKind = TSearchPlan::kStartLineStart;
}

// The one decision of how a search runs, from what the steps before found: the strategies a
// search may begin on, each with its reason, which the searcher tries in TStrategy's order.
void TPlanner::PlanStrategy(bool literalsAnswer) {
  TStrategies& strategies = plan.strategies;
  strategies = TStrategies();
  // What the program's shape admits, whatever the decision below makes of it.
  plan.innerLiterals.clear();
  if (leadIsPattern) strategies.Admit(TStrategy::kLiteral);
  if (literalsAnswer) strategies.Admit(TStrategy::kLiterals);
  if (!nodes.hasBackReferences && !literalsAnswer) {
    plan.innerLiterals = InnerLiteralNodes(bytes, size);
    if (!plan.innerLiterals.empty()) {
      strategies.Admit(TStrategy::kInner);
      strategies.Admit(TStrategy::kReverseInner);
    }
  }
  // "^" outside multi-line mode on every way: the first attempt decides the whole search, and
  // a find-all's later searches have nothing to look at, where any scan would read the rest of
  // the text for starts that cannot match.
  if (!leadIsPattern && !literalsAnswer && MatchesOnlyAtStart(bytes, size))
    strategies.Allow(TStrategy::kAnchoredStart, "a match can begin only at the subject's start");
  // "$" outside multi-line mode after the last character of every way: the leftmost start is
  // where the reversed automaton, run from the subject's end, last sees one, and the text before
  // the farthest a match can reach back is never read.
  if (!leadIsPattern && !literalsAnswer && !nodes.hasBackReferences &&
      MatchesOnlyAtEnd(bytes, size))
    strategies.Allow(TStrategy::kAnchoredEnd, "a match can end only at the subject's end");
  // ".*" under (?s) first: the match begins at the first start, and its ".*" runs to the end
  // and gives back from there to the last place the rest matches, which is near the end as
  // often as not; the backtracker tries those places from the end back, where the DFA would
  // read the whole text forwards to learn that nothing after them matches.
  if (!leadIsPattern && !literalsAnswer && !nodes.hasBackReferences &&
      LeadsWithDotStar(bytes, size))
    strategies.Allow(TStrategy::kDotStar, "\".*\" under (?s) leads the program");
  // One literal is its own scan, and has no shape worth an automaton.
  if (leadIsPattern) {
    strategies.Allow(TStrategy::kLiteral, "the program is one literal, found by its scan");
    return;
  }
  if (literalsAnswer)
    strategies.Allow(TStrategy::kLiterals, "an alternation of literals, found by their scan");
  // A back-reference leaves the program without an automaton.
  if (nodes.hasBackReferences) return;
  // A shape on which the backtracker may take time far beyond linear before its bounds stop
  // it: the automata take it at once (the lazy DFA, or a linear executor where it has none).
  if (riskyShape) {
    strategies.Allow(TStrategy::kDfa, riskyShape);
    strategies.Allow(TStrategy::kLinear, riskyShape);
  }
  switch (plan.startKind) {
    case TSearchPlan::kStartLiteral:
    case TSearchPlan::kStartOneChar:
    case TSearchPlan::kStartOffsetLiteral:
    case TSearchPlan::kStartLeadLiterals:
      // memchr or a literal scan skips most of the text and leaves few starts, and a match
      // that runs to near the subject's end ("ERROR.*timeout") is found by backing off from
      // there: the backtracker's attempts cost less than the automaton's pass over every byte.
      // A literal at a fixed distance from the start ("\d{4}-\d\d") keeps that scan too: the
      // backtracker tests the fixed part in one run, faster than the reverse automaton
      // (measured on dates in a log).
      return;
    case TSearchPlan::kStartPairs:
      if (!riskyShape) strategies.Allow(TStrategy::kDfa, "alternatives led by literals");
      return;
    case TSearchPlan::kStartLineStart:
      if (!riskyShape) strategies.Allow(TStrategy::kDfa, "a line start leads the search");
      break;
    default:
      // Two or three start characters, a set or none: starts are found at nearly every word,
      // and each failed attempt there costs the backtracker more than a step of the automaton.
      if (!riskyShape) strategies.Allow(TStrategy::kDfa, "no literal scan leads the search");
  }
  // A literal inside the program, behind a part whose starts are found only at nearly every
  // word ("\w+=\d+", "[\w.]+@..."): found by its scan, it rules out far more places than
  // the first characters, and the part before it, run backwards from there, finds the one
  // start worth a forward run.
  if (strategies.Admits(TStrategy::kInner)) {
    strategies.Allow(TStrategy::kInner, "a literal inside the program cuts it in two");
    strategies.Allow(TStrategy::kReverseInner,
                     "a literal inside the program cuts it in two, and the part before it may "
                     "hold the literal too");
  }
}

void TPlanner::Plan() {
  const uint8_t* first = OnlyAlternative();
  const TStartAnalysis& start = program.start;
  plan.mustScan =
      start.mustLiteral && start.mustLiteralLength > 0
          ? PlanLiteralScan(start.mustLiteral, static_cast<std::size_t>(start.mustLiteralLength))
          : TLiteralScan{};
  plan.startKind = TSearchPlan::kStartEveryPosition;
  leadIsPattern = false;
  plan.leadScan = TLiteralScan{};
  PlanLeadLiteral(first);
  PlanStartChars();
  PlanWordStart(first);
  PlanStartPairs();
  PlanOffsetLiteral(first);
  PlanLeadRepeat();
  PlanLinearFirst();
  PlanLineStarts(first);
  const bool literalsAnswer = PlanLiterals(program);
  PlanStrategy(literalsAnswer);
}

}  // namespace

void PlanSearch(TProgram& program, const std::string& wordChars) {
  const TMatchSettings& match = program.match;
  MapNodes(program.Bytes(), program.Size(), match.caseInverter, match.caseInverterContext,
           program.nodes);
  TCharSet& words = program.match.wordCharSet;
  words.Clear();
  for (char w : wordChars) {
    if (w != 0) words.Add(static_cast<uint8_t>(w));
  }
  TPlanner(program).Plan();
  program.planned = true;
}

}  // namespace tregex
