// The lazy DFA: what it refuses, the byte classes and contexts, the transitions of both
// directions and the search loops.
#include "dfa/LazyDfa.h"

#include <algorithm>

#include "prefilter/ByteScan.h"
#include "prefilter/Cpu.h"

namespace tregex {

namespace {

// What a linear executor spends on one NFA state alive at a position, in the units of the
// transitions' work (a state the walk visits, a kernel entry read or written). Measured on
// automata that make a state at nearly every byte: a unit took 2.3 to 4 ns, the Pike VM's
// step of a state 6.6 to 8.4 ns, a little more with more group slots to copy.
double LinearCostPerState(int32_t slots) { return 2.0 + slots / 20.0; }

// What a column tells the assertions about its byte; kEdge is the column of the subject's
// edge (its end forward, its start reverse), which is none of the others.
enum : uint8_t {
  kWordChar = 1,
  kSeparator = 2,
  kHead = 4,
  kTail = 8,
  kEdge = 16,
};

// Forward contexts: the character before the position. At the subject's start there is none:
// for the line start that is a separator before it, for \b a non-word character.
enum : uint8_t {
  kAfterWord = 1,
  kAfterSeparator = 2,
  kAfterHead = 4,
  kAtStart = 8,
};

// Reverse contexts: the character at the position. At the subject's end there is none: for
// the line end that is a separator, for \b a non-word character, and no pair's tail.
enum : uint8_t {
  kBeforeWord = 1,
  kBeforeSeparator = 2,
  kBeforeTail = 4,
  kAtEnd = 8,
};

// Assertion `a` at a position, forward: `context` says what lies before it, `look` is the
// column's properties of the byte at it.
inline bool HoldsForward(uint8_t a, uint8_t context, uint8_t look) {
  switch (a) {
    case TNfa::kTextStart:
      return context & kAtStart;
    case TNfa::kTextEnd:
      return look & kEdge;
    case TNfa::kLineStartML:
      // After a separator, unless it is the head of a pair whose tail stands at the position.
      return (context & kAfterSeparator) && !((context & kAfterHead) && (look & kTail));
    case TNfa::kLineEndML:
      // Where the accepted settings leave it: at a separator, unless the position is between
      // the two characters of a pair.
      return (look & kEdge) || ((look & kSeparator) && !((look & kTail) && (context & kAfterHead)));
    case TNfa::kWordBoundary:
      return ((context & kAfterWord) != 0) != ((look & kWordChar) != 0);
    case TNfa::kNotWordBoundary:
      return ((context & kAfterWord) != 0) == ((look & kWordChar) != 0);
    default:
      return false;
  }
}

// The same, reverse: `context` says what stands at the position, `look` is the column of the
// byte before it.
inline bool HoldsReverse(uint8_t a, uint8_t context, uint8_t look) {
  switch (a) {
    case TNfa::kTextStart:
      return look & kEdge;
    case TNfa::kTextEnd:
      return context & kAtEnd;
    case TNfa::kLineStartML:
      return (look & kEdge) ||
             ((look & kSeparator) && !((look & kHead) && (context & kBeforeTail)));
    case TNfa::kLineEndML:
      return (context & kBeforeSeparator) && !((context & kBeforeTail) && (look & kHead));
    case TNfa::kWordBoundary:
      return ((look & kWordChar) != 0) != ((context & kBeforeWord) != 0);
    case TNfa::kNotWordBoundary:
      return ((look & kWordChar) != 0) == ((context & kBeforeWord) != 0);
    default:
      return false;
  }
}

// The entry of the row at byte offset `row` for `column`: the column's place is found from the
// byte alone, and the row's offset is added in the load's own address. Read unsigned, so that
// the load's own zero extension makes it an offset at once; a special entry has its top bit set.
inline uint32_t Next(const int32_t* table, uint16_t column, std::size_t row) {
  return *reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(table + column) + row);
}

inline bool Special(uint32_t entry) { return entry >> 31; }

}  // namespace

TLazyDfa::TLazyDfa(const TNfa& nfa, std::size_t cacheBytes, std::size_t cacheCap)
    : nfa_(nfa), forward_(1, cacheBytes, cacheCap), reverse_(1, cacheBytes, cacheCap) {}

