// The backtracker's fixed runs: found once per program, where a chain of nodes of one
// character each begins, as the tables the matcher tests them against.
#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "backtrack/Backtracker.h"
#include "program/ByteFormat.h"
#include "program/Program.h"

namespace tregex {
namespace {

// A run holds at most kMaxWidth characters, and a literal of more than kMaxLiteral is none of
// its members: the tables stay small beside the program whatever the pattern, and a chain of
// links that a damaged program closes into a circle still ends. The runs share at most
// kMaxTables tables of a byte per code; a node that would need more ends its run.
constexpr int32_t kMaxWidth = 256;
constexpr int64_t kMaxLiteral = 64;
constexpr std::size_t kMaxTables = 1024;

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

// Each node in address order, walked as the node tables walk them, up to one the walk cannot
// read.
template <typename TVisit>
void EachNode(const TProgram& bound, TVisit&& visit) {
  const uint8_t* bytes = bound.Bytes();
  const int32_t size = bound.Size();
  for (int32_t offset = 1; offset + NodeHeaderSize <= size;) {
    const uint8_t* node = bytes + offset;
    const uint8_t op = OpCode(node);
    const int32_t nodeSize = NodeSize(node, bytes + size);
    if (!IsKnownOpcode(op) || ((op == opLiteral || op == opLiteralCI) && nodeSize > size - offset))
      break;
    visit(offset);
    offset += nodeSize;
  }
}

// A set as the tables are known by: its bits, code 0 (the end, which no table takes) left out.
using TTableKey = std::array<uint8_t, 32>;
TTableKey KeyOf(const TCharSet& set) {
  TTableKey key;
  std::memcpy(key.data(), set.bits, key.size());
  key[0] = static_cast<uint8_t>(key[0] & ~1u);
  return key;
}

}  // namespace

// What the runs of one program are made with: the distinct tables by their sets, numbered as
// made, and one member's sets, kept from node to node so that their storage is reused. Found
// through a map, so that a program of many runs makes them in time linear in its size.
struct TBacktracker::TFixedRunScratch {
  std::map<TTableKey, uint32_t> tableOf;
  std::vector<TTableKey> tables;
  TMember member;
  // The number of `set`'s table, made where it is new.
  uint32_t TableOf(const TCharSet& set) {
    const auto made = tableOf.emplace(KeyOf(set), static_cast<uint32_t>(tables.size()));
    if (made.second) tables.push_back(made.first->first);
    return made.first->second;
  }
  // How many tables the sets of `member` need beyond those made, at most.
  std::size_t FreshTables() const {
    std::size_t fresh = 0;
    for (const TCharSet& set : member.taken) fresh += tableOf.count(KeyOf(set)) == 0;
    return fresh;
  }
};

// The fixed runs of the bound program (Backtracker.h). A run is followed by links, each one
// checked to lead inside the program: a damaged link ends the run before its node, which the
// matcher then reaches on its own and raises its error for.
void TBacktracker::BindFixedRuns(const TProgram& bound) {
  fixedRuns.Clear();
  fixedRunChars.clear();
  fixedRunBytes.clear();
  TFixedRunScratch scratch;
  // Which nodes a member leads to: a run begins only at a member that none leads to.
  std::vector<bool> followsMember(static_cast<std::size_t>(bound.Size()), false);
  EachNode(bound, [&](int32_t offset) {
    if (!MemberAt(bound, offset, scratch.member)) return;
    const int64_t next = LinkedNext(bound, offset);
    if (next >= 0) followsMember[static_cast<std::size_t>(next)] = true;
  });
  EachNode(bound, [&](int32_t first) {
    if (followsMember[static_cast<std::size_t>(first)] || !MemberAt(bound, first, scratch.member))
      return;
    // A member alone is no run: nothing is made for it (a word list is mostly such members).
    const int64_t second = LinkedNext(bound, first);
    if (second >= 0 && MemberAt(bound, second, scratch.member)) AddFixedRun(bound, first, scratch);
  });
  fixedRuns.Finish();
  fixedRunBytes.resize(scratch.tables.size() * 256);
  for (std::size_t t = 0; t < scratch.tables.size(); ++t) {
    for (int c = 0; c < 256; ++c) {
      fixedRunBytes[t * 256 + static_cast<std::size_t>(c)] =
          (scratch.tables[t][static_cast<std::size_t>(c >> 3)] >> (c & 7)) & 1;
    }
  }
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
    if (scratch.tables.size() + scratch.FreshTables() > kMaxTables) break;
    const int32_t count = member.count;
    for (std::size_t m = 0; m < member.taken.size(); ++m) {
      TFixedChar ch{scratch.TableOf(member.taken[m]) * 256, nodes + counted, nodes + counted,
                    static_cast<int32_t>(m), count};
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
  fixedRuns.Add(static_cast<std::size_t>(first), run);
}

}  // namespace tregex
