// The literal plans: reading an alternation of literals out of the program bytes, the search
// that answers it on a literal-set scan, and the leading case-insensitive literal.
#include "LiteralPlan.h"

#include <cstring>
#include <utility>

#include "prefilter/StartScans.h"
#include "program/ByteFormat.h"
#include "program/NodeTables.h"
#include "program/Program.h"

namespace tregex {

void TLiteralPlanDeleter::operator()(TLiteralPlan* plan) const { delete plan; }

namespace {

// Groups, assertions and literals nested deeper than this are left to the executors: a pasted
// pattern nests its word list once or twice.
constexpr int32_t kMaxDepth = 16;

// Reads a program of the shape
//   [\b] ( ... ( w1 | w2 | ... ) ... ) [\b]
// where each wi is a run of literal nodes (either case, comments between them, or empty) and the
// groups, assertions and comments around the one alternation take nothing. Every node is read
// only after it is known to lie inside the program: a damaged program is not of the shape and
// reaches the matcher's own checks.
class TShapeReader {
 public:
  TShapeReader(const TProgram& program, TLiteralPlan& out, TLiteralList& literals)
      : bytes(program.Bytes()), size(program.Size()), out(out), literals(literals) {}

  bool Read() {
    int64_t exit = -1;
    if (!ReadAlternation(1, exit, 0)) return false;
    // The alternation leads to the program's end, its last node.
    return haveLiterals && OpCode(bytes + exit) == opEnd && exit + NodeHeaderSize == size;
  }

 private:
  bool Fits(int64_t offset, int64_t count) const { return offset >= 1 && offset + count <= size; }
  // The node after the one at `at`, or -1 where its link leaves the program or goes back.
  int64_t Next(int64_t at) const {
    const int32_t link = NodeLink(bytes + at);
    return link > 0 && Fits(at + link, NodeHeaderSize) ? at + link : -1;
  }

  // A chain of opBranch nodes from `at`: several alternatives, each a literal, or one that is a
  // sequence. `exit` is where every alternative leads (the last branch's link).
  bool ReadAlternation(int64_t at, int64_t& exit, int32_t depth) {
    if (depth > kMaxDepth) return false;
    std::vector<int64_t> branches;
    for (;;) {
      if (!Fits(at, NodeHeaderSize) || OpCode(bytes + at) != opBranch) return false;
      branches.push_back(at);
      const int64_t next = Next(at);
      if (next < 0) return false;
      if (OpCode(bytes + next) != opBranch) {
        exit = next;
        break;
      }
      at = next;
    }
    if (branches.size() == 1) return ReadSequence(branches[0] + NodeHeaderSize, exit, depth + 1);
    if (haveLiterals) return false;
    for (const int64_t branch : branches) {
      if (!ReadLiteral(branch + NodeHeaderSize, exit)) return false;
    }
    haveLiterals = true;
    return true;
  }

  // One alternative from `at` to `exit`: nodes that take nothing, one run of literal nodes, or
  // one group around an alternation.
  bool ReadSequence(int64_t at, int64_t exit, int32_t depth) {
    while (at != exit) {
      if (at < 0 || at > exit || !Fits(at, NodeHeaderSize)) return false;
      const uint8_t op = OpCode(bytes + at);
      if (op == opComment) {
        at = Next(at);
      } else if (op == opWordBoundary) {
        (haveLiterals ? out.wordAfter : out.wordBefore) = true;
        at = Next(at);
      } else if (IsOpOpen(op)) {
        if (haveLiterals) return false;
        const int32_t group = GroupOfOp(op);
        int64_t close = -1;
        const int64_t inner = Next(at);
        if (inner < 0 || !ReadAlternation(inner, close, depth + 1)) return false;
        // A group that holds no literal spans an empty text, not the literal's.
        if (!haveLiterals || OpCode(bytes + close) != OpCloseOf(group)) return false;
        out.groups.push_back(group);
        at = Next(close);
      } else if (op == opLiteral || op == opLiteralCI || op == opEmpty) {
        if (haveLiterals) return false;
        // The run of literal nodes up to the first node of another kind.
        int64_t end = at;
        while (end != exit && end >= 0 && Fits(end, NodeHeaderSize) &&
               (OpCode(bytes + end) == opLiteral || OpCode(bytes + end) == opLiteralCI ||
                OpCode(bytes + end) == opEmpty || OpCode(bytes + end) == opComment)) {
          end = Next(end);
        }
        if (end < 0) return false;
        if (!ReadLiteral(at, end)) return false;
        haveLiterals = true;
        at = end;
      } else {
        return false;
      }
    }
    return true;
  }