std::unique_ptr<TLazyDfa> TLazyDfa::Build(const TNfa& nfa, std::string& reason,
                                          std::size_t cacheBytes, std::size_t cacheCap) {
  reason.clear();
  cacheBytes = std::min(cacheBytes, kMostCacheBytes);
  cacheCap = std::min(std::max(cacheCap, cacheBytes), kMostCacheBytes);
  std::unique_ptr<TLazyDfa> dfa(new TLazyDfa(nfa, cacheBytes, cacheCap));
  dfa->Analyse();
  if (!dfa->refusal_.empty()) {
    reason = dfa->refusal_;
    return nullptr;
  }
  dfa->MakeClasses();
  dfa->MakeReverseEdges();
  // The rows have one entry per class and one for the subject's edge.
  dfa->forward_ = TDfaCache(dfa->classCount_ + 1, cacheBytes, cacheCap);
  dfa->reverse_ = TDfaCache(dfa->classCount_ + 1, cacheBytes, cacheCap);
  // What a linear executor costs for each NFA state alive at a position, in the units of the
  // transitions' work: stepping the state, its closure, and copying its row of group slots
  // (measured, below at LinearCostPerState).
  const double linear = LinearCostPerState(nfa.SlotCount());
  dfa->forward_.SetLinearCost(linear);
  dfa->reverse_.SetLinearCost(linear);
  dfa->reverse_.SetLinearReference(&dfa->forward_);
  const auto states = static_cast<std::size_t>(nfa.StateCount());
  dfa->seen_.assign(states, 0);
  dfa->taken_.assign(states, 0);
  dfa->stack_.reserve(states + 1);
  dfa->kernelIn_.reserve(states);
  dfa->kernelOut_.reserve(states);
  dfa->scanPath_ = WidestPath(HostCpuFeatures());
  return dfa;
}

void TLazyDfa::Analyse() {
  const uint8_t head = nfa_.PairHead();
  const int tail = nfa_.PairTail();
  // A pair with no tail, or a head of code 0, is never met inside a subject.
  const bool pair = tail != 256 && head != 0;
  const TCharSet& separators = nfa_.LineSeparators();
  bool dotBeforePair = false;
  for (int32_t s = 0; s < nfa_.StateCount(); ++s) {
    const TNfa::TState& st = nfa_.State(s);
    if (st.kind == TNfa::kByte) {
      // A byte state that may take the pair's head must see the character after it.
      if (st.arg && pair && nfa_.SetOf(st).Has(head)) dotBeforePair = true;
      continue;
    }
    if (st.kind != TNfa::kAssert) continue;
    switch (st.arg) {
      case TNfa::kTextStart:
        textStart_ = true;
        break;
      case TNfa::kTextEnd:
        textEnd_ = true;
        break;
      case TNfa::kLineStartML:
        lineStart_ = true;
        break;
      case TNfa::kLineEndML:
        lineEnd_ = true;
        break;
      default:
        wordRules_ = true;
        break;
    }
  }
  lineRules_ = lineStart_ || lineEnd_;
  pairRules_ = lineRules_ && pair;
  // Just before a complete pair is a line end whatever the separators; where the head is not
  // one, that needs the character after the position's. Just after one is a line start; where
  // the tail is not a separator, that needs the character two before it.
  if ((lineEnd_ && pair && !separators.Has(head)) || dotBeforePair)
    refusal_ = "the paired separator's head is not a line separator";
  else if (lineStart_ && pair && !separators.Has(static_cast<uint8_t>(tail)))
    refusal_ = "the paired separator's tail is not a line separator";

  if (!nfa_.MatchesEmpty()) {
    int count = 0;
    for (int c = 1; c < 256; ++c) {
      if (!nfa_.FirstBytes()[c]) continue;
      if (count < 3) accelBytes_[count] = static_cast<uint8_t>(c);
      ++count;
    }
    accel_ = count >= 1 && count <= 3;
    for (int i = count; accel_ && i < 3; ++i) accelBytes_[i] = accelBytes_[0];
  }
}

