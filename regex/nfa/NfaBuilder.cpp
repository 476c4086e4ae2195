// The NFA builder: a walk of the program that mirrors the matcher, one automaton state per
// distinct (node, loop state) it meets.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "nfa/Nfa.h"
#include "program/ByteFormat.h"

namespace tregex {

class TNfaBuilder {
 public:
  TNfaBuilder(const uint8_t* program, int32_t size, const TMatchSettings& settings, int32_t budget)
      : p_(program), size_(size), settings_(settings), budget_(budget) {}

  std::unique_ptr<TNfa> Run(std::string& reason);

 private:
  enum TWay : int32_t {
    kVisit,       // the matcher dispatches `node`
    kResume,      // the matcher resumes the alternative of the opBranch `node` after a failure
    kLiteral,     // character `sub` of the literal `node`, the ones before it taken
    kRepeat,      // the simple repeat `node` after `sub` characters (capped where unbounded)
    kRepeatStep,  // the simple repeat `node` taking its character number `sub` + 1
  };
  struct TFrame {
    int32_t loop;   // offset of the loop's opLoop or opLoopLazy node
    int32_t count;  // passes begun, capped at the minimum for a loop without upper bound
    int32_t fresh;  // 1 while the current pass has consumed nothing (unbounded loops only)
  };
  struct TKey {
    int32_t way = kVisit;
    int32_t node = 0;
    int32_t sub = 0;
    std::vector<TFrame> frames;  // active complex loops, the innermost last
    std::vector<int32_t> fresh;  // general loops whose current pass has consumed nothing
  };
  enum : uint8_t { kJump = 255 };  // a raw state that only leads on
  struct TRaw {
    uint8_t kind = kJump;
    uint8_t arg = 0;
    int32_t next = -1;
    int32_t alt = -1;
  };

  bool Scan();
  // Which loops' "consumed nothing" marks stay in the keys (live_): the graph of the walk, the
  // ways into each of its nodes, and the walk back from each mark's readers.
  struct TEdges {
    int32_t to[3] = {-1, -1, -1};
    int32_t reads = -1;
    int32_t sets = -1;
    bool consumes = false;
  };
  struct TIncoming {
    std::vector<int32_t> firstFrom;
    std::vector<int32_t> from;
    std::vector<std::vector<int32_t>> readers;
  };
  std::vector<TEdges> LivenessGraph() const;
  TIncoming Incoming(const std::vector<TEdges>& graph) const;
  void MapLiveness();
  void Expand(int32_t id);
  void ExpandVisit(int32_t id, const TKey& key);
  void VisitBranch(int32_t id, const TKey& key);
  void VisitBack(int32_t id, const TKey& key);
  void VisitLoop(int32_t id, const TKey& key);
  void ExpandResume(int32_t id, const TKey& key);
  void ExpandRepeat(int32_t id, const TKey& key, bool step);
  std::unique_ptr<TNfa> Finish();
  bool ResolveJumps(std::vector<int32_t>& target);
  bool RefuseEmptyRings(const TNfa& nfa);
  void MapFirstBytes(TNfa& nfa);
  void MapDeadPastStart(TNfa& nfa);

  bool IsNode(int64_t offset) const {
    return offset >= 1 && offset < size_ && nodeIndex_[static_cast<std::size_t>(offset)] >= 0;
  }
  // The graph of the liveness walk: a node's dispatch at its index, the resumption of an
  // opBranch at nodeCount_ + its index.
  int32_t Dispatch(int32_t offset) const { return nodeIndex_[static_cast<std::size_t>(offset)]; }
  int32_t Resumption(int32_t offset) const { return nodeCount_ + Dispatch(offset); }
  // The node the link of `node` leads to, or -1 for none (link 0) or a link to no node.
  int32_t Successor(int32_t node) const {
    const int32_t link = NodeLink(p_ + node);
    if (link == 0) return -1;
    const int64_t target = int64_t{node} + link;
    return IsNode(target) ? static_cast<int32_t>(target) : -1;
  }
  // Like Successor, but the walk cannot go on without one: the matcher would raise 1002.
  int32_t Follow(int32_t node) {
    const int32_t next = Successor(node);
    if (next < 0) Damaged();
    return next;
  }
  void Damaged() { Refuse("damaged program"); }
  void Refuse(const char* why) {
    if (refusal_.empty()) refusal_ = why;
  }

  static TKey Consumed(TKey key) {
    for (TFrame& f : key.frames) f.fresh = 0;
    key.fresh.clear();
    return key;
  }
  static bool IsFresh(const TKey& key, int32_t loop) {
    return std::binary_search(key.fresh.begin(), key.fresh.end(), loop);
  }
  static TKey WithFresh(TKey key, int32_t loop) {
    auto at = std::lower_bound(key.fresh.begin(), key.fresh.end(), loop);
    if (at == key.fresh.end() || *at != loop) key.fresh.insert(at, loop);
    return key;
  }
  static TKey At(TKey key, int32_t way, int32_t node, int32_t sub = 0) {
    key.way = way;
    key.node = node;
    key.sub = sub;
    return key;
  }
  int32_t Id(TKey key);
  void Set(int32_t id, uint8_t kind, uint8_t arg, int32_t next, int32_t alt = -1) {
    TRaw& r = raw_[static_cast<std::size_t>(id)];
    r.kind = kind;
    r.arg = arg;
    r.next = next;
    r.alt = alt;
  }
  int32_t SetIndex(const TCharSet& set);
  void RepeatSet(int32_t node, TCharSet& set) const;
  void ByteSet(int32_t node, TCharSet& set) const;
  uint8_t Companion(uint8_t c) const {
    return static_cast<uint8_t>(
        settings_.caseInverter(static_cast<char>(c), settings_.caseInverterContext));
  }