  // The literal spelled by the nodes from `at` to `end`, added to the list. Under (?i) a
  // character matches itself and its companion, so a literal is taken case-insensitively where
  // some character of a case-insensitive node has a companion that differs; one that also has
  // such a character in a case-sensitive node is not one literal of either kind.
  bool ReadLiteral(int64_t at, int64_t end) {
    bool foldedMatters = false, exactMatters = false;
    while (at != end) {
      if (at < 0 || at > end || !Fits(at, NodeHeaderSize)) return false;
      const uint8_t op = OpCode(bytes + at);
      if (op == opLiteral || op == opLiteralCI) {
        const auto* text = reinterpret_cast<const char*>(bytes + at + NodeHeaderSize);
        const std::size_t room = static_cast<std::size_t>(size - at - NodeHeaderSize);
        const void* nul = std::memchr(text, 0, room);
        if (!nul) return false;
        const auto n = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
        for (std::size_t i = 0; i < n; ++i) {
          const auto c = static_cast<uint8_t>(text[i]);
          if (out.companion(c) != c) (op == opLiteralCI ? foldedMatters : exactMatters) = true;
        }
        literals.Append(text, n);
      } else if (op != opEmpty && op != opComment) {
        return false;
      }
      at = Next(at);
    }
    if (foldedMatters && exactMatters) return false;
    literals.Close(foldedMatters);
    return true;
  }