void TLazyDfa::MakeClasses() {
  const uint8_t head = nfa_.PairHead();
  const int tail = nfa_.PairTail();
  const TCharSet& words = nfa_.WordChars();
  const TCharSet& separators = nfa_.LineSeparators();
  uint8_t props[256];
  for (int c = 0; c < 256; ++c) {
    const auto b = static_cast<uint8_t>(c);
    uint8_t p = 0;
    if (wordRules_ && words.Has(b)) p |= kWordChar;
    if (lineRules_ && separators.Has(b)) p |= kSeparator;
    if (pairRules_ && b == head) p |= kHead;
    if (pairRules_ && c == tail) p |= kTail;
    props[c] = p;
  }
  // Classes by refinement: first by the properties, then split by every set of a byte state.
  int32_t cls[256];
  int32_t count = 0;
  {
    int32_t byProps[32];
    std::fill(std::begin(byProps), std::end(byProps), -1);
    for (int c = 0; c < 256; ++c) {
      if (byProps[props[c]] < 0) byProps[props[c]] = count++;
      cls[c] = byProps[props[c]];
    }
  }
  std::vector<const TCharSet*> sets;
  for (int32_t s = 0; s < nfa_.StateCount(); ++s) {
    const TNfa::TState& st = nfa_.State(s);
    if (st.kind != TNfa::kByte) continue;
    const TCharSet* set = &nfa_.SetOf(st);
    if (std::find(sets.begin(), sets.end(), set) == sets.end()) sets.push_back(set);
  }
  std::vector<int32_t> split;
  for (const TCharSet* set : sets) {
    split.assign(2 * static_cast<std::size_t>(count), -1);
    int32_t next = 0;
    for (int c = 0; c < 256; ++c) {
      int32_t& to =
          split[2 * static_cast<std::size_t>(cls[c]) + (set->Has(static_cast<uint8_t>(c)))];
      if (to < 0) to = next++;
      cls[c] = to;
    }
    count = next;
    if (count == 256) break;
  }
  // Numbered by their first byte, so that the classes read in byte order.
  std::vector<int32_t> number(static_cast<std::size_t>(count), -1);
  classCount_ = 0;
  for (int c = 0; c < 256; ++c) {
    int32_t& n = number[static_cast<std::size_t>(cls[c])];
    if (n < 0) n = classCount_++;
    cls[c] = n;
  }
  edgeColumn_ = classCount_ + 1;
  sample_.assign(static_cast<std::size_t>(edgeColumn_) + 1, 0);
  properties_.assign(static_cast<std::size_t>(edgeColumn_) + 1, 0);
  forwardAfter_.assign(static_cast<std::size_t>(edgeColumn_) + 1, 0);
  reverseBefore_.assign(static_cast<std::size_t>(edgeColumn_) + 1, 0);
  for (int c = 255; c >= 0; --c) {
    // Column numbers start at 1: entry 0 of a row is its meta entry. Walking down leaves
    // each column's lowest byte as its sample.
    const int32_t col = cls[c] + 1;
    sample_[static_cast<std::size_t>(col)] = static_cast<uint8_t>(c);
    properties_[static_cast<std::size_t>(col)] = props[c];
  }
  for (int c = 0; c < 256; ++c) column_[c] = static_cast<uint16_t>(cls[c] + 1);
  properties_[static_cast<std::size_t>(edgeColumn_)] = kEdge;
  for (int32_t col = 1; col < edgeColumn_; ++col) {
    const uint8_t p = properties_[static_cast<std::size_t>(col)];
    uint8_t f = 0, r = 0;
    if (p & kWordChar) {
      f |= kAfterWord;
      r |= kBeforeWord;
    }
    if ((p & kSeparator) && lineStart_) f |= kAfterSeparator;
    if ((p & kSeparator) && lineEnd_) r |= kBeforeSeparator;
    if (p & kHead) f |= kAfterHead;
    if (p & kTail) r |= kBeforeTail;
    forwardAfter_[static_cast<std::size_t>(col)] = f;
    reverseBefore_[static_cast<std::size_t>(col)] = r;
  }
  forwardFirst_ =
      static_cast<uint8_t>((textStart_ ? kAtStart : 0) | (lineStart_ ? kAfterSeparator : 0));
  reverseLast_ = static_cast<uint8_t>((textEnd_ ? kAtEnd : 0) | (lineEnd_ ? kBeforeSeparator : 0));
}

