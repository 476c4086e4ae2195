// The leftmost-first Aho-Corasick automaton: trie, failure links, the transition table and the
// scan.
#include "prefilter/AhoCorasick.h"

#include <algorithm>
#include <numeric>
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
  MakeClasses();
  TEdges edges;
  std::vector<std::vector<int32_t>> ends;
  BuildTrie(edges, ends);
  const std::vector<int32_t> order = LinkFailures(edges);
  MapOutputs(ends, order);
  PlanSkip(edges[0]);
  FillTable(edges, order, tableBudget);
}

// Byte classes: a literal character and its companion are one class. `exact` stays where
// every class is one character, or one character and its companion.
void TAhoCorasick::MakeClasses() {
  const int32_t n = list.Count();
  int32_t parent[256];
  std::iota(parent, parent + 256, 0);
  bool used[256] = {};
  for (int32_t i = 0; i < n; ++i) {
    const std::string& t = list.Text(i);
    const std::string& o = list.Other(i);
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
    const std::string& t = list.Text(i);
    const std::string& o = list.Other(i);
    for (std::size_t j = 0; j < t.size(); ++j) {
      if (members[classOf[static_cast<uint8_t>(t[j])]] != (t[j] == o[j] ? 1 : 2)) exact = false;
    }
  }
}

// The trie over classes, its edges also kept flat, sorted per state, for GotoClass.
void TAhoCorasick::BuildTrie(TEdges& edges, std::vector<std::vector<int32_t>>& ends) {
  const int32_t n = list.Count();
  edges.assign(1, {});
  ends.assign(1, {});
  // The trie over classes. When exact, a literal that runs through the end of an earlier one
  // can never come first (the earlier one occurs wherever it does), and one equal to an
  // earlier one neither: neither enters the trie.
  depth.assign(1, 0);
  for (int32_t i = 0; i < n; ++i) {
    const std::string& t = list.Text(i);
    int32_t node = 0;
    bool reachable = true;
    for (std::size_t j = 0; j < t.size(); ++j) {
      if (exact && node != 0 && !ends[static_cast<std::size_t>(node)].empty()) {
        reachable = false;
        break;
      }
      const uint8_t k = classOf[static_cast<uint8_t>(t[j])];
      auto& out = edges[static_cast<std::size_t>(node)];
      auto it = std::find_if(out.begin(), out.end(), [k](const auto& e) { return e.first == k; });
      if (it != out.end()) {
        node = it->second;
        continue;
      }
      const auto child = static_cast<int32_t>(edges.size());
      out.emplace_back(k, child);
      edges.emplace_back();
      ends.emplace_back();
      depth.push_back(depth[static_cast<std::size_t>(node)] + 1);
      node = child;
    }
    auto& here = ends[static_cast<std::size_t>(node)];
    if (!reachable || (exact && !here.empty())) continue;
    here.push_back(i);
  }
  const auto states = static_cast<int32_t>(edges.size());
  edgeBegin.assign(static_cast<std::size_t>(states) + 1, 0);
  for (int32_t s = 0; s < states; ++s) {
    auto& out = edges[static_cast<std::size_t>(s)];
    std::sort(out.begin(), out.end());
    edgeBegin[static_cast<std::size_t>(s) + 1] =
        edgeBegin[static_cast<std::size_t>(s)] + static_cast<int32_t>(out.size());
    for (const auto& e : out) {
      edgeClass.push_back(e.first);
      edgeTarget.push_back(e.second);
    }
  }
}

// Failure links in breadth-first order, which is returned: a state's link is shallower, so it
// is known first.
std::vector<int32_t> TAhoCorasick::LinkFailures(const TEdges& edges) {
  const auto states = static_cast<int32_t>(edges.size());
  fail.assign(static_cast<std::size_t>(states), 0);
  std::vector<int32_t> order{0};
  for (std::size_t q = 0; q < order.size(); ++q) {
    const int32_t u = order[q];
    for (const auto& [k, v] : edges[static_cast<std::size_t>(u)]) {
      fail[static_cast<std::size_t>(v)] =
          u == 0 ? 0 : GotoClass(fail[static_cast<std::size_t>(u)], k);
      order.push_back(v);
    }
  }

  return order;
}

