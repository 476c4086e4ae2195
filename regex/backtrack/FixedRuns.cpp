// The backtracker's fixed runs: found once per program, where a chain of nodes of one
// character each begins, as the tables the matcher tests them against.
#include <array>
#include <vector>

#include "backtrack/Backtracker.h"
#include "program/ByteFormat.h"
#include "program/Program.h"

namespace tregex {
namespace {

// A run holds at most kMaxWidth characters, and a literal of more than kMaxLiteral is none of
// its members: the tables stay small beside the program whatever the pattern, and a chain of
// links that a damaged program closes into a circle still ends.
constexpr int32_t kMaxWidth = 256;
constexpr int64_t kMaxLiteral = 64;

// What a member of a run takes: one set per character, and for a fixed count of one class the
// count (0 for any other member).
struct TMember {
  std::vector<TCharSet> taken;
  int32_t count = 0;
};

// Whether the node at `at` is a member of a run, and what it takes.
inline bool MemberAt(const TProgram& bound, int64_t at, TMember& member) {
  const uint8_t* bytes = bound.Bytes();
  const int32_t size = bound.Size();
  member.taken.clear();
  member.count = 0;
  if (at < 1 || at + NodeHeaderSize > size) return false;
  const uint8_t op = OpCode(bytes + at);
  if (op == opLiteral) {
    const int64_t text = at + NodeHeaderSize;
    int64_t i = text;
    while (i < size && i - text <= kMaxLiteral && bytes[i]) ++i;
    if (i == size || i == text || i - text > kMaxLiteral) return false;  // no terminator, or long
    for (int64_t k = text; k < i; ++k) {
      TCharSet one;
      one.Add(bytes[k]);
      member.taken.push_back(one);
    }
    return true;
  }
  int64_t taker = at;
  if (op == opBraces || op == opBracesLazy) {
    // Only the one count, so no choice; and the facts of what must follow it, which the count
    // tests before its successor runs, must be known.
    if (at + BracesHeaderSize > size) return false;
    const int32_t min = RepeatMin(bytes + at);
    const TRepeatFacts* facts = bound.nodes.Repeat(static_cast<std::size_t>(at));
    if (min < 1 || min > 16 || RepeatMax(bytes + at) != min || !facts || facts->backRefGroup ||
        (!facts->literal && facts->set < 0))
      return false;
    taker = at + BracesHeaderSize;
    member.count = min;
  } else if (!TakesOneChar(op)) {
    return false;  // and "." outside single-line mode, which OneCharSetAt refuses below
  }
  TCharSet set;
  if (!OneCharSetAt(bytes, size, taker, set)) return false;
  member.taken.assign(static_cast<std::size_t>(member.count ? member.count : 1), set);
  return true;
}

// The node the link of `at` leads to, where it lies inside the program; -1 otherwise.
int64_t LinkedNext(const TProgram& bound, int64_t at) {
  const int32_t link = NodeLink(bound.Bytes() + at);
  const int64_t next = at + link;
  return link != 0 && next >= 1 && next + NodeHeaderSize <= bound.Size() ? next : -1;
}

// The members in address order, walked as the node tables walk the nodes, and which nodes a
// member leads to: a run begins only at a member that none leads to.
std::vector<int64_t> Members(const TProgram& bound, std::vector<bool>& followsMember,
                             TMember& member) {
  const uint8_t* bytes = bound.Bytes();
  const int32_t size = bound.Size();
  std::vector<int64_t> members;
  followsMember.assign(static_cast<std::size_t>(size), false);
  for (int32_t offset = 1; offset + NodeHeaderSize <= size;) {
    const uint8_t* node = bytes + offset;
    const uint8_t op = OpCode(node);
    const int32_t nodeSize = NodeSize(node, bytes + size);
    if (!IsKnownOpcode(op) || ((op == opLiteral || op == opLiteralCI) && nodeSize > size - offset))
      break;
    if (MemberAt(bound, offset, member)) {
      members.push_back(offset);
      const int64_t next = LinkedNext(bound, offset);
      if (next >= 0) followsMember[static_cast<std::size_t>(next)] = true;
    }
    offset += nodeSize;
  }
  return members;
}

// The number of `set`'s table (a byte per code, 0 for code 0, the end) among `tables`, added
// where it is new.
uint32_t TableOf(const TCharSet& set, std::vector<std::array<uint8_t, 256>>& tables) {
  std::array<uint8_t, 256> table;
  for (int c = 0; c < 256; ++c) table[c] = c != 0 && set.Has(static_cast<uint8_t>(c));
  std::size_t t = 0;
  while (t < tables.size() && tables[t] != table) ++t;
  if (t == tables.size()) tables.push_back(table);
  return static_cast<uint32_t>(t);
}

}  // namespace

// What the runs of one program are made with: the distinct tables, and one member's sets, kept
// from node to node so that their storage is reused.
struct TBacktracker::TFixedRunScratch {
  std::vector<std::array<uint8_t, 256>> tables;
  TMember member;
};

// The fixed runs of the bound program (Backtracker.h). A run is followed by links, each one
// checked to lead inside the program: a damaged link ends the run before its node, which the
// matcher then reaches on its own and raises its error for.
void TBacktracker::BindFixedRuns(const TProgram& bound) {
  fixedRunOf.assign(static_cast<std::size_t>(bound.Size()), -1);
  fixedRuns.clear();
  fixedRunChars.clear();
  fixedRunBytes.clear();
  std::vector<bool> followsMember;
  TFixedRunScratch scratch;
  for (const int64_t first : Members(bound, followsMember, scratch.member)) {
    if (!followsMember[static_cast<std::size_t>(first)]) AddFixedRun(bound, first, scratch);
  }
  for (const auto& table : scratch.tables)
    fixedRunBytes.insert(fixedRunBytes.end(), table.begin(), table.end());
}

// The run that begins at the member `first`: its members' characters as far as the chain goes
// (up to its last node that is no fixed count, and kMaxWidth characters), each with the steps
// that failing there costs; none where fewer than two nodes make it.
void TBacktracker::AddFixedRun(const TProgram& bound, int64_t first, TFixedRunScratch& scratch) {
  TMember& member = scratch.member;
  const auto begin = static_cast<int32_t>(fixedRunChars.size());
  TFixedRun run{begin, 0, 0, -1};
  int32_t runNodes = 0;
  int32_t nodes = 0, counted = 0;  // nodes and counted characters so far
  bool afterCount = false;
  for (int64_t at = first; MemberAt(bound, at, member);) {
    const int64_t next = LinkedNext(bound, at);
    if (next < 0) break;  // the matcher raises its error at this node
    if (static_cast<int64_t>(fixedRunChars.size()) - begin +
            static_cast<int64_t>(member.taken.size()) >
        kMaxWidth)
      break;
    const int32_t count = member.count;
    for (std::size_t m = 0; m < member.taken.size(); ++m) {
      TFixedChar ch{TableOf(member.taken[m], scratch.tables) * 256, nodes + counted,
                    nodes + counted, static_cast<int32_t>(m), count};
      if (count) ch.failSteps += static_cast<int32_t>(m);
      if (m == 0 && afterCount) ch.failSteps = ch.shortSteps = nodes - 1 + counted;
      fixedRunChars.push_back(ch);
    }
    ++nodes;
    counted += count;
    afterCount = count != 0;
    if (!afterCount) {
      run.width = static_cast<int32_t>(fixedRunChars.size()) - begin;
      run.steps = nodes - 1 + counted;
      run.next = static_cast<int32_t>(next);
      runNodes = nodes;
    }
    at = next;
  }
  fixedRunChars.resize(static_cast<std::size_t>(begin + run.width));
  if (runNodes < 2) {
    fixedRunChars.resize(static_cast<std::size_t>(begin));
    return;
  }
  fixedRunOf[static_cast<std::size_t>(first)] = static_cast<int32_t>(fixedRuns.size());
  fixedRuns.push_back(run);
}

}  // namespace tregex