void TLazyDfa::MakeReverseEdges() {
  const int32_t count = nfa_.StateCount();
  const auto n = static_cast<std::size_t>(count);
  emptyFirst_.assign(n + 1, 0);
  byteFirst_.assign(n + 1, 0);
  const auto each = [&](auto&& visit) {
    for (int32_t u = 0; u < count; ++u) {
      const TNfa::TState& st = nfa_.State(u);
      switch (st.kind) {
        case TNfa::kByte:
          visit(u, st.next, true, kNoAssertion);
          break;
        case TNfa::kSplit:
          visit(u, st.next, false, kNoAssertion);
          visit(u, st.alt, false, kNoAssertion);
          break;
        case TNfa::kSave:
          visit(u, st.next, false, kNoAssertion);
          break;
        case TNfa::kAssert:
          visit(u, st.next, false, st.arg);
          break;
        case TNfa::kMatch:
          break;
      }
    }
  };
  each([&](int32_t, int32_t v, bool byte, uint8_t) {
    ++(byte ? byteFirst_ : emptyFirst_)[static_cast<std::size_t>(v) + 1];
  });
  for (std::size_t i = 0; i < n; ++i) {
    emptyFirst_[i + 1] += emptyFirst_[i];
    byteFirst_[i + 1] += byteFirst_[i];
  }
  emptyFrom_.assign(static_cast<std::size_t>(emptyFirst_[n]), 0);
  emptyAssertion_.assign(static_cast<std::size_t>(emptyFirst_[n]), kNoAssertion);
  byteFrom_.assign(static_cast<std::size_t>(byteFirst_[n]), 0);
  std::vector<int32_t> emptyFill(emptyFirst_.begin(), emptyFirst_.end() - 1);
  std::vector<int32_t> byteFill(byteFirst_.begin(), byteFirst_.end() - 1);
  each([&](int32_t u, int32_t v, bool byte, uint8_t assertion) {
    if (byte) {
      byteFrom_[static_cast<std::size_t>(byteFill[static_cast<std::size_t>(v)]++)] = u;
    } else {
      const auto at = static_cast<std::size_t>(emptyFill[static_cast<std::size_t>(v)]++);
      emptyFrom_[at] = u;
      emptyAssertion_[at] = assertion;
    }
  });
  matchStates_.clear();
  allStates_.clear();
  for (int32_t s = 0; s < count; ++s) {
    if (nfa_.State(s).kind == TNfa::kMatch) matchStates_.push_back(s);
    allStates_.push_back(s);
  }
}

void TLazyDfa::NextStamp() {
  if (++stamp_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    std::fill(taken_.begin(), taken_.end(), 0);
    stamp_ = 1;
  }
}

int32_t TLazyDfa::Enter(TDfaCache& cache, int32_t row, int32_t column, int32_t target,
                        bool cleared) {
  if (target == TDfaCache::kGiveUp) return target;
  const int32_t entry = cache.Entry(target);
  // A clear took the source row with it; the transition is made again when next needed.
  if (!cleared) cache.Set(row, column, entry);
  return entry;
}

int32_t TLazyDfa::TStartRows::Get(TDfaCache& cache, uint8_t context, int32_t flags,
                                  const int32_t* kernel, int32_t size, int64_t scanned) {
  if (generation != cache.Generation()) {
    std::fill(std::begin(rows), std::end(rows), -1);
    generation = cache.Generation();
  }
  if (rows[context] >= 0) return rows[context];
  bool cleared = false;
  const int32_t made = cache.Intern(context, flags, kernel, size, scanned, cleared);
  if (made == TDfaCache::kGiveUp) return made;
  if (cleared) {
    std::fill(std::begin(rows), std::end(rows), -1);
    generation = cache.Generation();
  }
  rows[context] = made;
  return made;
}

int32_t TLazyDfa::ForwardStart(uint8_t context, int64_t scanned) {
  const int32_t flags = TDfaCache::kRestart | TDfaCache::kClean | (accel_ ? TDfaCache::kAccel : 0);
  return forwardStarts_.Get(forward_, context, flags, nullptr, 0, scanned);
}

int32_t TLazyDfa::AnchoredStart(uint8_t context, int64_t scanned) {
  const int32_t start = nfa_.Start();
  return anchoredStarts_.Get(forward_, context, 0, &start, 1, scanned);
}

int32_t TLazyDfa::ReverseStart(uint8_t context) {
  return reverseStarts_.Get(reverse_, context, 0, matchStates_.data(),
                            static_cast<int32_t>(matchStates_.size()), 0);
}

int32_t TLazyDfa::PrefixStart(uint8_t context) {
  return prefixStarts_.Get(reverse_, context, 0, allStates_.data(),
                           static_cast<int32_t>(allStates_.size()), 0);
}