void TAhoCorasick::MapOutputs(const std::vector<std::vector<int32_t>>& ends,
                              const std::vector<int32_t>& order) {
  const auto states = static_cast<int32_t>(ends.size());
  // What ends at each state: its own literals, or those of the longest state on its failure
  // chain that has some.
  special.assign(static_cast<std::size_t>(states), 0);
  if (exact) {
    outIndex.assign(static_cast<std::size_t>(states), -1);
    outLength.assign(static_cast<std::size_t>(states), 0);
  } else {
    dictFirst.assign(static_cast<std::size_t>(states), -1);
    dictNext.assign(static_cast<std::size_t>(states), -1);
    literalBegin.assign(static_cast<std::size_t>(states) + 1, 0);
    for (int32_t s = 0; s < states; ++s) {
      const auto& here = ends[static_cast<std::size_t>(s)];
      literalBegin[static_cast<std::size_t>(s) + 1] =
          literalBegin[static_cast<std::size_t>(s)] + static_cast<int32_t>(here.size());
      literalIds.insert(literalIds.end(), here.begin(), here.end());
    }
  }
  for (const int32_t s : order) {
    if (s == 0) continue;
    const auto su = static_cast<std::size_t>(s);
    const auto f = static_cast<std::size_t>(fail[su]);
    const bool own = !ends[su].empty();
    if (exact) {
      outIndex[su] = own ? ends[su][0] : outIndex[f];
      outLength[su] = own ? depth[su] : outLength[f];
      special[su] = outIndex[su] >= 0;
    } else {
      dictFirst[su] = own ? s : dictFirst[f];
      if (own) dictNext[su] = dictFirst[f];
      special[su] = dictFirst[su] >= 0;
    }
  }
}

void TAhoCorasick::PlanSkip(const std::vector<std::pair<uint8_t, int32_t>>& rootEdges) {
  // The skip over bytes that begin no literal, where such bytes are the usual case.
  int startCount = 0, startCommonness = 0;
  for (int c = 0; c < 256; ++c) {
    const uint8_t k = classOf[c];
    if (k == 0) continue;
    if (std::none_of(rootEdges.begin(), rootEdges.end(),
                     [k](const auto& e) { return e.first == k; }))
      continue;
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
void TAhoCorasick::FillTable(const TEdges& edges, const std::vector<int32_t>& order,
                             std::size_t tableBudget) {
  const auto states = static_cast<int32_t>(edges.size());
  int stride = 2;
  shift = 1;
  while (stride < classCount) {
    stride *= 2;
    ++shift;
  }
  // Counted in 64 bits: on a 32-bit build the product of a huge set could wrap.
  if (uint64_t{static_cast<uint32_t>(states)} * static_cast<uint32_t>(stride) * sizeof(uint32_t) >
      tableBudget)
    return;
  // Rows in breadth-first order: a missing edge goes where the failure link's row goes, and that
  // row is filled already.
  table.assign(static_cast<std::size_t>(states) << shift, 0);
  const auto entry = [&](int32_t target) {
    return (static_cast<uint32_t>(target) << shift) | special[static_cast<std::size_t>(target)];
  };
  for (const int32_t s : order) {
    uint32_t* row = &table[static_cast<std::size_t>(s) << shift];
    if (s == 0) {
      for (int k = 0; k < stride; ++k) row[k] = entry(0);
    } else {
      const uint32_t* back =
          &table[static_cast<std::size_t>(fail[static_cast<std::size_t>(s)]) << shift];
      std::copy(back, back + stride, row);
    }
    for (const auto& [k, v] : edges[static_cast<std::size_t>(s)]) row[k] = entry(v);
  }
}

int32_t TAhoCorasick::GotoClass(int32_t s, uint8_t k) const {
  if (k == 0) return 0;  // a byte in no literal ends every start
  for (;;) {
    const auto b = edgeClass.begin() + edgeBegin[static_cast<std::size_t>(s)];
    const auto f = edgeClass.begin() + edgeBegin[static_cast<std::size_t>(s) + 1];
    const auto it = std::lower_bound(b, f, k);
    if (it != f && *it == k) return edgeTarget[static_cast<std::size_t>(it - edgeClass.begin())];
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
    const char* at = p - outLength[su];
    const int32_t index = outIndex[su];
    if (bestIndex < 0 || at < bestAt || (at == bestAt && index < bestIndex)) {
      bestAt = at;
      bestIndex = index;
    }
    return;
  }
  // Longest first: the earliest start first.
  for (int32_t x = dictFirst[su]; x >= 0; x = dictNext[static_cast<std::size_t>(x)]) {
    const char* at = p - depth[static_cast<std::size_t>(x)];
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
  while (p < end && p - depth[static_cast<std::size_t>(stepper.Index(e))] <= bestAt) {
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

}  // namespace tregex
