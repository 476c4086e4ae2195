// One search's result as a value, and the searches that produce it.
#include "SearchOutcome.h"

using namespace tregex;

namespace tvf_test {

Outcome::Outcome() {
  // Slots start at -1, so a group that is never recorded can't pass for one at a real position,
  // which is 1 or more.
  for (int i = 0; i < kSlots; ++i) position[i] = length[i] = -1;
}

Outcome Outcome::Match(int32_t p, int32_t l) {
  Outcome o;
  o.kind = kMatch;
  // With one slot, this equals a result from Run's default of one slot, but never one from
  // RunTRegex, which records kSlots of them.
  o.slots = 1;
  o.position[0] = p;
  o.length[0] = l;
  return o;
}

Outcome Outcome::Error(int32_t c) {
  Outcome o;
  o.kind = kError;
  o.code = c;
  return o;
}

bool Outcome::operator==(const Outcome& o) const {
  if (kind != o.kind) return false;
  // Positions count only for two matches; errors are equal on the code alone.
  if (kind == kError) return code == o.code;
  if (kind == kNoMatch) return true;
  if (slots != o.slots) return false;
  for (int i = 0; i < slots; ++i) {
    if (position[i] != o.position[i] || length[i] != o.length[i]) return false;
  }
  return true;
}

std::string Outcome::Describe() const {
  if (kind == kNoMatch) return "no match";
  if (kind == kError) return "error " + std::to_string(code);
  std::string s = "match";
  for (int i = 0; i < slots; ++i) {
    // Group 0 is printed even when unset; later groups are skipped, so slots (2,4), (-1,-1), (3,1)
    // give "match 0:2+4 2:3+1".
    if (position[i] < 0 && i > 0) continue;
    s += " " + std::to_string(i) + ":" + std::to_string(position[i]) + "+" +
         std::to_string(length[i]);
  }
  return s;
}

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  os << o.Describe();
  if (o.kind == Outcome::kError && !o.message.empty()) os << " \"" << o.message << "\"";
  return os;
}

Outcome Run(TRegex& re, int32_t offset, int slots) {
  Outcome o;
  try {
    if (!re.ExecPos(offset)) return o;
    o.kind = Outcome::kMatch;
    o.slots = slots;
    // The arrays hold kSlots entries, so slots must not exceed that.
    for (int i = 0; i < slots; ++i) {
      o.position[i] = re.MatchPosition(i);
      o.length[i] = re.MatchLength(i);
    }
  } catch (const ERegex& e) {
    // Replacing the whole outcome drops the match kind and any slots already filled before the
    // throw.
    o = Outcome::Error(e.code);
    o.message = e.what();
  }
  return o;
}

Outcome Search(const std::string& pattern, const std::string& subject, int32_t offset) {
  TRegex re;
  re.SetExpression(pattern);
  re.SetInputString(subject);
  return Run(re, offset);
}

Outcome RunTRegex(const std::string& pattern, uint32_t modifiers, const std::string& subject,
                  int32_t offset, bool searchShortcuts, TExecutorChoice executor,
                  std::string* answeredBy) {
  TRegex re;
  // Run catches only what the search raises, so errors from the setup calls are turned into an
  // outcome here; answeredBy then keeps its old value.
  try {
    re.SetModifiers(modifiers);
    TRegexTestAccess::SetSearchShortcuts(re, searchShortcuts);
    TRegexTestAccess::SetExecutorChoice(re, executor);
    re.SetExpression(pattern);
    re.SetInputString(subject);
  } catch (const ERegex& e) {
    Outcome o = Outcome::Error(e.code);
    o.message = e.what();
    return o;
  }
  const Outcome o = Run(re, offset, kSlots);
  if (answeredBy) *answeredBy = re.LastExecutor();
  return o;
}

bool HasNfa(const std::string& pattern, uint32_t modifiers) {
  TRegex re;
  try {
    re.SetModifiers(modifiers);
    re.SetExpression(pattern);
    // The answer rests on the plan's wording: npos means "nfa: none" does not occur in it.
    return re.DescribePlan().find("nfa: none") == std::string::npos;
  } catch (const ERegex&) {
    return false;
  }
}

}  // namespace tvf_test