int32_t TLazyDfa::ForwardStep(int32_t row, int32_t column, int64_t scanned) {
  TDfaCache& cache = forward_;
  const uint8_t context = cache.Context(row);
  const bool restart = cache.Flags(row) & TDfaCache::kRestart;
  cache.Kernel(row, kernelIn_);
  const bool edge = column == edgeColumn_;
  const uint8_t look = properties_[static_cast<std::size_t>(column)];
  const uint8_t byte = sample_[static_cast<std::size_t>(column)];
  NextStamp();
  kernelOut_.clear();
  // The Pike VM's closure and step in one walk: depth first, `next` before `alt`, a state met
  // again adding nothing, each byte state stepped as it is met, and the first match state
  // ending the walk (every way after it has lower priority).
  int64_t visited = 0;
  const auto walk = [&](int32_t root) {
    stack_.clear();
    stack_.push_back(root);
    while (!stack_.empty()) {
      int32_t s = stack_.back();
      stack_.pop_back();
      while (seen_[static_cast<std::size_t>(s)] != stamp_) {
        seen_[static_cast<std::size_t>(s)] = stamp_;
        ++visited;
        const TNfa::TState& st = nfa_.State(s);
        if (st.kind == TNfa::kSplit) {
          stack_.push_back(st.alt);
          s = st.next;
        } else if (st.kind == TNfa::kSave) {
          s = st.next;
        } else if (st.kind == TNfa::kAssert) {
          if (!HoldsForward(st.arg, context, look)) break;
          s = st.next;
        } else if (st.kind == TNfa::kByte) {
          if (!edge && nfa_.SetOf(st).Has(byte) &&
              taken_[static_cast<std::size_t>(st.next)] != stamp_ && !nfa_.DeadPastStart(st.next)) {
            taken_[static_cast<std::size_t>(st.next)] = stamp_;
            kernelOut_.push_back(st.next);
          }
          break;
        } else {
          return true;
        }
      }
    }
    return false;
  };
  bool matched = false;
  for (const int32_t s : kernelIn_) {
    if (walk(s)) {
      matched = true;
      break;
    }
  }
  // A new start has the lowest priority of all; a match seen cuts it too.
  if (!matched && restart) matched = walk(nfa_.Start());
  const int64_t work = visited + static_cast<int64_t>(kernelIn_.size() + kernelOut_.size());
  cache.AddWork(work, visited);
  if (Spend(work)) return TDfaCache::kGiveUp;
  int32_t target;
  bool cleared = false;
  if (edge || (kernelOut_.empty() && (matched || !restart))) {
    target = cache.DeadRow(matched);
  } else {
    const uint8_t after = forwardAfter_[static_cast<std::size_t>(column)];
    int32_t flags = matched ? TDfaCache::kMatch : restart ? TDfaCache::kRestart : 0;
    if (kernelOut_.empty()) flags |= TDfaCache::kClean | (accel_ ? TDfaCache::kAccel : 0);
    target = cache.Intern(after, flags, kernelOut_.data(), static_cast<int32_t>(kernelOut_.size()),
                          scanned, cleared);
  }
  return Enter(cache, row, column, target, cleared);
}

int32_t TLazyDfa::WithoutStarts(int32_t row, int64_t scanned) {
  TDfaCache& cache = forward_;
  const int32_t flags = cache.Flags(row);
  if (!(flags & TDfaCache::kRestart)) return row;
  if (cache.KernelEmpty(row)) return cache.DeadRow(false);
  cache.Kernel(row, kernelIn_);
  bool cleared = false;
  return cache.Intern(cache.Context(row), flags & TDfaCache::kMatch, kernelIn_.data(),
                      static_cast<int32_t>(kernelIn_.size()), scanned, cleared);
}

