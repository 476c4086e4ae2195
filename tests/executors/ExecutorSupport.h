// What the executor suites share: a TRegex that hands out its program, its settings and its
// raw group slots, one search run on the backtracker or on an executor over the same subject,
// and the answer in one comparable form.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DfaExecutor.h"
#include "Executor.h"
#include "ReferenceMatcher.h"
#include "Regex.h"
#include "RegexTestAccess.h"
#include "dfa/LazyDfa.h"
#include "nfa/Nfa.h"
#include "nfa/NfaBacktracker.h"
#include "nfa/PikeVM.h"
#include "program/ByteFormat.h"
#include "program/Dump.h"

namespace tvf_exec {

using namespace tregex;

// A TRegex seen from inside: the executors read what the matcher reads.
class TRegexView : public TRegex {
 public:
  TMatchSettings Settings() const {
    TMatchSettings s;
    s.caseInverter = TRegexTestAccess::CaseCompanion(*this);
    s.caseInverterContext = TRegexTestAccess::CaseCompanionContext(*this);
    s.lineSeparatorSet.Clear();
    for (const char c : TRegexTestAccess::LineSeparators(*this))
      s.lineSeparatorSet.Add(static_cast<uint8_t>(c));
    s.pairedSeparatorHead = TRegexTestAccess::PairedSeparatorHead(*this);
    s.pairedSeparatorTail = TRegexTestAccess::PairedSeparatorTail(*this);
    s.wordCharSet.Clear();
    for (const char c : TRegexTestAccess::WordChars(*this)) {
      if (c != 0) s.wordCharSet.Add(static_cast<uint8_t>(c));
    }
    return s;
  }
  // The subject as the engine keeps it: up to its first NUL, which ends it.
  const char* Subject() const { return TRegexTestAccess::InputBuffer(*this); }
  int32_t SubjectLength() const {
    return static_cast<int32_t>(TRegexTestAccess::InputLength(*this));
  }
  const char* GroupBegin(int n) const { return TRegexTestAccess::GroupBegin(*this, n); }
  const char* GroupEnd(int n) const { return TRegexTestAccess::GroupEnd(*this, n); }
  // Settings no public call changes, so that the executors are shown to read them as the
  // matcher does. Each takes effect at the next compilation.
  void SetWordChars(const std::string& chars) { TRegexTestAccess::WordChars(*this) = chars; }
  void SetCaseCompanion(TCaseInverter companion) {
    TRegexTestAccess::SetCaseCompanion(*this, companion, nullptr);
  }
  // Damages the compiled program.
  void Patch(int32_t offset, uint8_t value) {
    TRegexTestAccess::ProgramBytes(*this)[offset] = value;
  }
  void PatchLink(int32_t node, int32_t link) {
    SetNodeLink(TRegexTestAccess::ProgramBytes(*this) + node, link);
  }
  // Bounds far beyond the defaults, for the reference answer: twenty million steps take a
  // second or so. A few generated programs backtrack exponentially even on ten characters;
  // they still end, with 1017, and are then not judged.
  void LiftBounds() {
    SetStepLimit(20000000);
    SetSearchStepLimit(20000000);
    SetBacktrackLimit(std::size_t(256) << 20);
  }
};

// Modifier letters applied to the defaults as "(?...)" applies them.
inline uint32_t Modifiers(const char* letters) {
  uint32_t mods = modCyrillicRanges | modSingleLine | modGreedy;
  TRegex::ParseModifierLetters(letters, std::char_traits<char>::length(letters), mods);
  return mods;
}

inline void Configure(TRegex& re, uint32_t modifiers, const std::string& pattern,
                      const std::string& subject) {
  re.SetModifiers(modifiers);
  re.SetExpression(pattern);
  re.SetInputString(subject);
}

// One search's answer: the slots as raw offsets into the subject, so that a group with one
// end only would show.
struct TAnswer {
  enum TKind { kMatch, kNoMatch, kGaveUp, kError } kind = kNoMatch;
  int32_t code = 0;
  int32_t begin[kGroupSlots];
  int32_t end[kGroupSlots];
  TAnswer() {
    for (int n = 0; n < kGroupSlots; ++n) begin[n] = end[n] = -1;
  }
  bool operator==(const TAnswer& o) const {
    if (kind != o.kind || code != o.code) return false;
    for (int n = 0; n < kGroupSlots; ++n) {
      if (begin[n] != o.begin[n] || end[n] != o.end[n]) return false;
    }
    return true;
  }
  bool operator!=(const TAnswer& o) const { return !(*this == o); }
  // "match 0:P+L 1:P+L ..." with 1-based positions, for the groups that took part, as the
  // match tables write it; "no match", "gave up", "error N".
  std::string Describe() const {
    if (kind == kNoMatch) return "no match";
    if (kind == kGaveUp) return "gave up";
    if (kind == kError) return "error " + std::to_string(code);
    std::string s = "match";
    for (int n = 0; n < kGroupSlots; ++n) {
      if (begin[n] >= 0 && end[n] >= 0) {
        s += " " + std::to_string(n) + ":" + std::to_string(begin[n] + 1) + "+" +
             std::to_string(end[n] - begin[n]);
      } else if (begin[n] >= 0 || end[n] >= 0) {
        s += " " + std::to_string(n) + ":[" + std::to_string(begin[n]) + "," +
             std::to_string(end[n]) + "]";
      }
    }
    return s;
  }
};

// ExecPos as the object is set (planned, or forced onto an executor or a strategy); what
// answered in `answeredBy` when given.
inline TAnswer RunSearch(TRegexView& re, int32_t offset, std::string* answeredBy = nullptr) {
  TAnswer a;
  try {
    const bool matched = re.ExecPos(offset);
    if (answeredBy) *answeredBy = re.LastExecutor();
    if (!matched) return a;
  } catch (const ERegex& e) {
    if (answeredBy) *answeredBy = re.LastExecutor();
    a.kind = TAnswer::kError;
    a.code = e.code;
    return a;
  }
  a.kind = TAnswer::kMatch;
  const char* base = re.Subject();
  for (int n = 0; n < kGroupSlots; ++n) {
    if (re.GroupBegin(n)) a.begin[n] = static_cast<int32_t>(re.GroupBegin(n) - base);
    if (re.GroupEnd(n)) a.end[n] = static_cast<int32_t>(re.GroupEnd(n) - base);
  }
  return a;
}

// The steps the recursive reference matcher may spend on one search.
constexpr long kReferenceBudget = 2000000;

// The recursive reference matcher's answer (tests/regex_audit), which shares no code with the
// engine's searches: kGaveUp where it spent its budget.
inline TAnswer ReferenceAnswer(const TRegexView& re, int32_t offset,
                               long budget = kReferenceBudget) {
  TAnswer a;
  try {
    tvf_audit::ReferenceMatcher reference(re, budget);
    const tvf_audit::ReferenceResult r = reference.Search(
        std::string(re.Subject(), static_cast<std::size_t>(re.SubjectLength())), offset);
    if (!r.matched) return a;
    a.kind = TAnswer::kMatch;
    for (int n = 0; n < kGroupSlots; ++n) {
      if (r.position[n] < 0) continue;
      a.begin[n] = r.position[n] - 1;
      a.end[n] = r.position[n] - 1 + r.length[n];
    }
  } catch (const tvf_audit::BudgetSpent&) {
    a.kind = TAnswer::kGaveUp;
  } catch (const tvf_audit::ReferenceError& e) {
    a.kind = TAnswer::kError;
    a.code = e.code;
  }
  return a;
}

// Whether an answer is a search's bound met (1016, 1017), which decides nothing.
inline bool BoundMet(const TAnswer& a) {
  return a.kind == TAnswer::kError && (a.code == 1016 || a.code == 1017);
}

// The answer every search is judged by, from engines that share no code with the searches
// under test: the program's backtracker forced (under the object's bounds, which the caller
// lifts), its answer checked to be its own; where it meets a bound even so, the recursive
// reference matcher. kGaveUp where neither answers.
inline TAnswer RunReference(TRegexView& re, int32_t offset, long budget = kReferenceBudget) {
  const TExecutorChoice choice = TRegexTestAccess::ExecutorChoice(re);
  TRegexTestAccess::SetExecutorChoice(re, TExecutorChoice::kBacktrack);
  std::string answeredBy;
  TAnswer a = RunSearch(re, offset, &answeredBy);
  TRegexTestAccess::SetExecutorChoice(re, choice);
  if (answeredBy != "backtrack" && answeredBy != "none" && !BoundMet(a)) {
    a.kind = TAnswer::kError;  // not the backtracker's: no answer to judge by
    a.code = -1;
  }
  return BoundMet(a) ? ReferenceAnswer(re, offset, budget) : a;
}

// Every choice a search can be forced onto but the backtracker, which gives the reference:
// the executors and the strategies, by the engines' names.
inline const std::vector<TExecutorChoice>& ForcedChoices() {
  static const std::vector<TExecutorChoice> choices = [] {
    std::vector<TExecutorChoice> out;
    for (int32_t e = 0; e < kEngineCount; ++e) {
      TExecutorChoice choice;
      if (ExecutorChoiceNamed(EngineName(static_cast<TEngine>(e)), choice) &&
          choice != TExecutorChoice::kPlanned && choice != TExecutorChoice::kBacktrack)
        out.push_back(choice);
    }
    return out;
  }();
  return choices;
}

inline const char* ChoiceName(TExecutorChoice choice) {
  return EngineName(static_cast<TEngine>(choice));
}

// The engine a search began on: "inner" of "inner>dfa".
inline std::string FirstEngine(const std::string& answeredBy) {
  return answeredBy.substr(0, answeredBy.find('>'));
}

// How often each forced choice answered a search itself (LastExecutor beginning with its
// name), by its name: over many programs, each must have answered some.
using TForcedTally = std::map<std::string, int64_t>;

// Every way the engine's own searches of `re` from `offset` differ from `expected`, one per line
// ("forced inner (inner>dfa): no match"); "" where there is none. The searches: as planned,
// as planned without the shortcuts, and forced onto each executor and strategy in turn. The
// object's choice and shortcuts are put back.
inline std::string SearchDisagreements(TRegexView& re, int32_t offset, const std::string& expected,
                                       TForcedTally* tally = nullptr) {
  std::string out;
  const auto judge = [&](const std::string& way) {
    std::string answeredBy;
    const std::string a = RunSearch(re, offset, &answeredBy).Describe();
    if (a != expected) out += way + " (" + answeredBy + "): " + a + "\n";
    return answeredBy;
  };
  const TExecutorChoice choice = TRegexTestAccess::ExecutorChoice(re);
  TRegexTestAccess::SetExecutorChoice(re, TExecutorChoice::kPlanned);
  judge("planned");
  TRegexTestAccess::SetSearchShortcuts(re, false);
  judge("planned without shortcuts");
  TRegexTestAccess::SetSearchShortcuts(re, true);
  for (const TExecutorChoice forced : ForcedChoices()) {
    TRegexTestAccess::SetExecutorChoice(re, forced);
    const std::string answeredBy = judge(std::string("forced ") + ChoiceName(forced));
    if (tally && FirstEngine(answeredBy) == ChoiceName(forced)) ++(*tally)[ChoiceName(forced)];
  }
  TRegexTestAccess::SetExecutorChoice(re, choice);
  return out;
}

// The same search on an executor: the starts from the 1-based offset to the subject's end.
inline TAnswer RunExecutor(TExecutor& executor, const TRegexView& re, int32_t offset) {
  TAnswer a;
  const char* base = re.Subject();
  const int32_t length = re.SubjectLength();
  if (offset < 1 || offset > length + 1) return a;
  const TSearchRange range{base, base + length, base + offset - 1, base + length};
  TGroupSlots slots;
  const char* resume = nullptr;
  switch (executor.Search(range, slots, &resume)) {
    case TExecResult::kNoMatch:
      return a;
    case TExecResult::kGaveUp:
      a.kind = TAnswer::kGaveUp;
      a.code = resume ? static_cast<int32_t>(resume - base) : -1;
      return a;
    case TExecResult::kMatch:
      break;
  }
  a.kind = TAnswer::kMatch;
  for (int n = 0; n < kGroupSlots; ++n) {
    if (slots.begin[n]) a.begin[n] = static_cast<int32_t>(slots.begin[n] - base);
    if (slots.end[n]) a.end[n] = static_cast<int32_t>(slots.end[n] - base);
  }
  return a;
}

// The automaton of `re`'s program (compiled here), or nullptr with the reason.
inline std::unique_ptr<TNfa> BuildNfa(TRegexView& re, std::string& reason,
                                      int32_t budget = TNfa::kDefaultStateBudget) {
  re.Compile();
  return TNfa::Build(TRegexTestAccess::ProgramBytes(re), re.ProgramSize(), re.Settings(), reason,
                     budget);
}

// Every answer to the search from `offset` that is not `expected`, one per line with the
// executor's name ("pikevm: no match"); "" when the backtracker forced, the engine's searches
// (planned, and forced onto each executor and strategy), the Pike VM, the bounded backtracker
// and the DFA (where it takes the automaton) all give it.
inline std::string Disagreements(TRegexView& re, int32_t offset, const std::string& expected) {
  std::string out;
  const TExecutorChoice choice = TRegexTestAccess::ExecutorChoice(re);
  TRegexTestAccess::SetExecutorChoice(re, TExecutorChoice::kBacktrack);
  const TAnswer byBacktracker = RunSearch(re, offset);
  TRegexTestAccess::SetExecutorChoice(re, choice);
  if (byBacktracker.Describe() != expected) out += "backtrack: " + byBacktracker.Describe() + "\n";
  out += SearchDisagreements(re, offset, expected);
  std::string reason;
  const std::unique_ptr<TNfa> nfa = BuildNfa(re, reason);
  if (!nfa) return out + "no automaton: " + reason + "\n";
  TPikeVM pike(*nfa);
  TNfaBacktracker bounded(*nfa);
  for (TExecutor* executor : {static_cast<TExecutor*>(&pike), static_cast<TExecutor*>(&bounded)}) {
    const std::string answer = RunExecutor(*executor, re, offset).Describe();
    if (answer != expected) out += std::string(executor->Name()) + ": " + answer + "\n";
  }
  const std::unique_ptr<TLazyDfa> dfa = TLazyDfa::Build(*nfa, reason);
  if (dfa) {
    TDfaExecutor byDfa(*nfa, *dfa);
    const std::string answer = RunExecutor(byDfa, re, offset).Describe();
    if (answer != expected) out += std::string(byDfa.Name()) + ": " + answer + "\n";
  }
  return out;
}

// The longest stretch, from the first start to a match's end, whose starts the reference is
// asked of one by one for the reverse run.
constexpr int32_t kMostReverseStretch = 64;

// A DFA cache this small holds the dead rows and a few more: nearly every transition clears it,
// and many searches give up.
constexpr std::size_t kSmallDfaCache = 320;

// What the small cache did over many searches.
struct TDfaTally {
  int64_t smallGaveUp = 0;
  int64_t smallClears = 0;
};

// Every way the DFA's answers to the search from `offset` differ from `expected` (the
// backtracker's), one per line; "" when there is none. `dfa` has the default cache and must
// answer every search; `small` (with kSmallDfaCache) may give up, and the Pike VM carried on
// from its resume point must then give the expected answer. Also the cheaper runs (whether a
// match exists, its end, its bounds), and two ranges against the backtracker on the same
// range: the one start at `offset`, and the starts up to halfway to the subject's end.
inline std::string DfaDisagreements(TRegexView& re, const TNfa& nfa, TLazyDfa& dfa, TLazyDfa& small,
                                    TPikeVM& pike, int32_t offset, const TAnswer& expected,
                                    TDfaTally& tally, long budget = kReferenceBudget) {
  std::string out;
  const char* base = re.Subject();
  const int32_t length = re.SubjectLength();
  const TSearchRange range{base, base + length, base + offset - 1, base + length};
  const bool matched = expected.kind == TAnswer::kMatch;
  const TExecResult wanted = matched ? TExecResult::kMatch : TExecResult::kNoMatch;
  const auto at = [base](const char* p) { return p ? static_cast<int32_t>(p - base) : -1; };

  TDfaExecutor executor(nfa, dfa);
  const TAnswer byDfa = RunExecutor(executor, re, offset);
  if (byDfa != expected) out += "dfa: " + byDfa.Describe() + "\n";
  const char* resume = nullptr;
  const TExecResult exists = dfa.Exists(range, &resume);
  if (exists != wanted) out += "exists: " + std::to_string(static_cast<int>(exists)) + "\n";
  const char* end = nullptr;
  const TExecResult ended = dfa.FindEnd(range, &end, &resume);
  if (ended != wanted || (matched && at(end) != expected.end[0]))
    out += "end: " + std::to_string(at(end)) + "\n";
  const char* begin = nullptr;
  end = nullptr;
  const TExecResult bounded = dfa.FindBounds(range, &begin, &end, &resume);
  if (bounded != wanted ||
      (matched && (at(begin) != expected.begin[0] || at(end) != expected.end[0])))
    out += "bounds: " + std::to_string(at(begin)) + ".." + std::to_string(at(end)) + "\n";

  // The reverse runs from a given end: the leftmost start in [offset, end] of a match that ends
  // there by any of its ways, and of a way that reads the text up to there, against the
  // recursive reference asked of each start in turn; for
  // the match's end and the subject's, where the stretch is short enough for the reference
  // to be asked of every start.
  for (const int32_t e : {matched ? expected.end[0] : -1, length}) {
    if (e < offset - 1 || e - (offset - 1) > kMostReverseStretch) continue;
    int32_t wantedBegin = -1;
    try {
      tvf_audit::ReferenceMatcher reference(re, budget);
      const std::string subject(base, static_cast<std::size_t>(length));
      for (int32_t b = offset - 1; b <= e && wantedBegin < 0; ++b) {
        if (reference.MatchesExactly(subject, b, e)) wantedBegin = b;
      }
    } catch (const tvf_audit::BudgetSpent&) {
      continue;
    } catch (const tvf_audit::ReferenceError&) {
      continue;
    }
    begin = nullptr;
    const TExecResult r = dfa.FindStartBefore(range, base + e, &begin);
    if (r == TExecResult::kGaveUp) continue;
    const int32_t got = r == TExecResult::kMatch ? at(begin) : -1;
    if (got != wantedBegin)
      out += "start before " + std::to_string(e) + ": " + std::to_string(got) + ", the reference " +
             std::to_string(wantedBegin) + "\n";
    // And the leftmost start from which some way reads the text up to that end, matched there
    // or not.
    int32_t wantedPrefix = -1;
    try {
      tvf_audit::ReferenceMatcher reference(re, budget);
      const std::string subject(base, static_cast<std::size_t>(length));
      for (int32_t b = offset - 1; b <= e && wantedPrefix < 0; ++b) {
        if (reference.ReadsUpTo(subject, b, e)) wantedPrefix = b;
      }
    } catch (const tvf_audit::BudgetSpent&) {
      continue;
    } catch (const tvf_audit::ReferenceError&) {
      continue;
    }
    begin = nullptr;
    const TExecResult p = dfa.FindPrefixStartBefore(range, base + e, &begin);
    if (p == TExecResult::kGaveUp) continue;
    const int32_t gotPrefix = p == TExecResult::kMatch ? at(begin) : -1;
    if (gotPrefix != wantedPrefix)
      out += "prefix start before " + std::to_string(e) + ": " + std::to_string(gotPrefix) +
             ", the reference " + std::to_string(wantedPrefix) + "\n";
  }

  // The match at the first start alone, and the starts up to halfway, against the backtracker
  // on the same range (where its bounds let it answer).
  const int32_t halfway = offset + (length + 1 - offset) / 2;
  TExecResult reference = TRegexTestAccess::BacktrackRange(re, offset, offset, nullptr);
  if (reference != TExecResult::kGaveUp) {
    end = nullptr;
    const TExecResult anchored = dfa.FindAnchoredEnd(range, &end);
    const char* wantedEnd = reference == TExecResult::kMatch ? re.GroupEnd(0) : nullptr;
    if (anchored != reference || end != wantedEnd)
      out += "anchored: " + std::to_string(at(end)) + ", the backtracker " +
             std::to_string(at(wantedEnd)) + "\n";
  }
  reference = TRegexTestAccess::BacktrackRange(re, offset, halfway, nullptr);
  if (reference != TExecResult::kGaveUp) {
    begin = end = nullptr;
    const TSearchRange part{base, base + length, base + offset - 1, base + halfway - 1};
    const TExecResult r = dfa.FindBounds(part, &begin, &end, &resume);
    const bool same = reference == TExecResult::kMatch
                          ? begin == re.GroupBegin(0) && end == re.GroupEnd(0)
                          : true;
    if (r != reference || !same)
      out += "starts up to " + std::to_string(halfway - 1) + ": " + std::to_string(at(begin)) +
             ".." + std::to_string(at(end)) + ", the backtracker " +
             std::to_string(at(re.GroupBegin(0))) + ".." + std::to_string(at(re.GroupEnd(0))) +
             "\n";
  }

  const int64_t clears = small.Stats().forwardClears + small.Stats().reverseClears;
  TDfaExecutor cramped(nfa, small);
  const TAnswer bySmall = RunExecutor(cramped, re, offset);
  tally.smallClears += small.Stats().forwardClears + small.Stats().reverseClears - clears;
  if (bySmall.kind == TAnswer::kGaveUp) {
    ++tally.smallGaveUp;
    // The answer's code is the resume point's offset in the subject.
    if (bySmall.code < offset - 1 || bySmall.code > length) {
      out += "small cache: gave up with resume point " + std::to_string(bySmall.code) + "\n";
    } else {
      const TAnswer carried = RunExecutor(pike, re, bySmall.code + 1);
      if (carried != expected)
        out += "small cache: gave up at " + std::to_string(bySmall.code) +
               ", the Pike VM from there: " + carried.Describe() + "\n";
    }
  } else if (bySmall != expected) {
    out += "small cache: " + bySmall.Describe() + "\n";
  }
  return out;
}

inline std::string Repeat(const std::string& unit, int32_t times) {
  std::string s;
  s.reserve(unit.size() * static_cast<std::size_t>(times));
  for (int32_t i = 0; i < times; ++i) s += unit;
  return s;
}

inline std::string Escaped(const std::string& s) {
  std::string out;
  for (const unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      out += b;
    }
  }
  return out;
}

}  // namespace tvf_exec
