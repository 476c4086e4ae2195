// The backtracking executor's search: the start loop over the positions the plan leaves, one
// attempt at each, and the growth of the backtrack stack.
#include "backtrack/Backtracker.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "prefilter/StartScans.h"
#include "program/ByteFormat.h"
#include "program/Program.h"

namespace tregex {

TBacktracker::TBacktracker(TRaiser raiser) : raiser(raiser) {}

void TBacktracker::Bind(const TProgram& bound) {
  program = bound.Bytes();
  programSize = bound.Size();
  nodes = &bound.nodes;
  plan = &bound.plan;
  match = &bound.match;
  anchoredStart = bound.start.anchoredStart;
  startScanFindsMust = !anchoredStart && ((plan->startKind == TSearchPlan::kStartOffsetLiteral &&
                                           SameLiteral(plan->anchorScan, plan->mustScan)) ||
                                          (plan->startKind == TSearchPlan::kStartLiteral &&
                                           SameLiteral(plan->leadScan, plan->mustScan)));
  pairHead = static_cast<uint8_t>(match->pairedSeparatorHead);
  pairTail = match->pairedSeparatorTail ? static_cast<uint8_t>(match->pairedSeparatorTail) : 256;
  lineStopCount = 0;
  for (int c = 1; c < 256; ++c) {
    const auto b = static_cast<uint8_t>(c);
    const bool stop = match->lineSeparatorSet.Has(b) || (b == pairHead && pairTail != 256);
    lineStopTable[c] = stop;
    if (stop && lineStopCount < 4) {
      if (lineStopCount < 3) lineStops[lineStopCount] = b;
      ++lineStopCount;
    }
  }
  for (int32_t i = lineStopCount; i > 0 && i < 3; ++i) lineStops[i] = lineStops[0];
  runMemos.assign(bound.nodes.repeats.Count(), TRunMemo{nullptr, nullptr, 0});
  BindEcho(bound);
  BindFixedRuns(bound);
  // The pass slots of another program: sized afresh, all none.
  backPassSlot.assign(static_cast<std::size_t>(bound.nodes.GeneralLoopCount()), nullptr);
  passSlotsDirty = false;
}

void TBacktracker::Unbind() {
  program = nullptr;
  programSize = 0;
  nodes = nullptr;
  plan = nullptr;
  match = nullptr;
  startScanFindsMust = false;
  backPassSlot.clear();
  runMemos.clear();
  echo.on = false;
  fixedRuns.Clear();
  fixedRunChars.clear();
  fixedRunBytes.clear();
  passSlotsDirty = false;
}

// The echo check's shape (Backtracker.h), looked for from the program's first node. Every
// node is read only once it is known to lie inside the program, and every link the attempts
// follow up to the back-reference is checked: a damaged program gets no check, so that its
// attempts still reach the matcher's own errors.
void TBacktracker::BindEcho(const TProgram& bound) {
  echo = TEchoCheck{};
  const uint8_t* bytes = bound.Bytes();
  const int32_t size = bound.Size();
  const auto fits = [size](int64_t at, int64_t operand) {
    return at >= 1 && at + NodeHeaderSize + operand <= size;
  };
  // The successor's offset, or -1 where the link is 0 or leads outside.
  const auto next = [&](int64_t at) -> int64_t {
    const int32_t link = NodeLink(bytes + at);
    return link != 0 && fits(at + link, 0) ? at + link : -1;
  };
  // A node of one character, or a simple repeat of one: its characters (never code 0, which
  // stands for the end) and counts.
  const auto piece = [&](int64_t at, uint8_t* table, int32_t& min, int32_t& max) {
    if (!fits(at, 0)) return false;
    const uint8_t op = OpCode(bytes + at);
    int64_t taker = at;
    min = max = 1;
    if (IsSimpleRepeat(op)) {
      const bool braces = op == opBraces || op == opBracesLazy;
      if (braces && !fits(at, BracesHeaderSize - NodeHeaderSize)) return false;
      const TRepeatBounds counts = RepeatBounds(bytes + at);
      if (counts.min < 0 || counts.max < counts.min) return false;
      min = counts.min;
      max = counts.max;
      taker = at + (braces ? BracesHeaderSize : NodeHeaderSize);
    } else if (op == opLiteral && !(fits(at, 2) && bytes[at + NodeHeaderSize + 1] == 0)) {
      return false;  // a literal of more than one character
    }
    TCharSet set;
    if (!OneCharSetAt(bytes, size, taker, set)) return false;
    for (int c = 1; c < 256; ++c) table[c] = set.Has(static_cast<uint8_t>(c));
    table[0] = 0;
    return true;
  };
  int64_t at = 1;
  for (int hops = 0;; ++hops) {
    if (hops == 64 || !fits(at, 0)) return;
    const uint8_t op = OpCode(bytes + at);
    if (op == opBranch) {
      if (NodeLink(bytes + at) != 0) {
        const int64_t following = next(at);
        if (following < 0 || OpCode(bytes + following) == opBranch) return;  // alternatives
      }
      at += NodeHeaderSize;
      continue;
    }
    if (op != opComment && op != opEmpty && !OpcodeFacts(op).assertion) break;
    at = next(at);
    if (at < 0) return;
  }
  const uint8_t open = OpCode(bytes + at);
  if (!IsOpOpen(open) || bound.nodes.LoopPass(static_cast<std::size_t>(at)) >= 0) return;
  const int32_t group = GroupOfOp(open);
  at = next(at);
  while (at >= 0 && OpCode(bytes + at) == opBranch) {
    if (NodeLink(bytes + at) == 0 || next(at) < 0 || OpCode(bytes + next(at)) == opBranch) return;
    at += NodeHeaderSize;  // the group's one alternative
    if (!fits(at, 0)) return;
  }
  if (at < 0 || !piece(at, echo.run, echo.runMin, echo.runMax)) return;
  at = next(at);
  if (at < 0 || OpCode(bytes + at) != OpCloseOf(group)) return;
  at = next(at);
  if (at < 0 || !piece(at, echo.gap, echo.gapMin, echo.gapMax) || echo.gapMin < 1) return;
  at = next(at);
  if (at < 0 || !fits(at, 1)) return;
  const uint8_t ref = OpCode(bytes + at);
  if ((ref != opBackRef && ref != opBackRefCI) || BackRefGroup(bytes + at) != group) return;
  echo.caseless = ref == opBackRefCI;
  for (int c = 1; c < 256; ++c) {
    if (!echo.run[c]) continue;
    if (echo.gap[c]) return;
    if (echo.caseless && echo.gap[static_cast<uint8_t>(match->InvertCase(static_cast<char>(c)))])
      return;
  }
  echo.on = true;
}

// The next start worth an attempt at or after p, or end + 1 for none. The subject's end itself
// is a candidate only where the first-character set allows code 0 (which also stands for the
// end) or where no set limits the starts.
TVF_ALWAYS_INLINE const char* TBacktracker::NextCandidate(uint8_t startKind, const char* p,
                                                          const char* end) const {
  switch (startKind) {
    case TSearchPlan::kStartLiteral:
      p = FindLiteral(p, end, plan->leadScan);
      return p ? p : end + 1;
    case TSearchPlan::kStartLeadLiterals:
      p = FindLeadLiterals(*plan, p, end);
      return p ? p : end + 1;
    case TSearchPlan::kStartOneChar:
      if (p < end) {
        const void* hit = std::memchr(p, plan->startChars[0], static_cast<std::size_t>(end - p));
        p = hit ? static_cast<const char*>(hit) : end;
      }
      return p == end && !plan->startAtEnd ? end + 1 : p;
    case TSearchPlan::kStartFewChars:
      p = FindOneOf(p, end, plan->startChars[0], plan->startChars[1], plan->startChars[2]);
      return p == end && !plan->startAtEnd ? end + 1 : p;
    case TSearchPlan::kStartSet:
      while (p < end && !plan->startTable[static_cast<uint8_t>(*p)]) ++p;
      return p == end && !plan->startAtEnd ? end + 1 : p;
    case TSearchPlan::kStartPairs:
      p = FindPairStart(p, end, plan->startTable, plan->startPairs.data());
      return p ? p : end + 1;  // every alternative needs two characters
    case TSearchPlan::kStartOffsetLiteral:
      for (;;) {
        if (end - p <= plan->anchorOffset) return end + 1;  // the literal no longer fits
        const char* hit = FindLiteral(p + plan->anchorOffset, end, plan->anchorScan);
        if (!hit) return end + 1;
        p = hit - plan->anchorOffset;
        if (!plan->anchorCheckFirst || plan->startTable[static_cast<uint8_t>(*p)]) return p;
        ++p;
      }
    case TSearchPlan::kStartLineStart:
      for (;;) {
        p = NextLineStart(p, end);
        if (p > end || !plan->lineStartCheck) return p;
        if (p < end ? plan->startTable[static_cast<uint8_t>(*p)] : plan->startAtEnd) return p;
        if (p == end) return end + 1;
        ++p;
      }
    default:
      return p;
  }
}

// The first place at or after p where a line begins ("^" under (?m) holds), or end + 1. Each
// one but the subject's start follows a line separator or the pair's tail; the place between
// the pair's two characters is none, though it follows a separator.
TVF_ALWAYS_INLINE const char* TBacktracker::NextLineStart(const char* p, const char* end) const {
  if (p == inputStart) return p;
  for (const char* q = p - 1;; ++q) {
    if (plan->lineEndCharCount <= 3) {
      if (plan->lineEndCharCount == 0) return end + 1;
      q = FindOneOf(q, end, plan->lineEndChars[0], plan->lineEndChars[1], plan->lineEndChars[2]);
    } else {
      while (q < end && !plan->lineEndTable[static_cast<uint8_t>(*q)]) ++q;
    }
    if (q == end) return end + 1;
    if (AtLineStart(q + 1)) return q + 1;
  }
}

// The echo check at p, a place holding one of the group's characters: the first place from p
// on, before the end e of their run, whose text up to e stands again right behind the
// separator's run (compared as the back-reference compares it), or e where none does. Only
// there can an attempt match; every place passed over would fail, whatever follows.
TVF_ALWAYS_INLINE const char* TBacktracker::NextEchoStart(const char* p) {
  if (!echoRunEnd || p < echoFrom || p >= echoRunEnd) {
    const char* e = p;
    while (echo.run[static_cast<uint8_t>(*e)]) ++e;  // code 0 is no member: stops at the end
    const char* f = e;
    while (echo.gap[static_cast<uint8_t>(*f)]) ++f;
    echoFrom = p;
    echoRunEnd = e;
    echoText = f - e >= echo.gapMin && f - e <= echo.gapMax ? f : nullptr;
  }
  const char* const e = echoRunEnd;
  const char* const text = echoText;
  if (!text) return e;
  // The group's count is e - p: at most R's maximum, and the text must fit before the end.
  const std::ptrdiff_t longest = std::min<std::ptrdiff_t>(echo.runMax, inputEnd - text);
  if (e - p > longest) p = e - longest;
  for (; e - p >= echo.runMin && p < e; ++p) {
    const auto length = static_cast<std::size_t>(e - p);
    if (!echo.caseless) {
      if (*text == *p && std::memcmp(text, p, length) == 0) return p;
      continue;
    }
    std::size_t i = 0;
    while (i < length && (text[i] == p[i] || text[i] == match->InvertCase(p[i]))) ++i;
    if (i == length) return p;
  }
  return e;
}

TVF_ALWAYS_INLINE bool TBacktracker::FindFirstMatch(const TSearchRange& range) {
  const char* const end = inputEnd;
  const char* const last = range.lastStart;
  // A failed attempt leaves every group slot as it found it (none), so no attempt below needs
  // the slots cleared after it.
  if (!bounds.shortcuts) {
    for (const char* p = range.from;; ++p) {
      if (TryMatchAt(p)) return true;
      if (p == last) return false;
    }
  }
  if (anchoredStart) {
    return TryMatchAt(range.from);
  }
  // Read once: the attempts below may write anything, as far as the compiler knows.
  const uint8_t startKind = plan->startKind;
  const bool leadWordStart = plan->leadWordStart;
  const uint8_t* const leadRepeat = plan->leadRepeat;
  const char* p = range.from;
  for (;;) {
    p = NextCandidate(startKind, p, end);
    if (p > last) return false;
    if (leadWordStart && p > inputStart && p < end &&
        match->wordCharSet.Has(static_cast<uint8_t>(p[-1]))) {
      // Inside a run of word characters (p, a start the scan found, is one of them): none of
      // its places can begin a match.
      do ++p;
      while (p < end && match->wordCharSet.Has(static_cast<uint8_t>(*p)));
      continue;
    }
    if (echo.on && p < end && echo.run[static_cast<uint8_t>(*p)]) {
      const char* q = NextEchoStart(p);
      if (q != p) {
        p = q;  // the plan's scan then takes the start found, or the run's end, again
        continue;
      }
    }
    if (TryMatchAt(p)) return true;
    if (leadRepeat && p < end) {
      // Every way from a start inside the run counted from p ends at a place that the failed
      // attempt at p already tried with the same state, so none can match.
      p = leadRunEnd ? leadRunEnd : p + LeadRunLength(p);
    }
    if (p == end) return false;
    ++p;
  }
}

TExecResult TBacktracker::Search(const TSearchRange& range, TGroupSlots& slots,
                                 const char** resumeAt) {
  groups = &slots;
  inputStart = range.subjectStart;
  inputEnd = range.subjectEnd;
  // No loop is active. The counters and pass starts of the loops are left as the last search
  // left them: a loop's entry sets both before anything reads them.
  loopDepth = 0;
  // A failed attempt hands the pass slots back as it found them; a match or a search that did
  // not end normally may leave some set, and only then are they cleared.
  if (passSlotsDirty) std::fill(backPassSlot.begin(), backPassSlot.end(), nullptr);
  passSlotsDirty = nodes->hasGeneralLoops;
  pushLimit = 0;  // the first push of the search checks the current bound
  searchStepsLeft = bounds.searchSteps;
  leadRunFrom = range.from;  // where a search that gives up before its first attempt resumes
  echoRunEnd = nullptr;      // the subject may be another one at the same place
  if (++searchNumber == 0) {
    // Numbers come round again after four billion searches: no old run may pass for new.
    for (TRunMemo& memo : runMemos) memo.search = 0;
    searchNumber = 1;
  }
  try {
    if (FindFirstMatch(range)) return TExecResult::kMatch;
  } catch (const TBoundMet& met) {
    gaveUpCode = met.code;
    // No start before the attempt under way can match: each one failed.
    if (resumeAt) *resumeAt = leadRunFrom;
    return TExecResult::kGaveUp;
  }
  passSlotsDirty = false;
  return TExecResult::kNoMatch;
}

bool TBacktracker::TryMatchAt(const char* position) {
  leadRunFrom = position;
  leadRunEnd = nullptr;
  stack.clear();
  const char* matchEnd = position;
  if (!MatchPrim(program + 1, matchEnd)) return false;
  groups->begin[0] = position;
  groups->end[0] = matchEnd;
  return true;
}

// Called when the stack has reached pushLimit: grows the storage, or gives up with 1016 when
// the bound is what has been reached. The storage kept from an earlier search may exceed a
// bound set since; the push limit, not the capacity, is what counts.
void TBacktracker::GrowStack() {
  const std::size_t maxFrames = bounds.stackBytes / sizeof(TFrame);
  const std::size_t size = stack.size();
  if (size >= maxFrames) GiveUp(errBacktrackStack);
  if (size >= stack.capacity()) {
    std::size_t capacity = stack.capacity() * 2;
    if (capacity < 256) capacity = 256;
    if (capacity > maxFrames) capacity = maxFrames;
    try {
      stack.reserve(capacity);
    } catch (const std::bad_alloc&) {
      // A 32-bit host may have no room left below the bound: to the caller that is the same
      // as reaching it, and the search ends the same way.
      GiveUp(errBacktrackStack);
    }
  }
  pushLimit = std::min(stack.capacity(), maxFrames);
}

}  // namespace tregex