int32_t TLazyDfa::ReverseStep(int32_t row, int32_t column, int64_t scanned) {
  TDfaCache& cache = reverse_;
  const uint8_t context = cache.Context(row);
  const bool edge = column == edgeColumn_;
  const uint8_t look = properties_[static_cast<std::size_t>(column)];
  const uint8_t byte = sample_[static_cast<std::size_t>(column)];
  NextStamp();
  // The closure at the position: every state from which a state of the kernel is reached
  // without consuming, with the assertions on the way holding there.
  cache.Kernel(row, stack_);
  for (const int32_t v : stack_) seen_[static_cast<std::size_t>(v)] = stamp_;
  int64_t edges = 0;  // the edges the walk looks at, for the transition's work
  for (std::size_t i = 0; i < stack_.size(); ++i) {
    const auto v = static_cast<std::size_t>(stack_[i]);
    edges += emptyFirst_[v + 1] - emptyFirst_[v];
    for (int32_t e = emptyFirst_[v]; e < emptyFirst_[v + 1]; ++e) {
      const int32_t u = emptyFrom_[static_cast<std::size_t>(e)];
      if (seen_[static_cast<std::size_t>(u)] == stamp_) continue;
      const uint8_t a = emptyAssertion_[static_cast<std::size_t>(e)];
      if (a != kNoAssertion && !HoldsReverse(a, context, look)) continue;
      seen_[static_cast<std::size_t>(u)] = stamp_;
      stack_.push_back(u);
    }
  }
  const bool matched = seen_[static_cast<std::size_t>(nfa_.Start())] == stamp_;
  kernelOut_.clear();
  if (!edge) {
    for (const int32_t v : stack_) {
      const auto w = static_cast<std::size_t>(v);
      edges += byteFirst_[w + 1] - byteFirst_[w];
      for (int32_t e = byteFirst_[w]; e < byteFirst_[w + 1]; ++e) {
        const int32_t u = byteFrom_[static_cast<std::size_t>(e)];
        if (taken_[static_cast<std::size_t>(u)] == stamp_) continue;
        if (!nfa_.SetOf(nfa_.State(u)).Has(byte)) continue;
        taken_[static_cast<std::size_t>(u)] = stamp_;
        kernelOut_.push_back(u);
      }
    }
  }
  // The kernel is sorted, at some log2(n) steps an entry.
  const auto alive = static_cast<int64_t>(stack_.size());
  int64_t sortSteps = 1;
  for (std::size_t n = kernelOut_.size(); n > 1; n >>= 1) ++sortSteps;
  const int64_t work = alive + edges + static_cast<int64_t>(kernelOut_.size()) * sortSteps;
  cache.AddWork(work, alive);
  if (Spend(work)) return TDfaCache::kGiveUp;
  int32_t target;
  bool cleared = false;
  if (kernelOut_.empty()) {
    target = cache.DeadRow(matched);
  } else {
    std::sort(kernelOut_.begin(), kernelOut_.end());
    target = cache.Intern(reverseBefore_[static_cast<std::size_t>(column)],
                          matched ? TDfaCache::kMatch : 0, kernelOut_.data(),
                          static_cast<int32_t>(kernelOut_.size()), scanned, cleared);
  }
  return Enter(cache, row, column, target, cleared);
}

// The forward run. It stays one function: its inner loop is one load per byte with the row,
// the position and the column table in registers, and the ways out of it (a state not made
// yet, a match row, the end, a cleared cache, the start of a run anchored at one position) keep
// that state only while they share its body; split into calls, the loop would spill it.
TExecResult TLazyDfa::Forward(const TSearchRange& range, bool firstOnly, const char** matchEnd,
                              const char** undecided, bool anchored) {
  const char* const start = range.subjectStart;
  const char* const end = range.subjectEnd;
  const char* const last = std::min(range.lastStart, end);
  const char* p = range.from;
  *undecided = p;
  if (p > last) return TExecResult::kNoMatch;
  const char* const origin = p;
  const uint16_t* const column = column_;
  TDfaCache& cache = forward_;
  cache.BeginSearch();
  const char* found = nullptr;
  // No start before `clean` matches: the last place known to have nothing alive.
  const char* clean = p;
  bool gaveUp = false;
  const auto contextAt = [&](const char* at) {
    return at == start ? forwardFirst_ : forwardAfter_[column[static_cast<uint8_t>(at[-1])]];
  };
  // Starts are added up to `last`; past it the state is taken without them. A run anchored at
  // its one start begins without them, with the start in its kernel.
  int32_t s = anchored ? AnchoredStart(contextAt(p), 0) : ForwardStart(contextAt(p), 0);
  bool startsDone = anchored || last == end;
  if (s == TDfaCache::kGiveUp) {
    gaveUp = true;
  } else {
    for (;;) {
      const char* const limit = startsDone ? end : last + 1;
      const int32_t* t = cache.Table();
      if (cache.Flags(s) & TDfaCache::kAccel) {
        // Nothing alive: no start before the next byte that can begin a match matches.
        const char* q =
            FindByteOf(p, limit, accelBytes_[0], accelBytes_[1], accelBytes_[2], scanPath_);
        if (q != p) {
          p = q;
          s = ForwardStart(contextAt(p), p - origin);
          if (s == TDfaCache::kGiveUp) {
            gaveUp = true;
            clean = p;
            break;
          }
          t = cache.Table();
        }
        clean = p;
      }
      // The fast path: one load per byte, at the byte's column plus the row's offset (see
      // TDfaCache). An offset with kMatchBit set is a state just after a match, which is all
      // the loop needs to know of matches.
      std::size_t row = static_cast<uint32_t>(s);
      uint32_t next = 0;
      if (firstOnly) {
        while (p < limit) {
          next = Next(t, column[static_cast<uint8_t>(*p)], row);
          if (Special(next) || (next & TDfaCache::kMatchBit)) break;
          row = next;
          ++p;
        }
      } else {
        while (p < limit) {
          next = Next(t, column[static_cast<uint8_t>(*p)], row);
          if (Special(next)) break;
          if (next & TDfaCache::kMatchBit) found = p;
          row = next;
          ++p;
        }
      }
      s = static_cast<int32_t>(row);
      int32_t n = static_cast<int32_t>(next);
      if (p < limit) {
        if (n == TDfaCache::kUnknown) {
          if (cache.Flags(s) & TDfaCache::kClean) clean = p;
          n = ForwardStep(s, column[static_cast<uint8_t>(*p)], p - origin);
          if (n == TDfaCache::kGiveUp) {
            gaveUp = true;
            break;
          }
        }
        s = static_cast<int32_t>(n < 0 ? ~n : n);
        const int32_t flags = cache.Flags(s);
        if (flags & TDfaCache::kMatch) {
          found = p;
          if (firstOnly) break;
        }
        ++p;
        if (flags & TDfaCache::kDead) break;
        continue;
      }
      if (!startsDone) {
        startsDone = true;
        if (cache.Flags(s) & TDfaCache::kClean) clean = p;
        s = WithoutStarts(s, p - origin);
        if (s == TDfaCache::kGiveUp) {
          gaveUp = true;
          break;
        }
        if (cache.Flags(s) & TDfaCache::kDead) break;
        continue;
      }
      // The subject's end: its closure, on the edge column.
      n = cache.At(s, edgeColumn_);
      if (n == TDfaCache::kUnknown) {
        if (cache.Flags(s) & TDfaCache::kClean) clean = p;
        n = ForwardStep(s, edgeColumn_, p - origin);
        if (n == TDfaCache::kGiveUp) {
          gaveUp = true;
          break;
        }
      }
      if (cache.Flags(n < 0 ? ~n : n) & TDfaCache::kMatch) found = end;
      break;
    }
  }
  cache.EndSearch(p - origin);
  lastScanned_ = p - origin;
  *undecided = clean;
  if (gaveUp) {
    // A cache that thrashed starts afresh; one whose search ran out of work is as good as it
    // was.
    if (!overBudget_) cache.Reset();
    ++gaveUp_;
    return TExecResult::kGaveUp;
  }
  if (!found) return TExecResult::kNoMatch;
  if (matchEnd) *matchEnd = found;
  return TExecResult::kMatch;
}