  const uint8_t* p_;
  int32_t size_;
  const TMatchSettings& settings_;
  int32_t budget_;
  std::string refusal_;

  // The number of every node of the block in address order, at its offset; -1 elsewhere.
  std::vector<int32_t> nodeIndex_;
  int32_t nodeCount_ = 0;
  // For a node where the pass of a general loop begins (the matcher's loopPass), the
  // loop's number; -1 elsewhere. A general loop is known by its opBack node; backLoop_ gives
  // the number at that node's offset.
  std::vector<int32_t> passLoop_;
  std::vector<int32_t> backLoop_;
  int32_t loopCount_ = 0;
  // The pairs (graph node << 32 | loop), sorted, where the loop's "consumed nothing" mark may
  // still be read on some way before it is set again or a character is consumed: only such
  // marks stay in a key, so that a mark left behind by a loop already left does not split
  // states that behave alike.
  std::vector<uint64_t> live_;
  bool Live(int32_t graphNode, int32_t loop) const {
    const uint64_t pair = uint64_t(uint32_t(graphNode)) << 32 | uint32_t(loop);
    return std::binary_search(live_.begin(), live_.end(), pair);
  }

  std::vector<TKey> keys_;
  std::vector<TRaw> raw_;
  std::unordered_map<std::string, int32_t> ids_;
  std::vector<TCharSet> sets_;
  std::unordered_map<std::string, int32_t> setIds_;
  int32_t highestGroup_ = 0;
};

bool TNfaBuilder::Scan() {
  if (!p_ || size_ < 1 + NodeHeaderSize || p_[0] != ProgramMagic) {
    Damaged();
    return false;
  }
  // Nodes lie back to back: the block is walked by operand sizes, and must end where the
  // last node does. The first walk only checks and weighs, so that a program far over the
  // budget (a pasted list of megabytes) is refused before tables of its size are made.
  int64_t weight = 0;
  for (int32_t offset = 1; offset < size_;) {
    if (size_ - offset < NodeHeaderSize) {
      Damaged();
      return false;
    }
    const uint8_t* node = p_ + offset;
    const int32_t operand = NodeSize(node, p_ + size_) - NodeHeaderSize;
    if (!IsKnownOpcode(OpCode(node)) || size_ - offset - NodeHeaderSize < operand) {
      Damaged();
      return false;
    }
    const uint8_t op = OpCode(node);
    if (op == opBackRef || op == opBackRefCI) {
      Refuse("back-references");
      return false;
    }
    // Every character of a literal and every node of one character or repeat becomes a state
    // of its own: beyond the budget nothing further need be walked.
    weight += op == opLiteral || op == opLiteralCI     ? operand - 1
              : TakesOneChar(op) || IsSimpleRepeat(op) ? 1
                                                       : 0;
    if (weight > budget_) {
      Refuse("over the state budget");
      return false;
    }
    offset += NodeHeaderSize + operand;
  }
  nodeIndex_.assign(static_cast<std::size_t>(size_), -1);
  passLoop_.assign(static_cast<std::size_t>(size_), -1);
  backLoop_.assign(static_cast<std::size_t>(size_), -1);
  std::vector<int32_t> passBack(static_cast<std::size_t>(size_), -1);
  for (int32_t offset = 1; offset < size_;) {
    const uint8_t* node = p_ + offset;
    const int32_t operand = NodeSize(node, p_ + size_) - NodeHeaderSize;
    const uint8_t op = OpCode(node);
    if (IsOpOpen(op) || IsOpClose(op)) highestGroup_ = std::max(highestGroup_, GroupOfOp(op));
    nodeIndex_[static_cast<std::size_t>(offset)] = nodeCount_++;
    if (op == opBack) {
      // As the matcher maps them: the node an opBack leads to begins the loop's passes, and
      // of two opBack nodes leading to one node the later one owns it.
      const int64_t target = int64_t{offset} + NodeLink(node);
      if (NodeLink(node) != 0 && target > 0 && target < size_)
        passBack[static_cast<std::size_t>(target)] = offset;
    }
    offset += NodeHeaderSize + operand;
  }
  for (int32_t n = 1; n < size_; ++n) {
    const int32_t back = passBack[static_cast<std::size_t>(n)];
    if (back < 0) continue;
    if (backLoop_[static_cast<std::size_t>(back)] < 0)
      backLoop_[static_cast<std::size_t>(back)] = loopCount_++;
    passLoop_[static_cast<std::size_t>(n)] = backLoop_[static_cast<std::size_t>(back)];
  }
  return true;
}

// Per graph node of the liveness walk (a node's dispatch, an opBranch's resumption): the ways
// on, the loop whose mark it reads or sets, and whether it consumes (after which no mark is
// set, whatever it was).
std::vector<TNfaBuilder::TEdges> TNfaBuilder::LivenessGraph() const {
  std::vector<TEdges> graph(static_cast<std::size_t>(2 * nodeCount_));
  const auto dispatch = [&](int64_t offset) {
    return IsNode(offset) ? Dispatch(static_cast<int32_t>(offset)) : -1;
  };
  for (int32_t n = 1; n < size_; ++n) {
    if (!IsNode(n)) continue;
    TEdges& e = graph[static_cast<std::size_t>(Dispatch(n))];
    TEdges& resume = graph[static_cast<std::size_t>(Resumption(n))];
    const uint8_t op = OpCode(p_ + n);
    const int32_t next = Successor(n);
    switch (op) {
      case opEnd:
        break;
      case opBranch: {
        const int32_t first = dispatch(n + NodeHeaderSize);
        resume.to[0] = first;
        e.to[0] = first;
        if (next >= 0 && OpCode(p_ + next) == opBranch) {
          resume.to[1] = Resumption(next);
          e.to[1] = Resumption(next);
          if (first >= 0 && OpCode(p_ + n + NodeHeaderSize) == opBack) {
            e.reads = backLoop_[static_cast<std::size_t>(n + NodeHeaderSize)];
            e.to[2] = dispatch(int64_t{next} + NodeHeaderSize);
          } else {
            e.sets = passLoop_[static_cast<std::size_t>(n)];
          }
        }
        break;
      }
      case opBack:
        e.to[0] = dispatch(next);
        if (next >= 0 && OpCode(p_ + next) == opBranch) {
          e.reads = backLoop_[static_cast<std::size_t>(n)];
          const int32_t exit = Successor(next);
          if (exit >= 0) e.to[1] = dispatch(int64_t{exit} + NodeHeaderSize);
        }
        break;
      case opLoop:
      case opLoopLazy:
        e.to[0] = dispatch(next);
        e.to[1] = dispatch(n + int64_t{LoopBodyOffset(p_ + n)});
        break;
      case opLiteral:
      case opLiteralCI:
        e.consumes = p_[n + NodeHeaderSize] != 0;
        e.to[0] = dispatch(next);
        break;
      default:
        e.consumes = TakesOneChar(op);
        if (IsOpOpen(op)) e.sets = passLoop_[static_cast<std::size_t>(n)];
        e.to[0] = dispatch(next);
        break;
    }
  }
  return graph;
}

// The ways into each graph node (from[firstFrom[g] .. firstFrom[g + 1]) for node g), and the
// readers of each loop's mark.
TNfaBuilder::TIncoming TNfaBuilder::Incoming(const std::vector<TEdges>& graph) const {
  const std::size_t graphSize = graph.size();
  TIncoming in;
  in.firstFrom.assign(graphSize + 1, 0);
  for (const TEdges& e : graph) {
    for (const int32_t to : e.to) {
      if (to >= 0) ++in.firstFrom[static_cast<std::size_t>(to) + 1];
    }
  }
  for (std::size_t g = 0; g < graphSize; ++g) in.firstFrom[g + 1] += in.firstFrom[g];
  in.from.resize(static_cast<std::size_t>(in.firstFrom[graphSize]));
  std::vector<int32_t> filled(in.firstFrom.begin(), in.firstFrom.end() - 1);
  in.readers.resize(static_cast<std::size_t>(loopCount_));
  for (std::size_t g = 0; g < graphSize; ++g) {
    for (const int32_t to : graph[g].to) {
      if (to < 0) continue;
      in.from[static_cast<std::size_t>(filled[static_cast<std::size_t>(to)]++)] =
          static_cast<int32_t>(g);
    }
    if (graph[g].reads >= 0)
      in.readers[static_cast<std::size_t>(graph[g].reads)].push_back(static_cast<int32_t>(g));
  }
  return in;
}

// Backwards from each loop's readers: a mark is live where a way on reads it before anything
// sets it or consumes. The pairs are bounded, as the states are.
void TNfaBuilder::MapLiveness() {
  if (loopCount_ == 0) return;
  const std::vector<TEdges> graph = LivenessGraph();
  const TIncoming in = Incoming(graph);
  const std::size_t mostPairs = std::size_t(64) * static_cast<std::size_t>(budget_) + 4096;
  std::vector<int32_t> seen(graph.size(), -1);  // the last loop that found the node live
  std::vector<int32_t> todo;
  for (int32_t loop = 0; loop < loopCount_; ++loop) {
    todo = in.readers[static_cast<std::size_t>(loop)];
    for (const int32_t g : todo) seen[static_cast<std::size_t>(g)] = loop;
    while (!todo.empty()) {
      const int32_t g = todo.back();
      todo.pop_back();
      live_.push_back(uint64_t(uint32_t(g)) << 32 | uint32_t(loop));
      if (live_.size() > mostPairs) return Refuse("over the state budget");
      const auto begin = static_cast<std::size_t>(in.firstFrom[static_cast<std::size_t>(g)]);
      const auto end = static_cast<std::size_t>(in.firstFrom[static_cast<std::size_t>(g) + 1]);
      for (std::size_t i = begin; i < end; ++i) {
        const int32_t u = in.from[i];
        const TEdges& e = graph[static_cast<std::size_t>(u)];
        if (seen[static_cast<std::size_t>(u)] == loop || e.consumes || e.sets == loop) continue;
        seen[static_cast<std::size_t>(u)] = loop;
        todo.push_back(u);
      }
    }
  }
  std::sort(live_.begin(), live_.end());
}

int32_t TNfaBuilder::Id(TKey key) {
  // Only what can still be read stays in the key. A state that consumes first behaves alike
  // whatever the marks were.
  if (key.way == kLiteral || key.way == kRepeatStep) key = Consumed(std::move(key));
  if (!key.fresh.empty()) {
    const int32_t g = key.way == kResume ? Resumption(key.node) : Dispatch(key.node);
    key.fresh.erase(std::remove_if(key.fresh.begin(), key.fresh.end(),
                                   [&](int32_t loop) { return !Live(g, loop); }),
                    key.fresh.end());
  }
  std::string code;
  code.reserve(16 + 12 * key.frames.size() + 4 * key.fresh.size());
  const auto put = [&code](int32_t v) { code.append(reinterpret_cast<const char*>(&v), sizeof v); };
  put(key.way);
  put(key.node);
  put(key.sub);
  put(static_cast<int32_t>(key.frames.size()));
  for (const TFrame& f : key.frames) {
    put(f.loop);
    put(f.count);
    put(f.fresh);
  }
  for (const int32_t loop : key.fresh) put(loop);
  const auto found = ids_.find(code);
  if (found != ids_.end()) return found->second;
  const auto id = static_cast<int32_t>(keys_.size());
  // Jumps (a node that tests nothing, a comment) are removed at the end, so the raw states
  // may outnumber the budget by a few for each node; far beyond that the walk stops.
  if (id >= 4 * (int64_t{budget_} + nodeCount_) + 64) {
    Refuse("over the state budget");
    return 0;
  }
  ids_.emplace(std::move(code), id);
  keys_.push_back(std::move(key));
  raw_.emplace_back();
  return id;
}

int32_t TNfaBuilder::SetIndex(const TCharSet& set) {
  const std::string code(reinterpret_cast<const char*>(set.bits), sizeof set.bits);
  const auto found = setIds_.find(code);
  if (found != setIds_.end()) return found->second;
  const auto index = static_cast<int32_t>(sets_.size());
  setIds_.emplace(code, index);
  sets_.push_back(set);
  return index;
}

// The characters a node of one character takes where it stands alone in a chain.
void TNfaBuilder::ByteSet(int32_t node, TCharSet& set) const {
  const uint8_t* n = p_ + node;
  set.Clear();
  switch (OpCode(n)) {
    case opAnyChar:
      set.Fill();
      break;
    case opAnyCharML:
      set.Fill();
      for (int c = 0; c < 256; ++c) {
        if (settings_.lineSeparatorSet.Has(static_cast<uint8_t>(c)))
          set.bits[c >> 3] = static_cast<uint8_t>(set.bits[c >> 3] & ~(1u << (c & 7)));
      }
      break;
    case opDigit:
    case opNotDigit:
      for (int c = 0; c < 256; ++c) {
        if (IsDigitByte(static_cast<uint8_t>(c)) == (OpCode(n) == opDigit))
          set.Add(static_cast<uint8_t>(c));
      }
      break;
    case opAnyOfTiny:
    case opAnyButTiny:
      for (int c = 0; c < 256; ++c) {
        const bool member = c == n[5] || c == n[6] || c == n[7];
        if (member == (OpCode(n) == opAnyOfTiny)) set.Add(static_cast<uint8_t>(c));
      }
      break;
    case opAnyOfSet:
      std::memcpy(set.bits, n + NodeHeaderSize, sizeof set.bits);
      break;
    default:
      break;
  }
}

// The characters a simple repeat counts: RegRepeat looks only at the first character of a
// literal, and asks the companion for the other case of it.
void TNfaBuilder::RepeatSet(int32_t node, TCharSet& set) const {
  const uint8_t* n = p_ + node;
  const uint8_t op = OpCode(n);
  if (op == opLiteral || op == opLiteralCI) {
    set.Clear();
    const uint8_t c = n[NodeHeaderSize];
    set.Add(c);
    if (op == opLiteralCI) set.Add(Companion(c));
    return;
  }
  ByteSet(node, set);
}

void TNfaBuilder::Expand(int32_t id) {
  const TKey key = keys_[static_cast<std::size_t>(id)];
  switch (key.way) {
    case kVisit:
      ExpandVisit(id, key);
      break;
    case kResume:
      ExpandResume(id, key);
      break;
    case kRepeat:
      ExpandRepeat(id, key, false);
      break;
    case kRepeatStep:
      ExpandRepeat(id, key, true);
      break;
    case kLiteral: {
      const uint8_t* n = p_ + key.node;
      const uint8_t c = n[NodeHeaderSize + key.sub];
      TCharSet set;
      set.Add(c);
      if (OpCode(n) == opLiteralCI) set.Add(Companion(c));
      int32_t next;
      if (n[NodeHeaderSize + key.sub + 1] != 0) {
        next = Id(At(key, kLiteral, key.node, key.sub + 1));
      } else {
        const int32_t successor = Follow(key.node);
        if (successor < 0) return;
        next = Id(At(key, kVisit, successor));
      }
      Set(id, TNfa::kByte, 0, next, SetIndex(set));
      break;
    }
    default:
      Damaged();
  }
}

void TNfaBuilder::ExpandResume(int32_t id, const TKey& key) {
  // The matcher takes the next alternative without any of the checks a dispatched opBranch
  // makes, and keeps a way to the one after it when that is an opBranch too.
  const int32_t m = key.node;
  const int32_t first = m + NodeHeaderSize;
  if (!IsNode(first)) return Damaged();
  const int32_t following = Successor(m);
  if (NodeLink(p_ + m) != 0 && following < 0) return Damaged();
  if (following >= 0 && OpCode(p_ + following) == opBranch) {
    Set(id, TNfa::kSplit, 0, Id(At(key, kVisit, first)), Id(At(key, kResume, following)));
  } else {
    Set(id, kJump, 0, Id(At(key, kVisit, first)));
  }
}

void TNfaBuilder::ExpandRepeat(int32_t id, const TKey& key, bool step) {
  const int32_t n = key.node;
  const uint8_t op = OpCode(p_ + n);
  int32_t min = 0, max = kRepeatUnbounded;
  if (op == opBraces || op == opBracesLazy) {
    min = RepeatMin(p_ + n);
    max = RepeatMax(p_ + n);
  } else if (op == opPlus || op == opPlusLazy) {
    min = 1;
  }
  if (min < 0 || max < min) return Damaged();
  const bool lazy = op == opStarLazy || op == opPlusLazy || op == opBracesLazy;
  // A count that reaches UnboundedMax needs a subject of two gigabytes: such a repeat is
  // taken as one without an upper bound, whose counts past the minimum all behave alike.
  const bool unbounded = max >= UnboundedMax;
  const int32_t repeated =
      n + (op == opBraces || op == opBracesLazy ? BracesHeaderSize : NodeHeaderSize);
  if (!IsNode(repeated) || !IsOneCharRepeatOperand(OpCode(p_ + repeated))) return Damaged();
  const int32_t count = key.sub;
  const int32_t after = unbounded ? std::min(count + 1, min) : count + 1;
  if (step) {
    TCharSet set;
    RepeatSet(repeated, set);
    Set(id, TNfa::kByte, 0, Id(At(Consumed(key), kRepeat, n, after)), SetIndex(set));
    return;
  }
  const int32_t successor = Follow(n);
  if (successor < 0) return;
  if (count < min) {
    Set(id, kJump, 0, Id(At(key, kRepeatStep, n, count)));
  } else if (unbounded || count < max) {
    const int32_t more = Id(At(key, kRepeatStep, n, count));
    const int32_t out = Id(At(key, kVisit, successor));
    if (lazy)
      Set(id, TNfa::kSplit, 0, out, more);
    else
      Set(id, TNfa::kSplit, 0, more, out);
  } else {
    Set(id, kJump, 0, Id(At(key, kVisit, successor)));
  }
}

// An opBranch: a single alternative, the choice at the end of a pass of "x+", or the start of
// a pass of "x*" (or any other choice).
void TNfaBuilder::VisitBranch(int32_t id, const TKey& key) {
  const int32_t n = key.node;
  const uint8_t* node = p_ + n;
  const int32_t first = n + NodeHeaderSize;
  if (!IsNode(first)) return Damaged();
  const int32_t following = Successor(n);
  if (NodeLink(node) != 0 && following < 0) return Damaged();
  if (following < 0 || OpCode(p_ + following) != opBranch) {
    // A single alternative: no choice.
    Set(id, kJump, 0, Id(At(key, kVisit, first)));
    return;
  }
  if (OpCode(p_ + first) == opBack) {
    // The choice of "x+" at the end of a pass: one that consumed nothing leaves the loop
    // by its exit, the operand of the next opBranch.
    const int32_t loop = backLoop_[static_cast<std::size_t>(first)];
    if (loop >= 0 && IsFresh(key, loop)) {
      if (!IsNode(following + NodeHeaderSize)) return Damaged();
      Set(id, kJump, 0, Id(At(key, kVisit, following + NodeHeaderSize)));
      return;
    }
    Set(id, TNfa::kSplit, 0, Id(At(key, kVisit, first)), Id(At(key, kResume, following)));
    return;
  }
  // A pass of "x*" begins here; the mark rides on both ways, as the matcher's undo record
  // lies below the choice.
  const int32_t loop = passLoop_[static_cast<std::size_t>(n)];
  const TKey marked = loop >= 0 ? WithFresh(key, loop) : key;
  Set(id, TNfa::kSplit, 0, Id(At(marked, kVisit, first)), Id(At(marked, kResume, following)));
  return;
}

// An opBack: the end of a pass of a loop of the simple kind.
void TNfaBuilder::VisitBack(int32_t id, const TKey& key) {
  const int32_t n = key.node;
  const int32_t target = Follow(n);
  if (target < 0) return;
  const int32_t loop = backLoop_[static_cast<std::size_t>(n)];
  if (OpCode(p_ + target) == opBranch && loop >= 0 && IsFresh(key, loop)) {
    // The end of a pass of "x*" that consumed nothing: out by the loop's empty way.
    const int32_t exit = Successor(target);
    if (exit < 0 || OpCode(p_ + exit) != opBranch || !IsNode(exit + NodeHeaderSize))
      return Damaged();
    Set(id, kJump, 0, Id(At(key, kVisit, exit + NodeHeaderSize)));
    return;
  }
  Set(id, kJump, 0, Id(At(key, kVisit, target)));
  return;
}

// An opLoop or opLoopLazy reached at the end of a pass (or on entry): another pass or out.
void TNfaBuilder::VisitLoop(int32_t id, const TKey& key) {
  const int32_t n = key.node;
  const uint8_t* node = p_ + n;
  const uint8_t op = OpCode(node);
  // The loop node must be that of the innermost active loop: its counts are read with
  // this node's bounds.
  if (key.frames.empty() || key.frames.back().loop != n) return Damaged();
  const int32_t min = RepeatMin(node), max = RepeatMax(node);
  if (min < 0 || max < min) return Damaged();
  const int64_t body = int64_t{n} + LoopBodyOffset(node);
  if (!IsNode(body)) return Damaged();
  const int32_t exit = Follow(n);
  if (exit < 0) return;
  const bool unbounded = max == UnboundedMax;
  const TFrame top = key.frames.back();
  TKey left = At(key, kVisit, exit);
  left.frames.pop_back();
  TKey pass = At(key, kVisit, static_cast<int32_t>(body));
  pass.frames.back().count = unbounded ? std::min(top.count + 1, min) : top.count + 1;
  pass.frames.back().fresh = unbounded ? 1 : 0;
  if (top.count >= min && unbounded && top.fresh) {
    // The pass that brought us here consumed nothing: the loop ends.
    Set(id, kJump, 0, Id(std::move(left)));
  } else if (top.count < min) {
    Set(id, kJump, 0, Id(std::move(pass)));
  } else if (top.count < max || unbounded) {
    const int32_t more = Id(std::move(pass));
    const int32_t out = Id(std::move(left));
    if (op == opLoopLazy)
      Set(id, TNfa::kSplit, 0, out, more);
    else
      Set(id, TNfa::kSplit, 0, more, out);
  } else {
    Set(id, kJump, 0, Id(std::move(left)));
  }
  return;
}

void TNfaBuilder::ExpandVisit(int32_t id, const TKey& key) {
  const int32_t n = key.node;
  if (!IsNode(n)) return Damaged();
  const uint8_t* node = p_ + n;
  const uint8_t op = OpCode(node);
  const auto assertion = [&](uint8_t a) {
    const int32_t next = Follow(n);
    if (next >= 0) Set(id, TNfa::kAssert, a, Id(At(key, kVisit, next)));
  };
  const auto consume = [&]() {
    const int32_t next = Follow(n);
    if (next < 0) return;
    TCharSet set;
    ByteSet(n, set);
    Set(id, TNfa::kByte, op == opAnyCharML ? 1 : 0, Id(At(Consumed(key), kVisit, next)),
        SetIndex(set));
  };
  switch (op) {
    case opEnd:
      Set(id, TNfa::kMatch, 0, -1);
      return;
    case opEmpty:
    case opComment: {
      const int32_t next = Follow(n);
      if (next >= 0) Set(id, kJump, 0, Id(At(key, kVisit, next)));
      return;
    }
    case opLineStart:
      return assertion(TNfa::kTextStart);
    case opLineEnd:
      return assertion(TNfa::kTextEnd);
    case opLineStartML:
      return assertion(TNfa::kLineStartML);
    case opLineEndML:
      return assertion(TNfa::kLineEndML);
    case opWordBoundary:
      return assertion(TNfa::kWordBoundary);
    case opNotWordBoundary:
      return assertion(TNfa::kNotWordBoundary);
    case opLiteral:
    case opLiteralCI: {
      if (node[NodeHeaderSize] == 0) {
        // An empty string compares nothing and consumes nothing.
        const int32_t next = Follow(n);
        if (next >= 0) Set(id, kJump, 0, Id(At(key, kVisit, next)));
        return;
      }
      Set(id, kJump, 0, Id(At(key, kLiteral, n, 0)));
      return;
    }
    case opBranch:
      return VisitBranch(id, key);
    case opBack:
      return VisitBack(id, key);
    case opStar:
    case opPlus:
    case opBraces:
    case opStarLazy:
    case opPlusLazy:
    case opBracesLazy:
      Set(id, kJump, 0, Id(At(key, kRepeat, n, 0)));
      return;
    case opLoopEntry: {
      if (static_cast<int32_t>(key.frames.size()) + 1 > kMaxLoopDepth)
        return Refuse("complex loops nested deeper than 10");
      const int32_t loop = Follow(n);
      if (loop < 0) return;
      if (OpCode(p_ + loop) != opLoop && OpCode(p_ + loop) != opLoopLazy) return Damaged();
      TKey entered = At(key, kVisit, loop);
      entered.frames.push_back(TFrame{loop, 0, 0});
      Set(id, kJump, 0, Id(std::move(entered)));
      return;
    }
    case opLoop:
    case opLoopLazy:
      return VisitLoop(id, key);
    default:
      if (TakesOneChar(op)) return consume();
      if (IsOpOpen(op) || IsOpClose(op)) {
        const int32_t next = Follow(n);
        if (next < 0) return;
        const int32_t group = GroupOfOp(op);
        // A pass of "x+" begins at the opOpen of its body.
        const int32_t loop = IsOpOpen(op) ? passLoop_[static_cast<std::size_t>(n)] : -1;
        const TKey marked = loop >= 0 ? WithFresh(key, loop) : key;
        Set(id, TNfa::kSave, static_cast<uint8_t>(2 * group + (IsOpClose(op) ? 1 : 0)),
            Id(At(marked, kVisit, next)));
        return;
      }
      Damaged();
  }
}

std::unique_ptr<TNfa> TNfaBuilder::Run(std::string& reason) {
  reason.clear();
  if (Scan()) {
    MapLiveness();
    if (refusal_.empty()) Id(At(TKey{}, kVisit, 1));
    for (std::size_t next = 0; next < keys_.size() && refusal_.empty(); ++next)
      Expand(static_cast<int32_t>(next));
  }
  if (refusal_.empty()) {
    std::unique_ptr<TNfa> nfa = Finish();
    if (nfa) return nfa;
  }
  reason = refusal_;
  return nullptr;
}

// Jumps resolved to the state they lead to, in `target`. A ring of jumps is a loop the matcher
// would repeat without consuming, and so without end: false, the program refused.
bool TNfaBuilder::ResolveJumps(std::vector<int32_t>& target) {
  const auto rawCount = static_cast<int32_t>(raw_.size());
  target.assign(static_cast<std::size_t>(rawCount), -1);
  std::vector<int32_t> path;
  for (int32_t id = 0; id < rawCount; ++id) {
    int32_t at = id;
    path.clear();
    while (target[static_cast<std::size_t>(at)] < 0 &&
           raw_[static_cast<std::size_t>(at)].kind == kJump) {
      if (static_cast<int32_t>(path.size()) > rawCount) {
        Refuse("a loop that repeats without consuming");
        return false;
      }
      path.push_back(at);
      at = raw_[static_cast<std::size_t>(at)].next;
    }
    const int32_t resolved =
        target[static_cast<std::size_t>(at)] >= 0 ? target[static_cast<std::size_t>(at)] : at;
    target[static_cast<std::size_t>(at)] = resolved;
    for (const int32_t p : path) target[static_cast<std::size_t>(p)] = resolved;
  }
  return true;
}

// A ring of states that consume nothing would make the executors cut a way the matcher
// follows until it gives up: such a program is refused (false).
bool TNfaBuilder::RefuseEmptyRings(const TNfa& nfa) {
  const auto count = static_cast<int32_t>(nfa.states_.size());
  std::vector<uint8_t> color(static_cast<std::size_t>(count), 0);  // 0 new, 1 on the walk, 2 done
  std::vector<std::pair<int32_t, int32_t>> walk;                   // state, ways taken
  for (int32_t root = 0; root < count; ++root) {
    if (color[static_cast<std::size_t>(root)]) continue;
    walk.emplace_back(root, 0);
    color[static_cast<std::size_t>(root)] = 1;
    while (!walk.empty()) {
      auto& [s, taken] = walk.back();
      const TNfa::TState& st = nfa.states_[static_cast<std::size_t>(s)];
      const int ways = st.kind == TNfa::kSplit                                ? 2
                       : (st.kind == TNfa::kSave || st.kind == TNfa::kAssert) ? 1
                                                                              : 0;
      if (taken >= ways) {
        color[static_cast<std::size_t>(s)] = 2;
        walk.pop_back();
        continue;
      }
      const int32_t to = taken == 0 ? st.next : st.alt;
      ++taken;
      if (color[static_cast<std::size_t>(to)] == 1) {
        Refuse("a loop that repeats without consuming");
        return false;
      }
      if (color[static_cast<std::size_t>(to)] == 0) {
        color[static_cast<std::size_t>(to)] = 1;
        walk.emplace_back(to, 0);
      }
    }
  }
  return true;
}

// What the start state can take without consuming first, every assertion taken as holding.
void TNfaBuilder::MapFirstBytes(TNfa& nfa) {
  const auto count = static_cast<int32_t>(nfa.states_.size());
  std::vector<uint8_t> seen(static_cast<std::size_t>(count), 0);
  std::vector<int32_t> todo{0};
  while (!todo.empty()) {
    const int32_t s = todo.back();
    todo.pop_back();
    if (seen[static_cast<std::size_t>(s)]) continue;
    seen[static_cast<std::size_t>(s)] = 1;
    const TNfa::TState& st = nfa.states_[static_cast<std::size_t>(s)];
    switch (st.kind) {
      case TNfa::kByte: {
        const TCharSet& set = nfa.sets_[static_cast<std::size_t>(st.alt)];
        for (int c = 1; c < 256; ++c) {
          if (set.Has(static_cast<uint8_t>(c))) nfa.firstBytes_[c] = true;
        }
        break;
      }
      case TNfa::kMatch:
        nfa.matchesEmpty_ = true;
        break;
      case TNfa::kSplit:
        todo.push_back(st.alt);
        todo.push_back(st.next);
        break;
      default:
        todo.push_back(st.next);
        break;
    }
  }
}

// Backwards from the match states over the edges turned round, every edge but the one out of a
// kTextStart assertion: what this reaches can match without the subject's first position.
void TNfaBuilder::MapDeadPastStart(TNfa& nfa) {
  const auto count = static_cast<std::size_t>(nfa.states_.size());
  std::vector<int32_t> firstInto(count + 1, 0);
  const auto edges = [&](auto&& visit) {
    for (std::size_t u = 0; u < count; ++u) {
      const TNfa::TState& st = nfa.states_[u];
      if (st.kind == TNfa::kMatch) continue;
      if (st.kind == TNfa::kAssert && st.arg == TNfa::kTextStart) continue;
      visit(u, st.next);
      if (st.kind == TNfa::kSplit) visit(u, st.alt);
    }
  };
  edges([&](std::size_t, int32_t v) { ++firstInto[static_cast<std::size_t>(v) + 1]; });
  for (std::size_t v = 0; v < count; ++v) firstInto[v + 1] += firstInto[v];
  std::vector<int32_t> from(static_cast<std::size_t>(firstInto[count]));
  std::vector<int32_t> filled(firstInto.begin(), firstInto.end() - 1);
  edges([&](std::size_t u, int32_t v) {
    from[static_cast<std::size_t>(filled[static_cast<std::size_t>(v)]++)] = static_cast<int32_t>(u);
  });
  nfa.deadPastStart_.assign(count, 1);
  std::vector<int32_t> todo;
  for (std::size_t s = 0; s < count; ++s) {
    if (nfa.states_[s].kind != TNfa::kMatch) continue;
    nfa.deadPastStart_[s] = 0;
    todo.push_back(static_cast<int32_t>(s));
  }
  while (!todo.empty()) {
    const auto v = static_cast<std::size_t>(todo.back());
    todo.pop_back();
    for (int32_t e = firstInto[v]; e < firstInto[v + 1]; ++e) {
      const auto u = static_cast<std::size_t>(from[static_cast<std::size_t>(e)]);
      if (!nfa.deadPastStart_[u]) continue;
      nfa.deadPastStart_[u] = 0;
      todo.push_back(static_cast<int32_t>(u));
    }
  }
}

std::unique_ptr<TNfa> TNfaBuilder::Finish() {
  std::vector<int32_t> target;
  if (!ResolveJumps(target)) return nullptr;
  const auto rawCount = static_cast<int32_t>(raw_.size());

  // Numbered in the order of a walk from the start that takes `next` before `alt`, so that a
  // chain of states reads downwards in the dump.
  std::vector<int32_t> number(static_cast<std::size_t>(rawCount), -1);
  std::vector<int32_t> order;
  std::vector<int32_t> stack{target[0]};
  while (!stack.empty()) {
    int32_t at = stack.back();
    stack.pop_back();
    while (at >= 0 && number[static_cast<std::size_t>(at)] < 0) {
      number[static_cast<std::size_t>(at)] = static_cast<int32_t>(order.size());
      order.push_back(at);
      const TRaw& r = raw_[static_cast<std::size_t>(at)];
      if (r.kind == TNfa::kSplit) stack.push_back(target[static_cast<std::size_t>(r.alt)]);
      at = r.kind == TNfa::kMatch ? -1 : target[static_cast<std::size_t>(r.next)];
    }
  }
  if (static_cast<int32_t>(order.size()) > budget_) {
    Refuse("over the state budget");
    return nullptr;
  }

  std::unique_ptr<TNfa> nfa(new TNfa());
  nfa->states_.reserve(order.size());
  for (const int32_t at : order) {
    const TRaw& r = raw_[static_cast<std::size_t>(at)];
    TNfa::TState s;
    s.kind = static_cast<TNfa::TKind>(r.kind);
    s.arg = r.arg;
    s.next = r.kind == TNfa::kMatch
                 ? -1
                 : number[static_cast<std::size_t>(target[static_cast<std::size_t>(r.next)])];
    s.alt = r.kind == TNfa::kSplit
                ? number[static_cast<std::size_t>(target[static_cast<std::size_t>(r.alt)])]
                : r.alt;
    nfa->states_.push_back(s);
  }

  if (!RefuseEmptyRings(*nfa)) return nullptr;

  nfa->sets_ = sets_;
  nfa->slotCount_ = 2 * highestGroup_ + 2;
  nfa->lineSeparators_ = settings_.lineSeparatorSet;
  nfa->wordChars_ = settings_.wordCharSet;
  nfa->wordChars_.bits[0] = static_cast<uint8_t>(nfa->wordChars_.bits[0] & ~1u);
  nfa->pairHead_ = static_cast<uint8_t>(settings_.pairedSeparatorHead);
  nfa->pairTail_ =
      settings_.pairedSeparatorTail ? static_cast<uint8_t>(settings_.pairedSeparatorTail) : 256;

  MapFirstBytes(*nfa);
  MapDeadPastStart(*nfa);
  return nfa;
}

std::unique_ptr<TNfa> TNfa::Build(const uint8_t* program, int32_t size,
                                  const TMatchSettings& settings, std::string& reason,
                                  int32_t stateBudget) {
  TNfaBuilder builder(program, size, settings, stateBudget);
  return builder.Run(reason);
}

}  // namespace tregex