  const uint8_t* bytes;
  int32_t size;
  TLiteralPlan& out;
  TLiteralList& literals;
  bool haveLiterals = false;
};

// The first node that every match begins with, passing over what takes nothing and chooses
// nothing (comments, the opening of a group of one alternative); -1 for none.
int64_t LeadNode(const TProgram& program) {
  const uint8_t* bytes = program.Bytes();
  const int64_t size = program.Size();
  const auto fits = [size](int64_t at) { return at >= 1 && at + NodeHeaderSize <= size; };
  int64_t at = 1;
  for (int32_t hops = 0; hops < 64 && fits(at); ++hops) {
    const uint8_t op = OpCode(bytes + at);
    const int32_t link = NodeLink(bytes + at);
    if (op == opBranch) {
      // A choice unless it is the only alternative.
      if (link != 0 && (!fits(at + link) || OpCode(bytes + at + link) == opBranch)) return -1;
      at += NodeHeaderSize;
    } else if (op == opComment || IsOpOpen(op)) {
      if (link <= 0) return -1;
      at += link;
    } else {
      return at;
    }
  }
  return -1;
}

// A leading case-insensitive literal of two or more characters with a companion that differs
// finds the starts where the start characters alone would stop at every letter it begins with.
void PlanFoldedLead(TProgram& program) {
  TSearchPlan& plan = program.plan;
  if (plan.startKind != TSearchPlan::kStartEveryPosition &&
      plan.startKind != TSearchPlan::kStartOneChar &&
      plan.startKind != TSearchPlan::kStartFewChars && plan.startKind != TSearchPlan::kStartSet)
    return;
  const int64_t at = LeadNode(program);
  if (at < 0 || OpCode(program.Bytes() + at) != opLiteralCI) return;
  const auto* text = reinterpret_cast<const char*>(program.Bytes() + at + NodeHeaderSize);
  const void* nul =
      std::memchr(text, 0, static_cast<std::size_t>(program.Size() - at - NodeHeaderSize));
  if (!nul) return;
  const std::string literal(text, static_cast<const char*>(nul));
  if (literal.size() < 2) return;
  auto lead = std::unique_ptr<TLiteralPlan, TLiteralPlanDeleter>(new TLiteralPlan);
  lead->companion = TCaseCompanion(program.match.caseInverter, program.match.caseInverterContext);
  bool folds = false;
  for (const char c : literal) {
    const auto b = static_cast<uint8_t>(c);
    folds = folds || lead->companion(b) != b;
  }
  if (!folds) return;
  lead->one = std::make_unique<TFoldedLiteralScan>(literal, lead->companion);
  plan.literals = std::move(lead);
  plan.startKind = TSearchPlan::kStartLeadLiterals;
}

// An alternation whose every alternative begins with a literal of two or more characters (the
// plan of start pairs): a match can begin only where one of those literals stands whole, and
// the literal-set scan finds such places directly, where the pairs of leading characters stop
// at many more when the alternatives are many.
void PlanLeadSet(TProgram& program) {
  TSearchPlan& plan = program.plan;
  if (plan.startKind != TSearchPlan::kStartPairs) return;
  const uint8_t* bytes = program.Bytes();
  const int32_t size = program.Size();
  auto lead = std::unique_ptr<TLiteralPlan, TLiteralPlanDeleter>(new TLiteralPlan);
  lead->companion = TCaseCompanion(program.match.caseInverter, program.match.caseInverterContext);
  TLiteralList literals(lead->companion);
  // The same walk as the pairs' plan, which has already checked every branch and link on it.
  for (int64_t at = 1;;) {
    const int64_t lit = LeadLiteralAt(bytes, size, at + NodeHeaderSize, 2);
    if (lit < 0) return;
    const auto* text = reinterpret_cast<const char*>(bytes + lit + NodeHeaderSize);
    const void* nul = std::memchr(text, 0, static_cast<std::size_t>(size - lit - NodeHeaderSize));
    if (!nul) return;
    literals.Append(text, static_cast<std::size_t>(static_cast<const char*>(nul) - text));
    literals.Close(OpCode(bytes + lit) == opLiteralCI);
    const int32_t link = NodeLink(bytes + at);
    if (link <= 0 || at + link + NodeHeaderSize > size) return;
    if (OpCode(bytes + at + link) != opBranch) break;
    at += link;
  }
  lead->many = std::make_unique<TMultiLiteralScan>(std::move(literals));
  plan.literals = std::move(lead);
  plan.startKind = TSearchPlan::kStartLeadLiterals;
}

// The plans of starts for a program that is not an alternation of literals.
void PlanLeadLiterals(TProgram& program) {
  PlanFoldedLead(program);
  PlanLeadSet(program);
}

}  // namespace

bool PlanLiterals(TProgram& program) {
  TSearchPlan& plan = program.plan;
  plan.literals.reset();
  auto set = std::unique_ptr<TLiteralPlan, TLiteralPlanDeleter>(new TLiteralPlan);
  set->companion = TCaseCompanion(program.match.caseInverter, program.match.caseInverterContext);
  TLiteralList literals(set->companion);
  if (!TShapeReader(program, *set, literals).Read()) {
    PlanLeadLiterals(program);
    return false;
  }
  // An empty literal before a "\b" may fail where a later literal ends at a boundary: the
  // first hit at a place no longer says which alternative matches there.
  if (literals.EmptyIndex() >= 0 && (set->wordBefore || set->wordAfter)) {
    PlanLeadLiterals(program);
    return false;
  }
  // One case-sensitive literal alone is the lead literal's plan already.
  const bool one = literals.Closed() == 1;
  if (one && !literals.CaseInsensitive(0) && set->groups.empty() && !set->wordBefore &&
      !set->wordAfter) {
    PlanLeadLiterals(program);
    return false;
  }
  if (one && literals.CaseInsensitive(0)) {
    set->one = std::make_unique<TFoldedLiteralScan>(std::string(literals.Text(0)), set->companion);
  } else {
    set->many = std::make_unique<TMultiLiteralScan>(std::move(literals));
  }
  if (set->wordBefore || set->wordAfter) set->words = program.match.wordCharSet;
  if (set->wordAfter) {
    // Counted per byte, then placed: every literal is non-empty here.
    const TLiteralList& list = set->List();
    const auto firsts = [&](int32_t i, auto&& take) {
      const auto c = static_cast<uint8_t>(list.Text(i)[0]);
      take(c);
      const uint8_t other = set->companion(c);
      if (list.CaseInsensitive(i) && other != c) take(other);
    };
    std::vector<int32_t>& begin = set->firstByteBegin;
    begin.assign(257, 0);
    for (int32_t i = 0; i < list.Closed(); ++i) firsts(i, [&](uint8_t c) { ++begin[c + 1u]; });
    for (std::size_t c = 0; c < 256; ++c) begin[c + 1] += begin[c];
    set->byFirstByte.resize(static_cast<std::size_t>(begin[256]));
    std::vector<int32_t> filled(begin.begin(), begin.end() - 1);
    for (int32_t i = 0; i < list.Closed(); ++i)
      firsts(i, [&](uint8_t c) { set->byFirstByte[static_cast<std::size_t>(filled[c]++)] = i; });
  }
  plan.literals = std::move(set);
  return true;
}

bool TLiteralPlan::Boundary(const TSearchRange& range, const char* at) const {
  const bool before = at > range.subjectStart && words.Has(static_cast<uint8_t>(at[-1]));
  const bool after = at != range.subjectEnd && words.Has(static_cast<uint8_t>(*at));
  return before != after;
}

int32_t TLiteralPlan::LaterEndingAtBoundary(const TSearchRange& range, const char* at,
                                            int32_t index) const {
  const TLiteralList& list = List();
  const auto c = static_cast<uint8_t>(*at);
  for (int32_t k = firstByteBegin[c]; k < firstByteBegin[c + 1u]; ++k) {
    const int32_t i = byFirstByte[static_cast<std::size_t>(k)];
    if (i <= index || !list.At(i, at, range.subjectEnd)) continue;
    if (Boundary(range, at + list.Length(i))) return i;
  }
  return -1;
}

TExecResult TLiteralPlan::Search(const TSearchRange& range, TGroupSlots& slots) const {
  for (const char* p = range.from; p <= range.lastStart;) {
    TLiteralHit hit;
    if (one) {
      hit.at = one->Find(p, range.subjectEnd);
      hit.index = 0;
      hit.length = List().Length(0);
    } else {
      hit = many->Find(p, range.subjectEnd);
    }
    if (!hit.at || hit.at > range.lastStart) return TExecResult::kNoMatch;
    // No literal before hit.index stands at hit.at, so the alternatives before it fail there;
    // a "\b" before the alternation fails for all of them alike.
    if (!wordBefore || Boundary(range, hit.at)) {
      int32_t index = hit.index;
      if (wordAfter && !Boundary(range, hit.at + hit.length))
        index = LaterEndingAtBoundary(range, hit.at, hit.index);
      if (index >= 0) {
        const char* end = hit.at + List().Length(index);
        slots.begin[0] = hit.at;
        slots.end[0] = end;
        for (const int32_t g : groups) {
          slots.begin[g] = hit.at;
          slots.end[g] = end;
        }
        return TExecResult::kMatch;
      }
    }
    // Every literal is non-empty here (an empty one is never beside a "\b"), so hit.at is
    // before the subject's end.
    p = hit.at + 1;
  }
  return TExecResult::kNoMatch;
}

std::string TLiteralPlan::Describe() const {
  const int32_t count = List().Closed();
  std::string out = std::to_string(count) + (count == 1 ? " literal" : " literals");
  if (!groups.empty()) out += ", " + std::to_string(groups.size()) + " group(s) around";
  if (wordBefore || wordAfter) out += ", \\b";
  out += ": ";
  out += one ? one->Describe() : many->Describe();
  return out;
}

std::size_t TLiteralPlan::MemoryBytes() const {
  return sizeof(*this) + (one ? sizeof(*one) + one->List().MemoryBytes() : 0) +
         (many ? many->MemoryBytes() : 0) + groups.capacity() * sizeof(int32_t) +
         (firstByteBegin.capacity() + byFirstByte.capacity()) * sizeof(int32_t);
}

const char* FindLeadLiterals(const TSearchPlan& plan, const char* scan, const char* end) {
  return plan.literals->FindLead(scan, end);
}

}  // namespace tregex