TExecResult TLazyDfa::Reverse(const char* start, const char* end, const char* from,
                              const char* matchEnd, const char** matchBegin, bool anyState) {
  TDfaCache& cache = reverse_;
  cache.BeginSearch();
  const uint16_t* const column = column_;
  const char* q = matchEnd;
  const char* best = nullptr;
  bool gaveUp = false;
  const uint8_t context =
      matchEnd == end ? reverseLast_ : reverseBefore_[column[static_cast<uint8_t>(*matchEnd)]];
  int32_t s = anyState ? PrefixStart(context) : ReverseStart(context);
  bool dead = false;
  if (s == TDfaCache::kGiveUp) {
    gaveUp = true;
  } else {
    while (!dead) {
      const int32_t* t = cache.Table();
      // As forward: kMatchBit marks a state whose transition saw a match begin, here at the
      // position the transition left.
      std::size_t row = static_cast<uint32_t>(s);
      uint32_t next = 0;
      while (q > from) {
        next = Next(t, column[static_cast<uint8_t>(q[-1])], row);
        if (Special(next)) break;
        if (next & TDfaCache::kMatchBit) best = q;
        row = next;
        --q;
      }
      s = static_cast<int32_t>(row);
      int32_t n = static_cast<int32_t>(next);
      if (q == from) break;
      if (n == TDfaCache::kUnknown) {
        n = ReverseStep(s, column[static_cast<uint8_t>(q[-1])], matchEnd - q);
        if (n == TDfaCache::kGiveUp) {
          gaveUp = true;
          break;
        }
      }
      s = static_cast<int32_t>(n < 0 ? ~n : n);
      const int32_t flags = cache.Flags(s);
      if (flags & TDfaCache::kMatch) best = q;
      if (flags & TDfaCache::kDead) dead = true;
      --q;
    }
    if (!gaveUp && !dead) {
      // At the first start: its closure, which reads the byte before it (or the edge).
      const int32_t col = from == start ? edgeColumn_ : column[static_cast<uint8_t>(from[-1])];
      int32_t n = cache.At(s, col);
      if (n == TDfaCache::kUnknown) n = ReverseStep(s, col, matchEnd - from);
      if (n == TDfaCache::kGiveUp)
        gaveUp = true;
      else if (cache.Flags(n < 0 ? ~n : n) & TDfaCache::kMatch)
        best = from;
    }
  }
  cache.EndSearch(matchEnd - q);
  lastReverseScanned_ = matchEnd - q;
  if (gaveUp) {
    // A cache that thrashed starts afresh; one whose search ran out of work is as good as it
    // was.
    if (!overBudget_) cache.Reset();
    ++gaveUp_;
    return TExecResult::kGaveUp;
  }
  if (!best) return TExecResult::kNoMatch;
  *matchBegin = best;
  return TExecResult::kMatch;
}

