// The leftmost-first Aho-Corasick automaton: trie, failure links, the transition table and the
// scan.
#include "prefilter/AhoCorasick.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <utility>

#include "prefilter/ByteFrequency.h"

namespace tregex {

namespace {

// Where the starts a skip passes over together make up at most this share of prose (per
// 10,000 bytes), a tight loop over a byte table outruns the automaton's dependent steps.
constexpr int kSkipTableCommonness = 1000;

int32_t FindRoot(int32_t* parent, int32_t x) {
  while (parent[x] != x) {
    parent[x] = parent[parent[x]];
    x = parent[x];
  }
  return x;
}

}  // namespace

// The transition table: one load per byte.
struct TAhoCorasick::TDense {
  const TAhoCorasick& ac;
  uint32_t Start() const { return ac.special[0]; }
  uint32_t Step(uint32_t e, char c) const {
    return ac.table[(e & ~1u) + ac.classOf[static_cast<uint8_t>(c)]];
  }
  static bool Special(uint32_t e) { return e & 1; }
  int32_t Index(uint32_t e) const { return static_cast<int32_t>(e >> ac.shift); }
};

// The trie's edges and failure links: a step may follow several links back.
struct TAhoCorasick::TSparse {
  const TAhoCorasick& ac;
  uint32_t Start() const { return 0; }
  uint32_t Step(uint32_t e, char c) const {
    return static_cast<uint32_t>(
        ac.GotoClass(static_cast<int32_t>(e), ac.classOf[static_cast<uint8_t>(c)]));
  }
  bool Special(uint32_t e) const { return ac.special[e] != 0; }
  static int32_t Index(uint32_t e) { return static_cast<int32_t>(e); }
};

TAhoCorasick::TAhoCorasick(const std::vector<TLiteral>& literals, const TCaseCompanion& companion,
                           const TCpuFeatures& cpu, std::size_t tableBudget)
    : list(literals, companion), path(WidestPath(cpu)) {
  Build(tableBudget);
}

TAhoCorasick::TAhoCorasick(TLiteralList literals, const TCpuFeatures& cpu, std::size_t tableBudget)
    : list(std::move(literals)), path(WidestPath(cpu)) {
  Build(tableBudget);
}

void TAhoCorasick::Build(std::size_t tableBudget) {
  MakeClasses();
  BuildTrie();
  LinkFailures();
  MapOutputs();
  PlanSkip();
  FillTable(tableBudget);
}

// Byte classes: a literal character and its companion are one class. `exact` stays where
// every class is one character, or one character and its companion.
void TAhoCorasick::MakeClasses() {
  const int32_t n = list.Count();
  int32_t parent[256];
  std::iota(parent, parent + 256, 0);
  bool used[256] = {};
  for (int32_t i = 0; i < n; ++i) {
    const std::string_view t = list.Text(i);
    const std::string_view o = list.Other(i);
    for (std::size_t j = 0; j < t.size(); ++j) {
      const auto a = static_cast<uint8_t>(t[j]), b = static_cast<uint8_t>(o[j]);
      used[a] = used[b] = true;
      parent[FindRoot(parent, a)] = FindRoot(parent, b);
    }
  }
  int32_t idOfRoot[256];
  std::fill(idOfRoot, idOfRoot + 256, -1);
  int32_t members[256] = {};
  for (int c = 0; c < 256; ++c) {
    if (!used[c]) continue;
    const int32_t r = FindRoot(parent, c);
    if (idOfRoot[r] < 0) idOfRoot[r] = classCount++;
    classOf[c] = static_cast<uint8_t>(idOfRoot[r]);
    ++members[classOf[c]];
  }
  for (int32_t i = 0; i < n && exact; ++i) {
    const std::string_view t = list.Text(i);
    const std::string_view o = list.Other(i);
    for (std::size_t j = 0; j < t.size(); ++j) {
      if (members[classOf[static_cast<uint8_t>(t[j])]] != (t[j] == o[j] ? 1 : 2)) exact = false;
    }
  }
}

// The trie over classes. The literals go in in the order of their classes (the earlier
// literal first among equal ones): each one then shares with the one put in before it all of
// its path that exists already, so the trie grows without a search among siblings, its states
// are made depth first with the children of each in the order of their classes, and a first
// pass counts them, so that each table is made once at its size. The states are then numbered
// breadth first. Every table takes a few bytes a state, never a container each: a list of
// megabytes has about as many states as characters.
void TAhoCorasick::BuildTrie() {
  const int32_t n = list.Count();
  // Sorted on their first eight classes packed into a number, so that most comparisons read
  // no text; only literals that begin alike compare the rest.
  struct TKeyed {
    uint64_t key;
    int32_t index;
  };
  std::vector<TKeyed> keyed(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const std::string_view t = list.Text(i);
    uint64_t key = 0;
    for (std::size_t j = 0; j < 8; ++j)
      key = key << 8 | (j < t.size() ? classOf[static_cast<uint8_t>(t[j])] : 0);
    keyed[static_cast<std::size_t>(i)] = TKeyed{key, i};
  }
  std::sort(keyed.begin(), keyed.end(), [&](const TKeyed& a, const TKeyed& b) {
    // Class 0 is no literal character's, so a shorter literal's key is the smaller one.
    if (a.key != b.key) return a.key < b.key;
    const std::string_view x = list.Text(a.index), y = list.Text(b.index);
    const std::size_t most = std::min(x.size(), y.size());
    for (std::size_t j = 8; j < most; ++j) {
      const uint8_t cx = classOf[static_cast<uint8_t>(x[j])];
      const uint8_t cy = classOf[static_cast<uint8_t>(y[j])];
      if (cx != cy) return cx < cy;
    }
    return x.size() != y.size() ? x.size() < y.size() : a.index < b.index;
  });
  std::vector<int32_t> sorted(static_cast<std::size_t>(n));
  for (std::size_t r = 0; r < keyed.size(); ++r) sorted[r] = keyed[r].index;
  std::vector<TKeyed>().swap(keyed);
  // The first pass: for each literal in that order, how much of it the trie holds already, or
  // kLeftOut. When exact, a literal that runs through the end of an earlier one can never
  // come first (the earlier one occurs wherever it does), and one equal to an earlier one
  // neither: neither enters the trie. `lowestEnd` holds, by depth, the lowest literal ending
  // on the path of the literal put in last (its first state not counted).
  constexpr uint32_t kLeftOut = UINT32_MAX;
  std::vector<uint32_t> shared(static_cast<std::size_t>(n));
  std::vector<int32_t> lowestEnd{INT32_MAX};
  std::size_t states = 1;
  std::string_view last;
  for (std::size_t r = 0; r < sorted.size(); ++r) {
    const int32_t i = sorted[r];
    const std::string_view t = list.Text(i);
    std::size_t common = 0;
    const std::size_t most = std::min(t.size(), last.size());
    while (common < most &&
           classOf[static_cast<uint8_t>(t[common])] == classOf[static_cast<uint8_t>(last[common])])
      ++common;
    const std::size_t through = std::min(common, t.size() - 1);
    const bool equal = common == t.size() && common == last.size();
    if (exact && ((through >= 1 && lowestEnd[through] < i) || equal)) {
      shared[r] = kLeftOut;
      continue;
    }
    shared[r] = static_cast<uint32_t>(common);
    states += t.size() - common;
    lowestEnd.resize(common + 1);
    lowestEnd.resize(t.size() + 1, lowestEnd.back());
    lowestEnd.back() = std::min(lowestEnd.back(), i);
    last = t;
  }
  // The second pass makes the states, depth first: a state's first child follows it, and
  // its next sibling follows the child's subtree, which ends where `after` says.
  std::vector<int32_t> after(states, 0);
  std::vector<int32_t> ownEnd(states, -1);
  std::vector<uint8_t> edge(states, 0);
  std::vector<std::pair<int32_t, int32_t>> ends;  // (state, literal) where each is verified
  std::vector<int32_t> path{0};
  int32_t made = 1;
  for (std::size_t r = 0; r < sorted.size(); ++r) {
    if (shared[r] == kLeftOut) continue;
    const int32_t i = sorted[r];
    const std::string_view t = list.Text(i);
    const std::size_t common = shared[r];
    for (std::size_t d = common + 1; d < path.size(); ++d)
      after[static_cast<std::size_t>(path[d])] = made;
    path.resize(common + 1);
    for (std::size_t j = common; j < t.size(); ++j) {
      edge[static_cast<std::size_t>(made)] = classOf[static_cast<uint8_t>(t[j])];
      path.push_back(made++);
    }
    int32_t& own = ownEnd[static_cast<std::size_t>(path.back())];
    if (own < 0) own = i;
    if (!exact) ends.emplace_back(path.back(), i);
  }
  for (const int32_t v : path) after[static_cast<std::size_t>(v)] = made;
  std::vector<uint32_t>().swap(shared);
  std::vector<int32_t>().swap(sorted);
  // Breadth first: `order` lists the states as they are numbered, and a state's children
  // follow the children of the states numbered before it.
  std::vector<int32_t> order;
  order.reserve(states);
  order.push_back(0);
  childBegin.assign(states + 1, 0);
  for (std::size_t q = 0; q < order.size(); ++q) {
    childBegin[q] = static_cast<int32_t>(order.size());
    const int32_t v = order[q];
    for (int32_t c = v + 1; c < after[static_cast<std::size_t>(v)];
         c = after[static_cast<std::size_t>(c)])
      order.push_back(c);
  }
  childBegin[states] = static_cast<int32_t>(states);
  std::vector<int32_t>().swap(after);
  inClass.resize(states);
  for (std::size_t q = 0; q < states; ++q) inClass[q] = edge[static_cast<std::size_t>(order[q])];
  std::vector<uint8_t>().swap(edge);
  if (exact) {
    outIndex.resize(states);
    for (std::size_t q = 0; q < states; ++q)
      outIndex[q] = ownEnd[static_cast<std::size_t>(order[q])];
  } else {
    // The literals of each state, ascending: counted, then placed in the order of the pairs,
    // which is ascending at each state.
    std::vector<int32_t> number(states);
    for (std::size_t q = 0; q < states; ++q)
      number[static_cast<std::size_t>(order[q])] = static_cast<int32_t>(q);
    literalBegin.assign(states + 1, 0);
    for (const auto& e : ends)
      ++literalBegin[static_cast<std::size_t>(number[static_cast<std::size_t>(e.first)]) + 1];
    for (std::size_t s = 0; s < states; ++s) literalBegin[s + 1] += literalBegin[s];
    literalIds.resize(ends.size());
    std::vector<int32_t> filled(literalBegin.begin(), literalBegin.end() - 1);
    for (const auto& e : ends) {
      const auto s = static_cast<std::size_t>(number[static_cast<std::size_t>(e.first)]);
      literalIds[static_cast<std::size_t>(filled[s]++)] = e.second;
    }
  }
  std::vector<int32_t>().swap(order);
  std::vector<int32_t>().swap(ownEnd);
  // Numbered breadth first, the states of each depth follow those of the depth before: where
  // each depth begins says the depth of every state.
  // The children of a depth's first state come right after the states of that depth.
  levelBegin.assign({0, 1});
  while (static_cast<std::size_t>(levelBegin.back()) < states)
    levelBegin.push_back(childBegin[static_cast<std::size_t>(levelBegin.back())]);
  levelBegin.shrink_to_fit();
}

// Failure links in breadth-first order, the order of the states' numbers: a state's link is
// shallower, so it is known first.
void TAhoCorasick::LinkFailures() {
  const std::size_t states = inClass.size();
  fail.assign(states, 0);
  for (std::size_t u = 0; u < states; ++u) {
    for (int32_t v = childBegin[u]; v < childBegin[u + 1]; ++v) {
      fail[static_cast<std::size_t>(v)] =
          u == 0 ? 0 : GotoClass(fail[u], inClass[static_cast<std::size_t>(v)]);
    }
  }
}

void TAhoCorasick::MapOutputs() {
  const std::size_t states = inClass.size();
  // What ends at each state: its own literals, or those of the longest state on its failure
  // chain that has some.
  special.assign(states, 0);
  if (!exact) {
    dictFirst.assign(states, -1);
    dictNext.assign(states, -1);
  }
  for (std::size_t s = 1; s < states; ++s) {
    const auto f = static_cast<std::size_t>(fail[s]);
    if (exact) {
      if (outIndex[s] < 0) outIndex[s] = outIndex[f];
      special[s] = outIndex[s] >= 0;
    } else {
      const bool own = literalBegin[s + 1] > literalBegin[s];
      dictFirst[s] = own ? static_cast<int32_t>(s) : dictFirst[f];
      if (own) dictNext[s] = dictFirst[f];
      special[s] = dictFirst[s] >= 0;
    }
  }
}

void TAhoCorasick::PlanSkip() {
  // The skip over bytes that begin no literal, where such bytes are the usual case.
  const auto rootEdges = inClass.begin() + childBegin[0];
  const auto rootEnd = inClass.begin() + childBegin[1];
  int startCount = 0, startCommonness = 0;
  for (int c = 0; c < 256; ++c) {
    const uint8_t k = classOf[c];
    if (k == 0) continue;
    if (!std::binary_search(rootEdges, rootEnd, k)) continue;
    startByte[c] = true;
    if (startCount < 3) skipBytes[startCount] = static_cast<uint8_t>(c);
    ++startCount;
    startCommonness += ByteCommonness(static_cast<uint8_t>(c));
  }
  if (startCount >= 1 && startCount <= 3) {
    for (int i = startCount; i < 3; ++i) skipBytes[i] = skipBytes[0];
    skip = TSkip::fewBytes;
  } else if (startCount > 3 && startCommonness <= kSkipTableCommonness) {
    skip = TSkip::table;
  }
  if (skip != TSkip::none) special[0] = 1;
}

// The dense transition table, when it fits `tableBudget`; else the scan walks the trie.
void TAhoCorasick::FillTable(std::size_t tableBudget) {
  const std::size_t states = inClass.size();
  int stride = 2;
  shift = 1;
  while (stride < classCount) {
    stride *= 2;
    ++shift;
  }
  // Counted in 64 bits: on a 32-bit build the product of a huge set could wrap.
  if (uint64_t{states} * static_cast<uint32_t>(stride) * sizeof(uint32_t) > tableBudget) return;
  // Rows in breadth-first order: a missing edge goes where the failure link's row goes, and that
  // row is filled already.
  table.assign(states << shift, 0);
  const auto entry = [&](int32_t target) {
    return (static_cast<uint32_t>(target) << shift) | special[static_cast<std::size_t>(target)];
  };
  for (std::size_t s = 0; s < states; ++s) {
    uint32_t* row = &table[s << shift];
    if (s == 0) {
      for (int k = 0; k < stride; ++k) row[k] = entry(0);
    } else {
      const uint32_t* back = &table[static_cast<std::size_t>(fail[s]) << shift];
      std::copy(back, back + stride, row);
    }
    for (int32_t v = childBegin[s]; v < childBegin[s + 1]; ++v)
      row[inClass[static_cast<std::size_t>(v)]] = entry(v);
  }
}

int32_t TAhoCorasick::GotoClass(int32_t s, uint8_t k) const {
  if (k == 0) return 0;  // a byte in no literal ends every start
  for (;;) {
    const auto b = inClass.begin() + childBegin[static_cast<std::size_t>(s)];
    const auto f = inClass.begin() + childBegin[static_cast<std::size_t>(s) + 1];
    const auto it = std::lower_bound(b, f, k);
    if (it != f && *it == k) return static_cast<int32_t>(it - inClass.begin());
    if (s == 0) return 0;
    s = fail[static_cast<std::size_t>(s)];
  }
}

const char* TAhoCorasick::Skip(const char* p, const char* end) const {
  switch (skip) {
    case TSkip::fewBytes:
      return FindByteOf(p, end, skipBytes[0], skipBytes[1], skipBytes[2], path);
    case TSkip::table:
      while (p < end && !startByte[static_cast<uint8_t>(*p)]) ++p;
      return p;
    default:
      return p;
  }
}

void TAhoCorasick::Consider(int32_t s, const char* p, const char* end, const char*& bestAt,
                            int32_t& bestIndex) const {
  const auto su = static_cast<std::size_t>(s);
  if (exact) {
    const int32_t index = outIndex[su];
    const char* at = p - list.Length(index);
    if (bestIndex < 0 || at < bestAt || (at == bestAt && index < bestIndex)) {
      bestAt = at;
      bestIndex = index;
    }
    return;
  }
  // Longest first: the earliest start first.
  for (int32_t x = dictFirst[su]; x >= 0; x = dictNext[static_cast<std::size_t>(x)]) {
    const char* at = p - Depth(x);
    if (bestIndex >= 0 && at > bestAt) return;
    for (int32_t k = literalBegin[static_cast<std::size_t>(x)];
         k < literalBegin[static_cast<std::size_t>(x) + 1]; ++k) {
      const int32_t index = literalIds[static_cast<std::size_t>(k)];
      if (bestIndex >= 0 && at == bestAt && index >= bestIndex) break;
      if (list.At(index, at, end)) {
        bestAt = at;
        bestIndex = index;
        return;
      }
    }
  }
}

template <class TStepper>
TLiteralHit TAhoCorasick::Search(const TStepper& stepper, const char* from, const char* end) const {
  const char* p = Skip(from, end);
  uint32_t e = stepper.Start();
  const char* bestAt = nullptr;
  int32_t bestIndex = -1;
  while (bestIndex < 0) {
    do {
      if (p == end) return TLiteralHit{};
      e = stepper.Step(e, *p++);
    } while (!stepper.Special(e));
    const int32_t s = stepper.Index(e);
    if (s == 0) {
      p = Skip(p, end);
      continue;
    }
    Consider(s, p, end, bestAt, bestIndex);
  }
  // Only a start at or before the candidate's can still give a better hit; the earliest start
  // alive is the current state's depth behind the cursor.
  while (p < end && p - Depth(stepper.Index(e)) <= bestAt) {
    e = stepper.Step(e, *p++);
    if (stepper.Special(e) && stepper.Index(e) != 0)
      Consider(stepper.Index(e), p, end, bestAt, bestIndex);
  }
  return TLiteralHit{bestAt, bestIndex, list.Length(bestIndex)};
}

TLiteralHit TAhoCorasick::Find(const char* from, const char* end) const {
  if (list.EmptyIndex() >= 0) return list.HitWithEmpty(from, end);
  if (list.Count() == 0) return TLiteralHit{};
  if (!table.empty()) return Search(TDense{*this}, from, end);
  return Search(TSparse{*this}, from, end);
}

std::string TAhoCorasick::Describe() const {
  std::string d = "Aho-Corasick, " + std::to_string(StateCount()) + " states, " +
                  std::to_string(classCount) + " classes, ";
  d += table.empty() ? "sparse" : "table of " + std::to_string(table.size() * 4 / 1024) + " KiB";
  if (!exact) d += ", verified";
  if (skip == TSkip::fewBytes) d += std::string(", skip on bytes (") + PathName(path) + ")";
  if (skip == TSkip::table) d += ", skip on a byte table";
  return d;
}

double TAhoCorasick::StopShare(const int64_t* counts, int64_t total) const {
  if (skip == TSkip::none || total <= 0) return 1;
  int64_t stops = 0;
  for (int c = 0; c < 256; ++c) {
    if (startByte[c]) stops += counts[c];
  }
  return static_cast<double>(stops) / static_cast<double>(total);
}

std::size_t TAhoCorasick::MemoryBytes() const {
  const auto words = [](const std::vector<int32_t>& v) { return v.capacity() * sizeof(int32_t); };
  return list.MemoryBytes() + words(levelBegin) + words(fail) + special.capacity() +
         words(childBegin) + inClass.capacity() + words(outIndex) + words(dictFirst) +
         words(dictNext) + words(literalBegin) + words(literalIds) +
         table.capacity() * sizeof(uint32_t);
}

}  // namespace tregex