namespace {

inline TExecResult Reported(TExecResult r, const char* undecided, const char** resumeAt) {
  if (resumeAt) *resumeAt = r == TExecResult::kGaveUp ? undecided : nullptr;
  return r;
}

}  // namespace

// The run comes first, in a statement of its own: the order in which a call's arguments are
// worked out is the compiler's, and `undecided` must be read after the run set it.
TExecResult TLazyDfa::Exists(const TSearchRange& range, const char** resumeAt) {
  const char* undecided = nullptr;
  const TExecResult r = Forward(range, true, nullptr, &undecided);
  return Reported(r, undecided, resumeAt);
}

TExecResult TLazyDfa::FindEnd(const TSearchRange& range, const char** matchEnd,
                              const char** resumeAt) {
  const char* undecided = nullptr;
  const TExecResult r = Forward(range, false, matchEnd, &undecided);
  return Reported(r, undecided, resumeAt);
}

TExecResult TLazyDfa::FindBounds(const TSearchRange& range, const char** matchBegin,
                                 const char** matchEnd, const char** resumeAt) {
  const char* end = nullptr;
  const char* undecided = nullptr;
  TExecResult r = Forward(range, false, &end, &undecided);
  if (r != TExecResult::kMatch) return Reported(r, undecided, resumeAt);
  // No start before the forward run's undecided point matches: the match begins there or
  // after it, so the reverse run goes no further back. With one start left there is nothing
  // to look for.
  const char* begin = undecided;
  if (undecided != std::min(range.lastStart, range.subjectEnd)) {
    // Where the reverse run gives up, the same point is where the search is to go on.
    r = Reverse(range.subjectStart, range.subjectEnd, undecided, end, &begin);
    if (r == TExecResult::kNoMatch) {
      // No start found for an end the forward run saw would be a fault of the automaton: the
      // caller is sent to the Pike VM rather than given a wrong answer.
      reverse_.Reset();
      ++gaveUp_;
      r = TExecResult::kGaveUp;
    }
    if (r != TExecResult::kMatch) return Reported(r, undecided, resumeAt);
  }
  if (matchBegin) *matchBegin = begin;
  if (matchEnd) *matchEnd = end;
  return Reported(r, undecided, resumeAt);
}

TExecResult TLazyDfa::FindStartBefore(const TSearchRange& range, const char* matchEnd,
                                      const char** matchBegin) {
  return Reverse(range.subjectStart, range.subjectEnd, range.from, matchEnd, matchBegin);
}

TExecResult TLazyDfa::FindPrefixStartBefore(const TSearchRange& range, const char* at,
                                            const char** begin) {
  return Reverse(range.subjectStart, range.subjectEnd, range.from, at, begin, true);
}

TExecResult TLazyDfa::FindAnchoredEnd(const TSearchRange& range, const char** matchEnd) {
  const TSearchRange one{range.subjectStart, range.subjectEnd, range.from, range.from};
  const char* undecided = nullptr;
  return Forward(one, false, matchEnd, &undecided, true);
}

TLazyDfa::TStats TLazyDfa::Stats() const {
  return TStats{forward_.StatesMade(),
                reverse_.StatesMade(),
                forward_.Clears(),
                reverse_.Clears(),
                gaveUp_,
                forward_.HeldBytes(),
                reverse_.HeldBytes(),
                forward_.Grows(),
                reverse_.Grows(),
                forward_.Work() + reverse_.Work()};
}

std::size_t TLazyDfa::MemoryBytes() const {
  return forward_.MemoryBytes() + reverse_.MemoryBytes() +
         (seen_.capacity() + taken_.capacity()) * sizeof(uint32_t) +
         (stack_.capacity() + kernelIn_.capacity() + kernelOut_.capacity()) * sizeof(int32_t);
}

}  // namespace tregex
